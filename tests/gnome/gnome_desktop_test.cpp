// Trelvik on a real GNOME desktop (gnome-shell 48 with GNOME's own portal
// backend, scripts/gnome-session.sh), driven as a user drives it: pointer
// and keyboard through mutter's own remote desktop (gnome-user.py; XTest
// through this XWayland reaches no window), the panel's controls found
// through XWayland, the portal's dialogs found and read off the screen.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "shared/resource_ids.h"
#include "tests/capture/run_command.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/gnome/desktop_panel.h"
#include "tests/wayland/panel_on_wayland.h"
#include "tests/wayland/recording_checks.h"

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace e2e;
using namespace wayland_test;
using namespace desktop_test;
using namespace std::chrono_literals;

// gnome-user.py with these arguments; its exit status.
int user(const std::string& arguments)
{
    return runUserHelper("gnome-user.py", arguments);
}

// A click on the panel's control id, as the user's pointer does it.
void click(e2e::Screen& screen, HWND panel, int id)
{
    const POINT at = screen.controlCentre(panel, id);
    ASSERT_EQ(user("click " + std::to_string(at.x) + " " + std::to_string(at.y)), 0);
}

// Presses the button of the portal's dialog that shows ("share": the
// accent-coloured one, "cancel": Cancel); the words the dialog showed, or
// nothing when no dialog showed.
std::optional<std::string> answerDialog(const std::string& choice, const fs::path& folder)
{
    const fs::path words = folder / "dialog-words.txt";
    fs::remove(words);
    if (user("answer " + choice + " '" + words.string() + "'") != 0)
        return std::nullopt;
    std::ifstream in(words);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string videoSize(const fs::path& file)
{
    return runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                      "-of csv=p=0:s=x '" + file.string() + "'");
}

class GnomeDesktop : public DesktopTest {
protected:
    // Trelvik with its panel shown and its hotkeys added; sound off (this
    // desktop has no sound server for it). Trelvik asks for its hotkeys as
    // it starts, and GNOME shows its Add Keyboard Shortcuts dialog for them
    // a moment after the panel: the user answers it first, as a click on
    // the panel while it shows takes its focus and leaves it open under
    // the dialogs that come later.
    void start(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(startTrelvik(name));
        shortcutsWords = answerDialog("share", folder);
        ASSERT_TRUE(shortcutsWords) << "the Add Keyboard Shortcuts dialog shows; " << trelvik->output();
        click(screen, panel, IDC_RECORD_SOUND);
    }

    // Start pressed on the panel; the Share Screen dialog answered with
    // Share; the words it showed.
    std::string startAndShare()
    {
        click(screen, panel, IDC_START);
        const std::optional<std::string> words = answerDialog("share", folder);
        EXPECT_TRUE(words) << "the Share Screen dialog shows; " << trelvik->output();
        return words.value_or("");
    }

    // The words of the Add Keyboard Shortcuts dialog answered at start.
    std::optional<std::string> shortcutsWords;
};

TEST_F(GnomeDesktop, ThePanelShowsAndStaysAndASecondStartBringsItBackAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(start("panel"));
    expectPanelStaysAndOneCopyRuns(screen, folder, *trelvik, panel);
}

TEST_F(GnomeDesktop, RecordsTheFullScreenAfterTheShareScreenDialogWhichNamesTrelvik)
{
    ASSERT_NO_FATAL_FAILURE(start("full-screen"));
    const std::string words = startAndShare();
    EXPECT_NE(words.find("Trelvik wants to share your screen"), std::string::npos) << words;
    ASSERT_FALSE(waitForAviFile(folder).empty()) << trelvik->output();
    std::this_thread::sleep_for(3s);
    click(screen, panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << trelvik->output();

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(videoSize(files[0]), std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "\n");
    expectPlays(files[0]);
    EXPECT_TRUE(trelvik->running()) << "the panel stays after the recording";
}

// The region frame opens at 100,100 to 700,500: its hole, 590 x 390, is
// what the file holds.
TEST_F(GnomeDesktop, RecordsARegionAfterTheShareScreenDialog)
{
    ASSERT_NO_FATAL_FAILURE(start("region"));
    click(screen, panel, IDC_FULL_SCREEN);
    ASSERT_TRUE(pollUntil([&] {
        return x11::findTopLevelWindow(screen.display(), "selectrecwd", "selectrecwd") != 0 ||
               shownWindow(screen, "selectrecwd") != 0;
    })) << "the region frame shows";
    ASSERT_TRUE(pollUntil([&] { return panelOnTopAt(screen, panel, IDC_START); })) << "the frame leaves Start free";
    startAndShare();
    ASSERT_FALSE(waitForAviFile(folder).empty()) << trelvik->output();
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(panelOnTopAt(screen, panel, IDC_STOP));
    click(screen, panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << trelvik->output();

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(videoSize(files[0]), "590x390\n");
    expectPlays(files[0]);
}

TEST_F(GnomeDesktop, ACancelledDialogLeavesNoFile)
{
    ASSERT_NO_FATAL_FAILURE(start("cancelled"));
    click(screen, panel, IDC_START);
    ASSERT_TRUE(answerDialog("cancel", folder)) << "the Share Screen dialog shows; " << trelvik->output();
    // Trelvik tells the user why nothing is recorded.
    HWND box = 0;
    ASSERT_TRUE(pollUntil([&] { return (box = messageBox(screen)) != 0; })) << trelvik->output();
    EXPECT_TRUE(aviFiles(folder).empty());
    // Read, and closed with its OK button, at the box's lower right corner
    // (Enter through mutter's remote desktop reached no X window here).
    const POINT at = screen.origin(box);
    XWindowAttributes size{};
    XGetWindowAttributes(screen.display(), box, &size);
    ASSERT_EQ(user("click " + std::to_string(at.x + size.width - 52) + " " + std::to_string(at.y + size.height - 24)), 0);
    EXPECT_TRUE(pollUntil([&] { return messageBox(screen) == 0; })) << "OK closes the box";
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));
    EXPECT_TRUE(aviFiles(folder).empty());
    EXPECT_TRUE(trelvik->running());
}

// Trelvik asks the desktop for its hotkeys at start: GNOME's Add Keyboard
// Shortcuts dialog, added in start(); the keys start and stop a recording.
TEST_F(GnomeDesktop, TheHotkeysBindThroughGnomesDialogAndStartAndStopARecording)
{
    ASSERT_NO_FATAL_FAILURE(start("hotkeys"));
    // GNOME 48's dialog names no program; it lists the shortcuts asked for.
    for (const char* shown : {"Add Keyboard Shortcuts", "CTRL+F9", "CTRL+F10"})
        EXPECT_NE(shortcutsWords->find(shown), std::string::npos) << shown << " in:\n" << *shortcutsWords;

    ASSERT_EQ(user("key ctrl+F9"), 0);
    ASSERT_TRUE(answerDialog("share", folder)) << "the Share Screen dialog shows; " << trelvik->output();
    ASSERT_FALSE(waitForAviFile(folder).empty()) << trelvik->output();
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(user("key ctrl+F10"), 0);
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << trelvik->output();
    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    expectPlays(files[0]);
}

} // namespace
