// What the tests on a real desktop (GNOME, KDE Plasma) share: the user's
// helper script of that desktop, the panel as the window manager shows it,
// and Trelvik's desktop entry where the portal looks for it.
#pragma once

// GoogleTest comes before Xlib (through the driver), whose None and Bool
// macros it would trip over.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_driver.h"

#include <filesystem>
#include <optional>
#include <string>

namespace desktop_test {

inline const std::string kPanelTitle = "Trelvikv1.0";

// scripts/<helper> (the desktop's user: gnome-user.py, kde-user.py) with
// these arguments; its exit status.
int runUserHelper(const std::string& helper, const std::string& arguments);

// The panel, framed by the window manager, once it shows and stays where
// the window manager put it; 0 if it does not show. Found by its title,
// under the frame windows, with a lookup of the test's own.
HWND settledPanel(e2e::Screen& screen);

// How many panels show (one copy of Trelvik shows one).
int shownPanels(e2e::Screen& screen);

// The desktop entry where the package puts it for this user (HOME is the
// desktop's own), so that the portal finds Trelvik by its app id; it runs
// the build's program (GLib takes no entry whose program it cannot find).
void installDesktopEntry();

// The panel of a copy of Trelvik that shows it stays; a second copy started
// while it shows, and again once it is minimised, hands over to the first
// and ends; the panel comes back; one panel shows.
void expectPanelStaysAndOneCopyRuns(e2e::Screen& screen, const std::filesystem::path& folder, e2e::Program& trelvik,
                                    HWND panel);

// A test with Trelvik on the desktop.
class DesktopTest : public ::testing::Test {
protected:
    // Trelvik in a folder of its own, with its desktop entry installed and
    // its panel shown.
    void startTrelvik(const std::string& name);

    e2e::Screen screen;
    std::filesystem::path folder;
    std::optional<e2e::Program> trelvik;
    HWND panel = 0;
};

} // namespace desktop_test
