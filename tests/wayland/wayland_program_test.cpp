// Trelvik itself on a headless Wayland desktop, driven through its panel on
// XWayland as a user does: a native Wayland client counts on the monitor,
// Start, 6 s, Stop, with the sound and cursor boxes unticked; the file is
// the monitor's size and shows the count moving.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "shared/resource_ids.h"
#include "platform/x11/window_lookup.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/wayland/client_count.h"
#include "tests/wayland/panel_on_wayland.h"
#include "tests/wayland/test_portal_shortcuts.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace e2e;
using namespace wayland_test;

TEST(WaylandProgram, RecordsTheNativeClientThroughThePortal)
{
    const fs::path folder = makeFolder("wayland");
    Program client(folder, "/usr/bin/python3",
                   {TRELVIK_SOURCE_DIR "/tests/wayland/wayland_content.py"});
    ASSERT_TRUE(pollUntil([&] { return client.output().find("ready") != std::string::npos; }))
        << client.output();

    e2e::Screen screen;
    Program trelvik(folder);
    // mutter frames the panel: the panel is the client window in its frame.
    const HWND panel = placedPanel(screen);
    ASSERT_NE(panel, 0u) << trelvik.output();
    screen.clickControl(panel, IDC_RECORD_SOUND);
    screen.clickControl(panel, IDC_SHOW_CURSOR);
    screen.clickControl(panel, IDC_START);
    // The file is made once the portal has shared the monitor.
    ASSERT_TRUE(pollUntil([&] { return aviFiles(folder).size() == 1; })) << trelvik.output();
    std::this_thread::sleep_for(std::chrono::seconds(6));
    screen.clickControl(panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); })) << trelvik.output();

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u) << trelvik.output();
    EXPECT_EQ(runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                         "-of csv=p=0:s=x '" + files[0].string() + "'"),
              std::to_string(kMonitorWidth) + "x" + std::to_string(kMonitorHeight) + "\n");
    const CountSummary s = summarise(countsIn(files[0]));
    EXPECT_GE(s.frames, 80) << "6 s at 15 frames a second";
    EXPECT_GE(s.pictures * 100, s.frames * 95) << s.seen;
    EXPECT_EQ(s.falls, 0) << s.seen;
    // The compositor's pictures come as fast as the machine lets it render
    // the monitor; on a loaded machine that can be one or two a second.
    EXPECT_GE(s.rises, 3) << "the count moves on:" << s.seen;
    EXPECT_TRUE(trelvik.running()) << "the panel stays after the recording";
}

// The region frame opens at 100,100 to 700,500, so its hole is 105,105 to
// 695,495: the client paints exactly that black and the rest white, and the
// recording is black to its edges.
TEST(WaylandProgram, RegionFrameCropsTheMonitorToItsHole)
{
    const fs::path folder = makeFolder("wayland-region");
    Program client(folder, "/usr/bin/python3",
                   {TRELVIK_SOURCE_DIR "/tests/wayland/wayland_content.py", "--hole", "105", "105",
                    "695", "495"});
    ASSERT_TRUE(pollUntil([&] { return client.output().find("ready") != std::string::npos; }))
        << client.output();

    e2e::Screen screen;
    Program trelvik(folder);
    const HWND panel = placedPanel(screen);
    ASSERT_NE(panel, 0u) << trelvik.output();
    screen.clickControl(panel, IDC_RECORD_SOUND);
    screen.clickControl(panel, IDC_FULL_SCREEN);
    ASSERT_TRUE(pollUntil([&] {
        return x11::findTopLevelWindow(screen.display(), "selectrecwd", "selectrecwd") != 0;
    }));
    // The frame's band crosses the panel: Start by keyboard, the focus on
    // the full-screen box, Start two Tabs on; Stop by its hotkey.
    screen.key("Tab");
    screen.key("Tab");
    screen.key("space");
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    activate(boundShortcuts()["CTRL+F10"]); // the stop hotkey, through the desktop
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); })) << trelvik.output();

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u) << trelvik.output();
    EXPECT_EQ(runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                         "-of csv=p=0:s=x '" + files[0].string() + "'"),
              "590x390\n");
    constexpr int width = 590;
    constexpr int height = 390;
    const std::string pixels = runCommand("ffmpeg -v error -i '" + files[0].string() +
                                          "' -f rawvideo -pix_fmt gray -");
    ASSERT_GE(pixels.size(), static_cast<std::size_t>(width * height));
    const std::size_t last = pixels.size() - width * height;
    auto at = [&](int x, int y) {
        return static_cast<unsigned char>(pixels[last + static_cast<std::size_t>(y) * width + x]);
    };
    // The panel (at the top-left corner, about 330 x 240) is on the screen
    // and so in the picture: the top and left edges are read beside it.
    constexpr int besidePanelX = 300;
    constexpr int belowPanelY = 200;
    int brightest = 0;
    for (int x = 0; x < width; ++x)
        brightest = std::max({brightest, int(at(x, height - 1)), x >= besidePanelX ? int(at(x, 0)) : 0});
    for (int y = 0; y < height; ++y)
        brightest = std::max({brightest, int(at(width - 1, y)), y >= belowPanelY ? int(at(0, y)) : 0});
    EXPECT_LT(brightest, 60) << "no white from outside the hole on the edges";
}

} // namespace
