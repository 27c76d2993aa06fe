// Trelvik as a user works its hotkeys and its tray icon: the real program on
// the harness's display, driven by keyboard and mouse from outside, the
// recordings read back with ffprobe and ffmpeg.

#include "shared/resource_ids.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/support/x11_fixture.h"

#include "desktop_probe.h"
#include "grab_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;
using namespace std::chrono_literals;
using grabs::Combination;

constexpr UINT kCtrl = 0x0002; // MOD_CONTROL
const Combination ctrlF9{kCtrl, 120}, ctrlF10{kCtrl, 121}, aloneF9{0, 120};

// The panel of a Trelvik ended by the test before is gone: the X server
// takes the windows of a killed client a moment later, and a panel still
// there would make a new Trelvik hand over to it and end.
bool noPanelLeft(Screen& screen)
{
    return pollUntil([&] { return desktop::findTopLevel(screen.display(), "#32770", "Trelvikv1.0") == 0; });
}

// Trelvik started in a folder of its own, its panel showing, sound off (the
// harness has no sound server).
struct Session {
    Session(Screen& screen, const std::string& name)
        : screen(screen), folder(makeFolder(name)), cleanDesktop(noPanelLeft(screen)), trelvik(folder)
    {
        panel = screen.waitForPanel();
        if (panel)
            screen.clickControl(panel, IDC_RECORD_SOUND);
    }

    // Chooses an entry of a panel list as a user does: opens it with a
    // click, moves with the keys and confirms with Enter.
    void choose(int listId, const std::vector<std::string>& keys)
    {
        screen.clickControl(panel, listId);
        std::this_thread::sleep_for(300ms); // the list opens
        for (const std::string& key : keys)
            screen.key(key);
        screen.key("Return");
    }

    // A message box of the program appears; Enter answers it.
    bool answerMessageBox()
    {
        HWND box = 0;
        if (!pollUntil([&] { return (box = desktop::findMessageBox(screen.display())) != 0; }))
            return false;
        screen.focus(box);
        screen.key("Return");
        return pollUntil([&] { return desktop::findMessageBox(screen.display()) == 0; });
    }

    bool startsBy(const std::string& combination)
    {
        screen.key(combination);
        return pollUntil([&] { return trelvik.recording(); });
    }

    bool stopsBy(const std::string& combination)
    {
        std::this_thread::sleep_for(2s); // something to record
        screen.key(combination);
        return pollUntil([&] { return !trelvik.recording(); });
    }

    bool stopsByButton()
    {
        std::this_thread::sleep_for(2s);
        screen.clickControl(panel, IDC_STOP);
        return pollUntil([&] { return !trelvik.recording(); });
    }

    Screen& screen;
    fs::path folder;
    bool cleanDesktop;
    Program trelvik;
    HWND panel = 0;
};

// Each file a complete H.264 recording of the whole screen of about two
// seconds.
void expectRecordings(const fs::path& folder, std::size_t count, const Screen& screen)
{
    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), count);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto video = avi_test::streamValues(file, "v:0");
        EXPECT_EQ(video["codec_name"], "h264");
        EXPECT_EQ(video["width"], std::to_string(screen.width()));
        EXPECT_EQ(video["height"], std::to_string(screen.height()));
        EXPECT_GT(std::stod(video["duration"]), 1.5);
        EXPECT_EQ(avi_test::decodeErrors(file), "");
    }
}

// Waits until the combination is held or free, as expected, seen from
// another client.
bool holds(grabs::Probe& probe, Combination combination, bool held)
{
    return pollUntil([&] { return probe.held(combination) == held; });
}

TEST(HotKeys, StartAndStopFromAnotherWindowAlsoWithNumLock)
{
    Screen screen;
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());
    Session session(screen, "other-window");
    ASSERT_TRUE(session.cleanDesktop);
    ASSERT_NE(session.panel, 0u) << session.trelvik.output();

    const HWND other = screen.findWindow("moving-content", "MovingContent");
    for (const bool numLock : {false, true}) {
        SCOPED_TRACE(numLock ? "Num Lock on" : "Num Lock off");
        desktop::setNumLock(screen.display(), numLock);
        screen.focus(other);
        ASSERT_TRUE(pollUntil([&] { return testx11::inputFocus(screen.display()) == other; }));
        ASSERT_TRUE(session.startsBy("ctrl+F9"));
        EXPECT_TRUE(session.stopsBy("ctrl+F10"));
        std::this_thread::sleep_for(1s); // the next file is named after another second
    }
    desktop::setNumLock(screen.display(), false);
    EXPECT_EQ(testx11::inputFocus(screen.display()), other) << "the hotkeys left the focus where it was";
    expectRecordings(session.folder, 2, screen);
}

TEST(HotKeys, ChangedOnThePanel)
{
    Screen screen;
    grabs::Probe probe;
    Session session(screen, "changed");
    ASSERT_TRUE(session.cleanDesktop);
    ASSERT_NE(session.panel, 0u) << session.trelvik.output();

    // The stop hotkey set to the start one: a warning, and the start hotkey
    // keeps working while the stop hotkey is gone.
    session.choose(IDC_STOP_KEY, {"Up"}); // F10 -> F9
    ASSERT_TRUE(session.answerMessageBox());
    EXPECT_TRUE(holds(probe, ctrlF10, false)) << "the stop hotkey is gone";
    ASSERT_TRUE(session.startsBy("ctrl+F9"));
    EXPECT_TRUE(session.stopsByButton());

    // The no-choice modifier: the function key alone.
    session.choose(IDC_START_MOD, {"Home"});
    EXPECT_TRUE(holds(probe, ctrlF9, false));
    // F9 alone is grabbed right after Ctrl+F9 is let go; probing it here
    // could take it first, so give the panel a moment instead.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(session.startsBy("F9"));
    EXPECT_TRUE(session.stopsByButton());

    // The no-choice key: no start hotkey at all, and no message.
    session.choose(IDC_START_KEY, {"Home"});
    EXPECT_TRUE(holds(probe, aloneF9, false));
    EXPECT_EQ(desktop::findMessageBox(screen.display()), 0u);
    expectRecordings(session.folder, 2, screen);
}

