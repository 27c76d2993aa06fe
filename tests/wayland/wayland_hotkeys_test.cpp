// Trelvik's hotkeys on a headless Wayland desktop, the real program driven
// through its panel on XWayland. Where the desktop offers the GlobalShortcuts
// portal, the hotkeys are its shortcuts: the test backend records what it is
// asked to bind and activates shortcuts on request (scripts/test-portal/).
// Where it does not, the X grabs stay, which see keys only while an X window
// has the focus, and the user is told so once.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "shared/resource_ids.h"
#include "tests/capture/run_command.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/wayland/panel_on_wayland.h"
#include "tests/wayland/recording_checks.h"
#include "tests/wayland/test_portal_shortcuts.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace e2e;
using namespace wayland_test;
using namespace std::chrono_literals;

// Pictures a recording is given before it is stopped: more than a second's
// worth at the panel's 15 frames per second, however slowly the machine
// runs.
constexpr std::size_t kPictures = 20;

// Chooses an entry of a panel list as a user does: opens it with a click,
// moves with the keys and confirms with Enter.
void choose(e2e::Screen& screen, HWND panel, int listId, const std::string& key)
{
    screen.clickControl(panel, listId);
    std::this_thread::sleep_for(300ms); // the list opens
    screen.key(key);
    screen.key("Return");
}

TEST(WaylandHotKeys, PortalShortcutsStartAndStopAndFollowThePanel)
{
    const fs::path folder = makeFolder("wayland-shortcuts");
    e2e::Screen screen;
    Program trelvik(folder);
    const HWND panel = placedPanel(screen);
    ASSERT_NE(panel, 0u) << trelvik.output();
    screen.clickControl(panel, IDC_RECORD_SOUND); // the desktop has no sound server

    auto bound = waitForBind("CTRL+F9", "CTRL+F10");
    ASSERT_EQ(bound.size(), 2u) << "asked for the panel's combinations; binds:\n"
                                << bindLog() << trelvik.output();
    activate(bound["CTRL+F9"]);
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    const fs::path first = waitForAviFile(folder, 1);
    ASSERT_FALSE(first.empty()) << trelvik.output();
    ASSERT_TRUE(waitForChunks(first, 0, kPictures)) << trelvik.output();
    activate(bound["CTRL+F10"]);
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); })) << trelvik.output();

    // Ctrl+F8 to start: bound afresh (this desktop takes one bind a
    // session), and the new shortcut starts the next recording.
    choose(screen, panel, IDC_START_KEY, "Up");
    bound = waitForBind("CTRL+F8", "CTRL+F10");
    ASSERT_EQ(bound.size(), 2u) << "Ctrl+F8 bound; binds:\n" << bindLog() << trelvik.output();
    std::this_thread::sleep_for(1s); // the next file is named after another second
    activate(bound["CTRL+F8"]);
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    const fs::path second = waitForAviFile(folder, 2);
    ASSERT_FALSE(second.empty()) << trelvik.output();
    ASSERT_TRUE(waitForChunks(second, 0, kPictures)) << trelvik.output();
    activate(bound["CTRL+F10"]);
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); })) << trelvik.output();

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files)
        expectPlays(file);
    EXPECT_EQ(messageBox(screen), 0u) << "no warning where the portal takes the hotkeys";

    // The user turns the desktop's dialog down, for Ctrl+F11 and then for
    // Ctrl+F12: each time not asked again until the next change, Ctrl+F11,
    // which is bound.
    for (int turnedDown = 0; turnedDown < 2; ++turnedDown) {
        std::ofstream(portalControl() / "bind-answer") << "cancel\n";
        choose(screen, panel, IDC_STOP_KEY, "Down");
        ASSERT_TRUE(pollUntil([] { return !fs::exists(portalControl() / "bind-answer"); }));
    }
    choose(screen, panel, IDC_STOP_KEY, "Up");
    ASSERT_EQ(waitForBind("CTRL+F8", "CTRL+F11").size(), 2u)
        << "Ctrl+F11 bound; binds:\n" << bindLog() << trelvik.output();
    // One bind a change: a list change unregisters and registers afresh.
    const std::string expected = "bound\n"               // start-up: Ctrl+F9, Ctrl+F10
                                 "refused\nbound\n"      // Ctrl+F8 in a new session
                                 "refused\ncancelled\n"  // Ctrl+F11 in a new session
                                 "cancelled\n"           // Ctrl+F12 in that session
                                 "bound\n";              // Ctrl+F11 in that session
    EXPECT_EQ(bindLog(), expected);
}

TEST(WaylandHotKeys, WithoutThePortalTheXGrabsStayAndTheUserIsToldOnce)
{
    const fs::path folder = makeFolder("wayland-focus-hotkeys");
    e2e::Screen screen;
    Program trelvik(folder);
    // The warning comes while the panel initialises, before it shows.
    HWND box = 0;
    ASSERT_TRUE(pollUntil([&] { return (box = messageBox(screen)) != 0; })) << trelvik.output();
    EXPECT_EQ(shownWindow(screen, "Trelvikv1.0"), 0u) << "the panel shows after it";
    screen.focus(box);
    screen.key("Return");
    ASSERT_TRUE(pollUntil([&] { return messageBox(screen) == 0; }));
    const HWND panel = placedPanel(screen);
    ASSERT_NE(panel, 0u) << trelvik.output();
    screen.clickControl(panel, IDC_RECORD_SOUND);

    // With the panel focused, the grabs through XWayland see the keys.
    screen.key("ctrl+F9");
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    const fs::path file = waitForAviFile(folder, 1);
    ASSERT_FALSE(file.empty()) << trelvik.output();
    ASSERT_TRUE(waitForChunks(file, 0, kPictures)) << trelvik.output();
    screen.key("ctrl+F10");
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); })) << trelvik.output();
    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    expectPlays(files[0]);

    EXPECT_EQ(messageBox(screen), 0u) << "told once only";
    EXPECT_FALSE(fs::exists(portalControl() / "binds")) << "the portal was not asked";
}

} // namespace
