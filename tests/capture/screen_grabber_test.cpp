// The screen grabber on a virtual display, at the display's depth: known
// pixels painted on the root window must arrive in a frame slot bottom row
// first, the cursor where the pointer is less its hot spot, and a rectangle
// that leaves the screen must give its on-screen part with the rest black.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "capture/frame_geometry.h"
#include "capture/screen_grabber.h"
#include "shared/recording_state.h"
#include "tests/platform/ddraw_test_screen.h"
#include "text/configuration_texts.h"

#include <cstring>
#include <vector>

namespace {

class ScreenGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(screen.display(), nullptr) << "no display";
        directDrawLibraryText = "trelvik-ddraw.so";
        directDrawEntryText = "DirectDrawCreate";
        recordingState.drawCursor = 0;
        grey = screen.pixel(128, 128, 128);
        red = screen.pixel(255, 0, 0);
        green = screen.pixel(0, 255, 0);
        blue = screen.pixel(0, 0, 255);
        yellow = screen.pixel(255, 255, 0);
        screen.fill(0, 0, screen.width(), screen.height(), grey);
    }

    void TearDown() override
    {
        closeScreenGrabber();
        frameBuffer = nullptr;
    }

    void open(CaptureRect capture)
    {
        recordingState.captureLeft = capture.left;
        recordingState.captureTop = capture.top;
        recordingState.captureWidth = capture.width;
        recordingState.captureHeight = capture.height;
        FrameGeometry geometry = frameGeometryFor(capture, screen.bitsPerPixel());
        ASSERT_TRUE(geometry.usable);
        setFrameGeometry(geometry);
        buffer.assign(2 * static_cast<size_t>(frameSize), 0xAB);
        frameBuffer = buffer.data();
        ASSERT_TRUE(openScreenGrabber());
    }

    const BYTE* slotRow(int slot, int slotRowIndex) const
    {
        return frameBuffer + slot * frameSize + slotRowIndex * frameRowBytes;
    }

    // Pixel (x, y) of the capture rectangle, y counted from its top.
    std::uint32_t captured(int slot, int x, int y) const
    {
        return screen.at(slotRow(slot, recordingState.captureHeight - 1 - y), x);
    }

    int countInSlot(int slot, std::uint32_t pixel) const
    {
        int n = 0;
        for (int y = 0; y < recordingState.captureHeight; ++y)
            for (int x = 0; x < recordingState.captureWidth; ++x)
                n += captured(slot, x, y) == pixel;
        return n;
    }

    TestScreen screen;
    std::vector<BYTE> buffer;
    std::uint32_t grey = 0, red = 0, green = 0, blue = 0, yellow = 0;
};

TEST_F(ScreenGrabberTest, RegionRowsLandBottomUpInTheSlot)
{
    ASSERT_NO_FATAL_FAILURE(open(CaptureRect{100, 50, 64, 32}));
    screen.fill(100, 50, 64, 1, red);   // top row
    screen.fill(100, 81, 64, 1, green); // bottom row
    screen.fill(103, 51, 1, 1, blue);   // one pixel in the second row
    // Just outside the rectangle on every side.
    screen.fill(99, 49, 66, 1, yellow);
    screen.fill(99, 82, 66, 1, yellow);
    screen.fill(99, 49, 1, 34, yellow);
    screen.fill(164, 49, 1, 34, yellow);

    grabFrame(1);

    // The slot starts with the bottom-left pixel and ends with the top row.
    EXPECT_EQ(screen.at(slotRow(1, 0), 0), green);
    EXPECT_EQ(screen.at(slotRow(1, 0), 63), green);
    EXPECT_EQ(screen.at(slotRow(1, 31), 0), red);
    EXPECT_EQ(screen.at(slotRow(1, 31), 63), red);
    EXPECT_EQ(screen.at(slotRow(1, 30), 3), blue);
    EXPECT_EQ(screen.at(slotRow(1, 30), 2), grey);
    EXPECT_EQ(screen.at(slotRow(1, 30), 4), grey);
    EXPECT_EQ(screen.at(slotRow(1, 29), 3), grey);
    EXPECT_EQ(countInSlot(1, blue), 1);
    EXPECT_EQ(countInSlot(1, yellow), 0);
    EXPECT_EQ(countInSlot(1, grey), 64 * 30 - 1);
    // The other slot is not touched.
    EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + frameSize),
              std::vector<BYTE>(frameSize, 0xAB));
}