TEST(HotKeys, ACombinationHeldByAnotherClientAtStartUp)
{
    Screen screen;
    grabs::Probe other;
    ASSERT_TRUE(other.hold(ctrlF9));
    ASSERT_TRUE(noPanelLeft(screen));
    const fs::path folder = makeFolder("taken");
    Program trelvik(folder);
    // The warning comes while the panel initialises, before it shows.
    HWND box = 0;
    ASSERT_TRUE(pollUntil([&] { return (box = desktop::findMessageBox(screen.display())) != 0; })) << trelvik.output();
    EXPECT_EQ(screen.findWindow("Trelvikv1.0", "#32770"), 0u);
    screen.focus(box);
    screen.key("Return");
    const HWND panel = screen.waitForPanel();
    ASSERT_NE(panel, 0u);

    // The start hotkey was left unregistered; the stop hotkey works.
    other.release(ctrlF9);
    grabs::Probe probe;
    EXPECT_TRUE(holds(probe, ctrlF9, false));
    EXPECT_TRUE(holds(probe, ctrlF10, true));
}

// The pixels of the tray icon on the screen.
std::vector<Rgb> iconPixels(Screen& screen, HWND icon)
{
    const POINT at = screen.origin(icon);
    return screen.pixels(at.x, at.y, 16, 16);
}

// Which of red and blue the icon shows most of.
int redOverBlue(const std::vector<Rgb>& pixels)
{
    long balance = 0;
    for (const Rgb& p : pixels)
        balance += p.r - p.b;
    return balance > 0 ? 1 : -1;
}

TEST(Tray, IconFollowsTheRecordingAndBringsThePanelBack)
{
    Screen screen;
    Display* display = screen.display();
    const fs::path desk = makeFolder("desktop", false);
    Program windowManager(desk, "/usr/bin/openbox", {"--sm-disable"});
    Program tray(desk, "/usr/bin/trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                           "--width", "64", "--heighttype", "pixel", "--height", "32"});
    ASSERT_TRUE(pollUntil([&] { return desktop::findTopLevel(display, "trayer", "panel") != 0; })) << tray.output();

    ASSERT_TRUE(noPanelLeft(screen));
    const fs::path folder = makeFolder("tray");
    Program trelvik(folder);
    HWND panel = 0;
    ASSERT_TRUE(pollUntil([&] { return (panel = desktop::findTopLevel(display, "#32770", "Trelvikv1.0")) != 0; }))
        << trelvik.output();
    ASSERT_TRUE(pollUntil([&] { return testx11::viewable(display, panel); }));
    HWND icon = 0;
    ASSERT_TRUE(pollUntil([&] { return (icon = desktop::findTrayIcon(display)) != 0; })) << "the icon appears";

    // Blue while idle, red while recording, blue again at Stop.
    std::vector<Rgb> idle;
    ASSERT_TRUE(pollUntil([&] { return redOverBlue(idle = iconPixels(screen, icon)) < 0; }));
    screen.clickControl(panel, IDC_RECORD_SOUND);
    screen.clickControl(panel, IDC_START);
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); }));
    EXPECT_TRUE(pollUntil([&] { return redOverBlue(iconPixels(screen, icon)) > 0; }));
    std::this_thread::sleep_for(2s);
    screen.clickControl(panel, IDC_STOP);
    EXPECT_TRUE(pollUntil([&] {
        const std::vector<Rgb> now = iconPixels(screen, icon);
        return std::equal(now.begin(), now.end(), idle.begin(), [](Rgb a, Rgb b) {
            return a.r == b.r && a.g == b.g && a.b == b.b;
        });
    })) << "back to the idle image at Stop";
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); }));

    // Minimised, the panel is hidden, not iconified: no taskbar entry is
    // left. The hotkeys still work. A left and a right press on the icon
    // each bring the panel back, in front.
    ASSERT_TRUE(desktop::listedByWindowManager(display, panel));
    const POINT at = screen.origin(icon);
    for (const unsigned button : {1u, 3u}) {
        SCOPED_TRACE(button == 1 ? "left button" : "right button");
        desktop::minimise(display, panel);
        ASSERT_TRUE(pollUntil([&] {
            return !testx11::viewable(display, panel) && !desktop::listedByWindowManager(display, panel);
        }));
        screen.key("ctrl+F9");
        EXPECT_TRUE(pollUntil([&] { return trelvik.recording(); }));
        std::this_thread::sleep_for(2s);
        screen.key("ctrl+F10");
        EXPECT_TRUE(pollUntil([&] { return !trelvik.recording(); }));
        EXPECT_FALSE(testx11::viewable(display, panel)) << "still hidden";

        testx11::click(display, at.x + 8, at.y + 8, button);
        EXPECT_TRUE(pollUntil([&] { return testx11::viewable(display, panel); }));
        EXPECT_TRUE(pollUntil([&] { return testx11::inputFocus(display) == panel; }));
    }
    expectRecordings(folder, 3, screen);
}

} // namespace
