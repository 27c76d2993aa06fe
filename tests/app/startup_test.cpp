// Trelvik as a user starts it, as separate processes on the harness's
// display: one copy at a time, and no panel without the codec library.

#include <gtest/gtest.h>

#include "platform/framework/window_messages.h"
#include "platform/x11/window_commands.h"
#include "platform/x11/window_identity.h"
#include "platform/x11/window_lookup.h"

#include "desktop_probe.h"
#include "tests/support/x11_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Polling rounds of 20 ms: a guard against hanging, not a time limit.
constexpr int pollRounds = 1500;

bool pollUntil(const std::function<bool()>& condition)
{
    for (int round = 0; round < pollRounds; ++round) {
        if (condition())
            return true;
        usleep(20000);
    }
    return condition();
}

fs::path scratchFolder(const char* name, bool withCodec)
{
    const char* harness = std::getenv("HARNESS_DIR");
    const fs::path folder = fs::path(harness ? harness : "/tmp") / name;
    fs::create_directories(folder);
    if (withCodec)
        std::ofstream(folder / "x264vfw.dll").put('\0');
    return folder;
}

// The program, or another one of the build, as a child process.
class Trelvik {
public:
    explicit Trelvik(const fs::path& folder, std::string program = std::string(TRELVIK_BIN_DIR) + "/trelvik")
    {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(folder.c_str()) == 0)
                execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Trelvik()
    {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool running()
    {
        if (exitCode_ != notEnded)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }

    // The exit code once the process has ended; -1 if it does not end.
    int waitForExit()
    {
        pollUntil([this] { return !running(); });
        return running() ? -1 : exitCode_;
    }

    void sendSignal(int signalNumber) { kill(pid_, signalNumber); }
    pid_t pid() const { return pid_; }

private:
    static constexpr int notEnded = -1000;
    pid_t pid_ = -1;
    int exitCode_ = notEnded;
};

// The display as the test sees it, through a connection of its own (the X11
// fixture's): windows that get mapped while it watches, with the title they
// had then.
class Screen {
public:
    Screen() : display_(connection_.display())
    {
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~Screen()
    {
        for (Window w : own_)
            XDestroyWindow(display_, w);
    }

    Display* display() const { return display_; }

    // Takes note of the windows mapped since the last call.
    void collectMaps()
    {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapNotify) {
                const auto title = x11::readWindowTitle(display_, event.xmap.window);
                mapped_[event.xmap.window] = title.value_or("(gone)");
            }
        }
    }
    const std::map<Window, std::string>& mapped() const { return mapped_; }
    void forgetMaps()
    {
        collectMaps();
        mapped_.clear();
    }

    Window panel() { return x11::findTopLevelWindow(display_, "#32770", "Trelvikv1.0"); }

    // The process that made a window (_NET_WM_PID); -1 when it does not say.
    long owner(Window window) { return testx11::firstPropertyItem(display_, window, "_NET_WM_PID").value_or(-1); }

    bool viewable(Window window) { return testx11::viewable(display_, window); }

    Window focus() { return testx11::inputFocus(display_); }

    // Whether upper lies above lower in the stacking order.
    bool above(Window upper, Window lower)
    {
        const std::vector<HWND> order = testx11::topLevelWindows(display_);
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    }

    // A window of the test's own over the top-left corner of the screen.
    Window cover()
    {
        const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 600, 400, 0, 0, 0);
        XMapRaised(display_, window);
        XSync(display_, False);
        own_.push_back(window);
        return window;
    }

    void raise(Window window)
    {
        XRaiseWindow(display_, window);
        XSync(display_, False);
    }

    void closeBox(Window window) { testx11::closeBox(display_, window); }

private:
    testx11::Connection connection_;
    Display* display_;
    std::vector<Window> own_;
    std::map<Window, std::string> mapped_;
};

TEST(Startup, SecondCopyBringsTheFirstToTheFrontAndEndsWithCode1)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "first panel hidden" : "first panel covered");
        Screen screen;
        Trelvik first(scratchFolder("with-codec", true));
        Window panel = 0;
        ASSERT_TRUE(pollUntil([&] { return (panel = screen.panel()) && screen.viewable(panel); }));

        Window cover = 0;
        if (hidden) {
            // Hidden the way the program hides its panel.
            ASSERT_TRUE(x11::sendShowWindow(panel, SW_HIDE));
            ASSERT_TRUE(pollUntil([&] { return !screen.viewable(panel); }));
        } else {
            // A panel still settling (a slow start, as under the thread
            // sanitizer beside other tests) may come up over the cover once
            // more: the cover is raised until it is above.
            cover = screen.cover();
            ASSERT_TRUE(pollUntil([&] {
                screen.raise(cover);
                return screen.above(cover, panel);
            }));
        }
        screen.forgetMaps();

        // Started from a folder without the codec library: the instance
        // check comes first, so no message either.
        Trelvik second(scratchFolder("without-codec", false));
        EXPECT_EQ(second.waitForExit(), 1);

        EXPECT_TRUE(pollUntil([&] { return screen.viewable(panel) && screen.focus() == panel; }))
            << "the first panel is shown and has the focus";
        if (cover) {
            EXPECT_TRUE(pollUntil([&] { return screen.above(panel, cover); })) << "and is in front";
        }
        screen.collectMaps();
        for (const auto& [window, title] : screen.mapped())
            EXPECT_EQ(window, panel) << "the second copy showed \"" << title << '"';
        EXPECT_EQ(screen.panel(), panel) << "one panel only";

        // The close box ends the first copy normally.
        screen.closeBox(panel);
        EXPECT_EQ(first.waitForExit(), 0);
    }
}

