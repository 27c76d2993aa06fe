// Trelvik itself on a headless Wayland desktop, driven through its panel on
// XWayland as a user does: a native Wayland client counts on the monitor,
// Start, 6 s, Stop, with the sound and cursor boxes unticked; the file is
// the monitor's size and shows the count moving.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "app/resource_ids.h"
#include "platform/x11/window_lookup.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/wayland/client_count.h"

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
    HWND panel = 0;
    ASSERT_TRUE(pollUntil([&] {
        panel = x11::findTopLevelWindow(screen.display(), "#32770", "Trelvikv1.0");
        return panel != 0;
    })) << trelvik.output();
    screen.clickControl(panel, IDC_RECORD_SOUND);
    screen.clickControl(panel, IDC_SHOW_CURSOR);
    screen.clickControl(panel, IDC_START);
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    std::this_thread::sleep_for(std::chrono::seconds(6));
    screen.clickControl(panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); })) << trelvik.output();

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u) << trelvik.output();
    EXPECT_EQ(runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                         "-of csv=p=0:s=x '" + files[0].string() + "'"),
              std::to_string(kMonitorWidth) + "x" + std::to_string(kMonitorHeight) + "\n");
    const CountSummary s = summarise(countsIn(files[0]));
    EXPECT_GE(s.frames, 45) << "6 s at 15 frames a second, less the portal's answer";
    EXPECT_GE(s.pictures * 100, s.frames * 95) << s.seen;
    EXPECT_EQ(s.falls, 0) << s.seen;
    // The compositor's pictures come as fast as the machine lets it render
    // the monitor; on a loaded machine that can be one or two a second.
    EXPECT_GE(s.rises, 3) << "the count moves on:" << s.seen;
    EXPECT_TRUE(trelvik.running()) << "the panel stays after the recording";
}

} // namespace
