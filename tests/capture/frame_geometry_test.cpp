#include "capture/frame_geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(FrameGeometry, RowAndFrameSizesFollowTheDepth)
{
    struct Case {
        int bits;
        std::int32_t bytesPerPixel;
    } cases[] = {{32, 4}, {24, 3}, {16, 2}, {8, 1}};
    const CaptureRect capture{300, 200, 640, 480};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        FrameGeometry g = frameGeometryFor(capture, c.bits);
        EXPECT_TRUE(g.usable);
        EXPECT_EQ(g.bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(g.frameRowBytes, c.bytesPerPixel * 640);
        EXPECT_EQ(g.frameSize, c.bytesPerPixel * 640 * 480);
        EXPECT_EQ(g.captureSourceRect.left, 300);
        EXPECT_EQ(g.captureSourceRect.top, 200);
        EXPECT_EQ(g.captureSourceRect.right, 940);
        EXPECT_EQ(g.captureSourceRect.bottom, 680);
    }
}

TEST(FrameGeometry, NoFramesCanBeMadeOfEmptyOrOversizedCaptures)
{
    EXPECT_FALSE(frameGeometryFor(CaptureRect{0, 0, 640, 480}, 4).usable); // under 8 bits
    EXPECT_EQ(frameGeometryFor(CaptureRect{0, 0, 640, 480}, 4).frameSize, 0);
    EXPECT_FALSE(frameGeometryFor(CaptureRect{0, 0, 0, 480}, 32).usable);
    EXPECT_FALSE(frameGeometryFor(CaptureRect{0, 0, 640, -2}, 32).usable);
    // Two slots of 16384 x 16384 x 4 bytes do not fit in a 32-bit size.
    EXPECT_FALSE(frameGeometryFor(CaptureRect{0, 0, 16384, 16384}, 32).usable);
    EXPECT_TRUE(frameGeometryFor(CaptureRect{0, 0, 7680, 4320}, 32).usable);
}

TEST(FrameGeometry, RowsLandInTheSlotBottomUp)
{
    // Three screen rows of 2 pixels x 2 bytes, with 2 bytes of padding after
    // each row in the surface, which must not reach the slot.
    const BYTE surface[] = {1, 1, 2, 2, 99, 99,  //
                            3, 3, 4, 4, 99, 99,  //
                            5, 5, 6, 6, 99, 99};
    std::vector<BYTE> slot(12, 0);
    copyRowsBottomUp(slot.data(), surface, 6, 4, 3);
    EXPECT_EQ(slot, (std::vector<BYTE>{5, 5, 6, 6, 3, 3, 4, 4, 1, 1, 2, 2}));

    // Rows long enough for the copy in whole cache lines, at every start of
    // the slot against a 16-byte boundary and with a tail, for 32, 24 and 16
    // bits per pixel; every byte lands in its place and none beyond the slot.
    for (const std::int32_t rowBytes : {4 * 301, 3 * 301, 2 * 37}) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            constexpr std::int32_t kRows = 5;
            const LONG pitch = rowBytes + 12;
            std::vector<BYTE> screen(static_cast<std::size_t>(pitch) * kRows);
            for (std::size_t i = 0; i < screen.size(); ++i)
                screen[i] = static_cast<BYTE>(i * 7 + i / 251);
            std::vector<BYTE> block(offset + static_cast<std::size_t>(rowBytes) * kRows + 16, 0xEE);
            copyRowsBottomUp(block.data() + offset, screen.data(), pitch, rowBytes, kRows);
            for (std::int32_t r = 0; r < kRows; ++r)
                ASSERT_EQ(0, std::memcmp(block.data() + offset + static_cast<std::size_t>(r) * rowBytes,
                                         screen.data() + static_cast<std::size_t>(kRows - 1 - r) * pitch,
                                         static_cast<std::size_t>(rowBytes)))
                    << rowBytes << " bytes a row, slot at +" << offset << ", row " << r;
            for (std::size_t i = 0; i < offset; ++i)
                ASSERT_EQ(block[i], 0xEE) << "before the slot";
            for (std::size_t i = offset + static_cast<std::size_t>(rowBytes) * kRows; i < block.size(); ++i)
                ASSERT_EQ(block[i], 0xEE) << "after the slot";
        }
    }
}
