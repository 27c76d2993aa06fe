// The capture region frame of the real program on a screen smaller than the
// frame's start place: the frame reaches beyond the right and bottom edges,
// and a recording of its inside shows the moving screen where the inside is
// on the screen and black where it is not.

#include "shared/resource_ids.h"
#include "tests/e2e/content_pattern.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/screen_probe.h"
#include "tests/region/recorded_pixels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace e2e;
using namespace recorded;
using namespace std::chrono_literals;

const std::string frameName = "selectrecwd";

// The inside of the frame at its start place, (105, 105) to (695, 495).
constexpr int insideLeft = 105, insideTop = 105, insideWidth = 590, insideHeight = 390;

struct Picture {
    const std::vector<std::uint8_t>& rgb;

    Rgb atScreen(int x, int y) const { return pixelOf(rgb, insideWidth, x - insideLeft, y - insideTop); }
};

bool nearBlack(Rgb c)
{
    return c.r < 40 && c.g < 40 && c.b < 40;
}

bool nearWhite(Rgb c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The screen column where the moving square starts in a row through its
// band, or -1 when the row shows no white run half the square wide.
int squareLeft(const Picture& picture, int screenWidth, int y)
{
    int run = 0;
    for (int x = insideLeft; x < screenWidth; ++x) {
        run = nearWhite(picture.atScreen(x, y)) ? run + 1 : 0;
        if (run == content::squareSize / 2)
            return x - run + 1;
    }
    return -1;
}

TEST(RegionFrameOffScreen, RecordsTheOnScreenPartLiveAndTheRestBlack)
{
    Screen screen;
    const int width = screen.width(), height = screen.height();
    ASSERT_LT(width, insideLeft + insideWidth);
    ASSERT_LT(height, insideTop + insideHeight);
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());

    const fs::path folder = makeFolder("region-off-screen");
    Program trelvik(folder);
    const HWND panel = screen.waitForPanel();
    ASSERT_NE(panel, 0u) << trelvik.output();
    screen.clickControl(panel, IDC_RECORD_SOUND); // no sound server here
    screen.clickControl(panel, IDC_FULL_SCREEN);
    ASSERT_NE(screen.waitForWindow(frameName, frameName.c_str()), 0u);
    screen.movePointer(20, 20); // away from what is checked
    // The panel covers a corner of the inside.
    const RECT covered = probe::serverRect(panel);
    const auto underPanel = [&](int x, int y) {
        return x > covered.left - 4 && x < covered.right + 4 && y > covered.top - 4 && y < covered.bottom + 4;
    };

    screen.key("ctrl+F9");
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    std::this_thread::sleep_for(2500ms);
    screen.key("ctrl+F10");
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); }));

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    auto video = avi_test::streamValues(files[0], "v:0");
    EXPECT_EQ(video["width"], std::to_string(insideWidth));
    EXPECT_EQ(video["height"], std::to_string(insideHeight));
    const avi_test::DecodedVideo decoded = avi_test::decodeVideo(files[0], insideWidth, insideHeight);
    EXPECT_EQ(decoded.errors, "");
    ASSERT_GE(decoded.frames.size(), 20u);

    // Kept clear of the lines between the parts and between the bars by a
    // few pixels, where the codec's colour subsampling blurs them.
    const int band = height / 2 - content::squareSize / 2;
    std::set<int> squarePlaces;
    for (std::size_t f = 0; f < decoded.frames.size(); f += 5) {
        const Picture picture{decoded.frames[f]};
        for (int y = insideTop; y < insideTop + insideHeight; y += 7)
            for (int x = width + 4; x < insideLeft + insideWidth; x += 5)
                ASSERT_TRUE(nearBlack(picture.atScreen(x, y))) << "frame " << f << ", screen " << x << ", " << y
                                                                << ": " << show(picture.atScreen(x, y));
        for (int y = height + 4; y < insideTop + insideHeight; y += 3)
            for (int x = insideLeft; x < insideLeft + insideWidth; x += 7)
                ASSERT_TRUE(nearBlack(picture.atScreen(x, y))) << "frame " << f << ", screen " << x << ", " << y
                                                                << ": " << show(picture.atScreen(x, y));
        // The bars above and below the square's band.
        for (int x = insideLeft + 4; x < width - 4; x += 9)
            for (int y : {insideTop + 4, band - 8, band + content::squareSize + 8, height - 5}) {
                const int intoBar = x % (width / content::barCount);
                if (underPanel(x, y) || intoBar < 4 || intoBar > width / content::barCount - 4)
                    continue;
                const Rgb seen = picture.atScreen(x, y);
                ASSERT_TRUE(near(seen, content::patternColour(x, width)))
                    << "frame " << f << ", screen " << x << ", " << y << ": " << show(seen);
            }
        squarePlaces.insert(squareLeft(picture, width, band + content::squareSize / 2));
    }
    squarePlaces.erase(-1);
    EXPECT_GE(squarePlaces.size(), 3u) << "the square moves in the recording";
}

} // namespace