// Copies started at the same moment, as a double click on a menu entry
// does: exactly one goes on, the others hand over to it and end with code 1.
// A copy that was killed leaves nothing behind that stops the next one.
TEST(Startup, ThirtyCopiesStartedAtOnceLeaveOneRunning)
{
    constexpr int copies = 30;
    Screen screen;
    const fs::path folder = scratchFolder("crowd", true);
    std::vector<std::unique_ptr<Trelvik>> crowd;
    for (int i = 0; i < copies; ++i)
        crowd.push_back(std::make_unique<Trelvik>(folder));

    const auto stillRunning = [&] {
        return std::count_if(crowd.begin(), crowd.end(), [](auto& copy) { return copy->running(); });
    };
    // Thirty programs starting at once take a while on a small machine.
    for (int guard = 0; guard < 6 && stillRunning() > 1; ++guard)
        pollUntil([&] { return stillRunning() <= 1; });
    ASSERT_EQ(stillRunning(), 1);
    Trelvik& survivor = **std::find_if(crowd.begin(), crowd.end(), [](auto& copy) { return copy->running(); });
    for (auto& copy : crowd) {
        if (copy.get() != &survivor) {
            EXPECT_EQ(copy->waitForExit(), 1);
        }
    }
    Window panel = 0;
    ASSERT_TRUE(pollUntil([&] { return (panel = screen.panel()) && screen.viewable(panel); }));
    EXPECT_TRUE(pollUntil([&] { return desktop::windowsOfClass(screen.display(), "#32770") == 1; }))
        << "one panel on the display";

    survivor.sendSignal(SIGKILL);
    survivor.waitForExit();
    // The new copy's panel is known by its process: the X server hands the
    // killed copy's window ids out again to the next connection, so the new
    // panel may well have the killed one's id.
    Trelvik next(folder);
    ASSERT_TRUE(pollUntil([&] {
        return (panel = screen.panel()) && screen.owner(panel) == next.pid() && screen.viewable(panel);
    })) << "a copy starts after the running one was killed; the new copy "
        << (next.running() ? std::string("still runs") : "ended with code " + std::to_string(next.waitForExit()));
    EXPECT_TRUE(next.running());
    screen.closeBox(panel);
    EXPECT_EQ(next.waitForExit(), 0);
}

// mutter 48 marks a new window iconic while its frames client builds the
// frame, and maps it in the frame a moment later; it does so again each
// time the hidden panel is shown. The panel shows, and stays hidden only
// when the user minimises it; a copy started meanwhile finds the panel inside
// its frame either way.
TEST(Startup, UnderAWindowManagerThatFramesNewWindowsIconicFirst)
{
    Screen screen;
    const fs::path folder = scratchFolder("framing", true);
    Trelvik windowManager(folder, FRAMING_WM);
    ASSERT_TRUE(pollUntil([&] { return desktop::windowManagerRuns(screen.display()); }));

    const auto state = [&](Window window) { return desktop::windowManagerState(screen.display(), window); };

    Trelvik first(folder);
    Window panel = 0;
    ASSERT_TRUE(pollUntil([&] {
        return (panel = screen.panel()) && screen.viewable(panel) && state(panel) == NormalState;
    })) << "the panel shows";

    // The focus elsewhere: the second copy brings it back to the panel it
    // finds inside its frame.
    XSetInputFocus(screen.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(screen.display(), False);
    ASSERT_NE(screen.focus(), panel);
    Trelvik second(folder);
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(pollUntil([&] { return screen.focus() == panel; })) << "the second copy handed over to the panel";
    EXPECT_TRUE(pollUntil([&] { return desktop::windowsOfClass(screen.display(), "#32770") == 1; }));

    // The user's minimise hides the panel: withdrawn, not iconic.
    desktop::minimise(screen.display(), panel);
    ASSERT_TRUE(pollUntil([&] { return !screen.viewable(panel) && state(panel) == 0; }))
        << "hidden, state " << state(panel);

    // Shown again by the next copy, through another round of framing.
    Trelvik third(folder);
    EXPECT_EQ(third.waitForExit(), 1);
    EXPECT_TRUE(pollUntil([&] {
        return screen.viewable(panel) && state(panel) == NormalState && screen.focus() == panel;
    })) << "shown, in front";

    screen.closeBox(panel);
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_TRUE(windowManager.running());
}

TEST(Startup, MissingCodecShowsTheErrorAndEndsWithCode1AfterOK)
{
    Screen screen;
    screen.forgetMaps();
    Trelvik trelvik(scratchFolder("no-codec", false));

    // The framework's message box carries the program's name as caption.
    Window box = 0;
    ASSERT_TRUE(pollUntil([&] {
        screen.collectMaps();
        for (const auto& [window, title] : screen.mapped()) {
            if (title == "trelvik" && screen.viewable(window))
                box = window;
        }
        return box != 0;
    }));
    EXPECT_TRUE(trelvik.running()) << "the message waits for OK";

    const std::string press = "xdotool windowfocus --sync " + std::to_string(box) + " key Return";
    ASSERT_EQ(std::system(press.c_str()), 0);
    EXPECT_EQ(trelvik.waitForExit(), 1);

    screen.collectMaps();
    for (const auto& [window, title] : screen.mapped())
        EXPECT_EQ(window, box) << "shown besides the message: \"" << title << '"';
}

} // namespace
