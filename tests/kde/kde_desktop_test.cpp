// Trelvik on a real KDE Plasma desktop (kwin_wayland 6 with KDE's own portal
// backend, scripts/kde-session.sh), driven as a user drives it: keys through
// kwin's fake input (kde-user.py), the panel found through XWayland, the
// portal's dialogs found in kwin's list of windows.
// kwin on a virtual output without a GPU composites with QPainter, and then
// offers neither screenshots nor screencasts ("OpenGL compositing is
// required for screencasting"): no recording can be made on this desktop
// here, and the dialogs, which are Wayland windows, cannot be read.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_driver.h"
#include "tests/gnome/desktop_panel.h"
#include "tests/wayland/panel_on_wayland.h"

#include <optional>
#include <string>

namespace {

using namespace e2e;
using namespace wayland_test;
using namespace desktop_test;

// The Share Screen dialog of xdg-desktop-portal-kde.
const std::string kShareDialog = "'Screen Sharing'";

int user(const std::string& arguments)
{
    return runUserHelper("kde-user.py", arguments);
}

class KdeDesktop : public DesktopTest {
protected:
    void start(const std::string& name) { ASSERT_NO_FATAL_FAILURE(startTrelvik(name)); }
};

TEST_F(KdeDesktop, ThePanelShowsAndStaysAndASecondStartBringsItBackAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(start("panel"));
    expectPanelStaysAndOneCopyRuns(screen, folder, *trelvik, panel);
}

// Plasma 6.3 binds the shortcuts asked for at once, with no dialog: Ctrl+F9
// starts a recording, whose Share Screen dialog shows; Escape closes it,
// and Trelvik tells the user that nothing is recorded.
TEST_F(KdeDesktop, TheHotkeysBindWithoutADialogAndCtrlF9AsksToShareTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(start("hotkeys"));
    // The binding is made while the panel comes up; until it is, the key
    // does nothing, and is pressed again.
    ASSERT_TRUE(pollUntil([&] {
        return user("key ctrl+F9") == 0 && user("wait-window " + kShareDialog + " 5") == 0;
    })) << "the Share Screen dialog shows; " << trelvik->output();

    ASSERT_EQ(user("key Escape"), 0);
    ASSERT_TRUE(pollUntil([&] { return messageBox(screen) != 0; })) << trelvik->output();
    EXPECT_TRUE(aviFiles(folder).empty());
    ASSERT_EQ(user("key Return"), 0);
    EXPECT_TRUE(pollUntil([&] { return messageBox(screen) == 0; })) << "Return closes the box";
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));
    EXPECT_TRUE(aviFiles(folder).empty());
    EXPECT_TRUE(trelvik->running());
}

} // namespace
