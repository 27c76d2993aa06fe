/*
 * Prepares and checks a Trelvik copy on a real desktop, looking at its windows over X11.
 * DesktopTest::startTrelvik writes the desktop entry, starts the program in a new folder and waits
 * for the panel to stop moving; the panel handle it stores is what later clicks and checks work
 * on. The one-copy check then starts further copies in the same folder and counts the panels on
 * the display.
 */
#include "tests/gnome/desktop_panel.h"

#include "tests/wayland/panel_on_wayland.h"

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace desktop_test {

using namespace e2e;
using namespace wayland_test;
using namespace std::chrono_literals;

int runUserHelper(const std::string& helper, const std::string& arguments)
{
    // The shell parses this line, so callers must quote any argument that holds spaces.
    const int status = std::system(("/usr/bin/python3 " TRELVIK_SOURCE_DIR "/scripts/" + helper + " " +
                                    arguments).c_str());
    // A helper killed by a signal has no exit status and gives -1, which matches no expected
    // status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HWND settledPanel(e2e::Screen& screen)
{
    // The panel counts as settled when two successive looks, at least 300 ms apart, find the same
    // origin. If polling ends while it still moves, the last handle found is returned, not 0.
    HWND panel = 0;
    POINT last{-1, -1};
    pollUntil([&] {
        panel = shownWindow(screen, kPanelTitle);
        if (!panel)
            return false;
        const POINT now = screen.origin(panel);
        const bool still = now.x == last.x && now.y == last.y;
        last = now;
        std::this_thread::sleep_for(300ms);
        return still;
    });
    return panel;
}

int shownPanels(e2e::Screen& screen)
{
    Display* display = screen.display();
    // A window can vanish between being listed and being queried, and Xlib's default handler would
    // end the test on that error.
    x11::ErrorTrap trap(display);
    int count = 0;
    // Each window down to the clients is looked at once; none ends the search.
    findFramedWindow(display, [&](Window window) {
        XWindowAttributes attributes{};
        count += XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
                 x11::readWindowTitle(display, window) == kPanelTitle &&
                 x11::readWindowClass(display, window) == "#32770";
        return false;
    });
    return count;
}

void installDesktopEntry()
{
    const fs::path entry = TRELVIK_SOURCE_DIR "/resources/org.trelvik.Trelvik.desktop";
    if (!fs::exists(entry))
        return; // a build that registers no app id
    const fs::path applications = fs::path(std::getenv("HOME")) / ".local/share/applications";
    fs::create_directories(applications);
    const char* bin = std::getenv("TRELVIK_BIN_DIR");
    const fs::path program = (bin ? fs::path(bin) : fs::current_path()) / "trelvik";
    std::ifstream in(entry);
    std::ofstream out(applications / entry.filename());
    for (std::string line; std::getline(in, line);) {
        // The value after '=' is replaced whole, arguments included: "Exec=trelvik %U" becomes
        // "Exec=" plus the program's path.
        if (line.rfind("Exec=", 0) == 0 || line.rfind("TryExec=", 0) == 0)
            line = line.substr(0, line.find('=') + 1) + program.string();
        out << line << '\n';
    }
}

void expectPanelStaysAndOneCopyRuns(e2e::Screen& screen, const std::filesystem::path& folder, e2e::Program& trelvik,
                                    HWND panel)
{
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(viewable(screen.display(), panel)) << "the panel stays";

    // Started again while the panel shows: the second copy hands over to the
    // first and ends with status 1, as it does on any desktop; one panel.
    {
        Program second(folder);
        EXPECT_EQ(second.waitForExit(), 1) << second.output();
    }
    EXPECT_EQ(shownPanels(screen), 1);

    // Minimised, then started again: the panel comes back.
    XIconifyWindow(screen.display(), panel, DefaultScreen(screen.display()));
    XSync(screen.display(), False);
    // Without this wait, the check for the panel's return could pass before it was ever minimised.
    ASSERT_TRUE(pollUntil([&] { return !viewable(screen.display(), panel); }));
    {
        Program second(folder);
        EXPECT_EQ(second.waitForExit(), 1) << second.output();
    }
    EXPECT_TRUE(pollUntil([&] { return viewable(screen.display(), panel); })) << "the panel is back";
    EXPECT_EQ(shownPanels(screen), 1);
    EXPECT_TRUE(trelvik.running());
}

void DesktopTest::startTrelvik(const std::string& name)
{
    installDesktopEntry();
    folder = makeFolder(name);
    trelvik.emplace(folder);
    panel = settledPanel(screen);
    // A failed ASSERT returns from this function only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(panel, 0u) << "the panel shows; " << trelvik->output();
}

} // namespace desktop_test