TEST_F(ScreenGrabberTest, FullScreenCornersLandInTheSlotCorners)
{
    const int w = screen.width(), h = screen.height();
    ASSERT_NO_FATAL_FAILURE(open(CaptureRect{0, 0, w, h}));
    screen.fill(0, 0, 1, 1, red);
    screen.fill(w - 1, h - 1, 1, 1, green);
    grabFrame(0);
    EXPECT_EQ(screen.at(slotRow(0, h - 1), 0), red);
    EXPECT_EQ(screen.at(slotRow(0, 0), w - 1), green);
    EXPECT_EQ(screen.at(slotRow(0, 0), 0), grey);
}

TEST_F(ScreenGrabberTest, CursorLandsAtThePointerLessItsHotSpot)
{
    // A 16 x 16 cursor, wholly opaque and red, with its hot spot at (5, 7).
    Display* d = screen.display();
    Pixmap bits = XCreatePixmap(d, screen.root(), 16, 16, 1);
    GC gc = XCreateGC(d, bits, 0, nullptr);
    XSetForeground(d, gc, 1);
    XFillRectangle(d, bits, gc, 0, 0, 16, 16);
    XColor fg{}, bg{};
    fg.red = 65535;
    Cursor cursor = XCreatePixmapCursor(d, bits, bits, &fg, &bg, 5, 7);
    XDefineCursor(d, screen.root(), cursor);
    XWarpPointer(d, None, screen.root(), 0, 0, 0, 0, 140, 70);
    XSync(d, False);

    ASSERT_NO_FATAL_FAILURE(open(CaptureRect{100, 50, 64, 32}));
    grabFrame(0);
    EXPECT_EQ(countInSlot(0, red), 0) << "the screen itself holds no cursor";

    recordingState.drawCursor = 1;
    grabFrame(1);
    // (140, 70) - (5, 7) - (100, 50): the image covers x 35..50, y 13..28.
    EXPECT_EQ(captured(1, 35, 13), red);
    EXPECT_EQ(captured(1, 50, 28), red);
    EXPECT_EQ(captured(1, 40, 20), red);
    EXPECT_EQ(captured(1, 34, 13), grey);
    EXPECT_EQ(captured(1, 35, 12), grey);
    EXPECT_EQ(captured(1, 51, 28), grey);
    EXPECT_EQ(captured(1, 50, 29), grey);
    EXPECT_EQ(countInSlot(1, red), 16 * 16);

    // A pointer near the corner: the image is cut off at the surface's edge.
    XWarpPointer(d, None, screen.root(), 0, 0, 0, 0, 100, 50);
    XSync(d, False);
    grabFrame(0);
    EXPECT_EQ(captured(0, 0, 0), red);
    EXPECT_EQ(captured(0, 10, 8), red);
    EXPECT_EQ(captured(0, 11, 8), grey);
    EXPECT_EQ(countInSlot(0, red), 11 * 9);

    XUndefineCursor(d, screen.root());
    XFreeCursor(d, cursor);
    XFreeGC(d, gc);
    XFreePixmap(d, bits);
}

TEST_F(ScreenGrabberTest, RectangleReachingOffTheScreenGivesItsOnScreenPartAndBlack)
{
    ASSERT_NO_FATAL_FAILURE(open(CaptureRect{100, 50, 64, 32}));
    const std::uint32_t black = screen.pixel(0, 0, 0);
    screen.fill(0, 0, screen.width(), screen.height(), blue);
    // Half of it beyond the right edge.
    captureSourceRect = RECT{screen.width() - 32, 50, screen.width() + 32, 82};
    grabFrame(1);
    EXPECT_EQ(countInSlot(1, blue), 32 * 32);
    EXPECT_EQ(countInSlot(1, black), 32 * 32);
    EXPECT_EQ(captured(1, 31, 0), blue);
    EXPECT_EQ(captured(1, 32, 31), black);
    // Two columns and rows beyond the top-left corner.
    captureSourceRect = RECT{-2, -2, 62, 30};
    grabFrame(1);
    EXPECT_EQ(countInSlot(1, blue), 62 * 30);
    EXPECT_EQ(captured(1, 1, 5), black);
    EXPECT_EQ(captured(1, 5, 1), black);
    EXPECT_EQ(captured(1, 2, 2), blue);

    captureSourceRect = RECT{100, 50, 164, 82};
    grabFrame(1);
    EXPECT_EQ(countInSlot(1, blue), 64 * 32);
}

TEST_F(ScreenGrabberTest, MissingModuleOrEntryFailsToOpen)
{
    recordingState.captureWidth = recordingState.captureHeight = 16;
    setFrameGeometry(frameGeometryFor(CaptureRect{0, 0, 16, 16}, screen.bitsPerPixel()));
    directDrawLibraryText = "trelvik-no-such-module.so";
    EXPECT_FALSE(openScreenGrabber());
    directDrawLibraryText = "trelvik-ddraw.so";
    directDrawEntryText = "NoSuchEntry";
    EXPECT_FALSE(openScreenGrabber());
}

} // namespace
