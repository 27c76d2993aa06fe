// Driving Trelvik from outside, as a user does, on the harness's display.
//
//   Program      the real trelvik executable as a child process, started in
//                a folder of the test's own; exit code, signals, and whether
//                a recording is running (read from the process's threads)
//   Screen       the display through a connection of the test's own: finding
//                windows by title, the panel's controls by id, mouse clicks
//                and keys through XTest, the pointer, pixels of the screen
//   MovingContent  the moving-content client (content_pattern.h)
//   pollUntil    waiting with a generous bound (a guard against hanging,
//                never a time requirement)
//
// Recordings are read back with tests/platform/avifile/avi_probe.h
// (ffprobe/ffmpeg), which this library links.
#pragma once

#include "platform/types/win_types.h"
#include "tests/support/x11_fixture.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// Polls condition every 20 ms for up to a minute; true once it holds.
bool pollUntil(const std::function<bool()>& condition);

// Polls until file's own index of stream lists at least count chunks. A
// recording brings its file's indexes up to date four times a second, so
// this tells how far it has come, whatever the machine's speed.
bool waitForChunks(const fs::path& file, int stream, std::size_t count);

// Polls until folder holds count AVI files; the last of them by name (the
// newest, when their names are the times they were made), or an empty path.
fs::path waitForAviFile(const fs::path& folder, std::size_t count = 1);

// An empty folder HARNESS_DIR/name (created anew), with x264vfw.dll of the
// build linked into it when withCodec: the folder a user starts Trelvik in.
fs::path makeFolder(const std::string& name, bool withCodec = true);

// ALSA_CONFIG_PATH set to a file of the source tree while this lives: the
// ALSA configuration of the programs started meanwhile and of this process.
class AlsaConfiguration {
public:
    explicit AlsaConfiguration(const std::string& sourceFile);
    ~AlsaConfiguration();
    AlsaConfiguration(const AlsaConfiguration&) = delete;
    AlsaConfiguration& operator=(const AlsaConfiguration&) = delete;
};

// The AVI files in folder, sorted by name.
std::vector<fs::path> aviFiles(const fs::path& folder);

// A process of a program of the build (TRELVIK_BIN_DIR) or any path, started
// in folder with its output going to folder/<program>.log. Killed with
// SIGKILL if still running when destroyed.
class Program {
public:
    explicit Program(const fs::path& folder, const std::string& program = "trelvik",
                     const std::vector<std::string>& arguments = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit code once the process has ended (128 + signal when a signal
    // ended it); -1 when it has not ended within pollUntil's bound.
    int waitForExit();
    void signal(int number);
    // What the program wrote to standard output and error so far.
    std::string output() const;

    // Whether the process has a thread of that name (/proc/<pid>/task).
    bool hasThread(const std::string& name) const;
    // A recording runs, or is being finished, while the recording thread
    // lives; it ends after the file is complete and the captions are back.
    bool recording() const { return hasThread("recording"); }

private:
    static constexpr int notEnded = -1000;
    pid_t pid_ = -1;
    int exitCode_ = notEnded;
    fs::path log_;
};

using testx11::Rgb;

// The display as the test sees it, through a connection of its own (the X11
// fixture's, tests/support/x11_fixture.h).
class Screen {
public:
    Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Display* display() const { return display_; }
    int width() const;
    int height() const;

    // A viewable top-level window with that title (and class, unless null);
    // 0 while there is none.
    HWND findWindow(const std::string& title, const char* className = nullptr);
    // The same, polled until it appears; 0 if it does not.
    HWND waitForWindow(const std::string& title, const char* className = nullptr);
    // Trelvik's panel, once it shows ("#32770", "Trelvikv1.0").
    HWND waitForPanel();
    bool exists(HWND window);
    // The screen position of the window's top-left corner.
    POINT origin(HWND window);

    // Where a click activates the panel's control id, on the screen (the
    // centre, or a check box's box), from the panel's dialog template and
    // the base units of its font on this display.
    POINT controlCentre(HWND panel, int id);
    // Moves the pointer there and presses and releases the left button.
    void clickControl(HWND panel, int id);
    void click(int x, int y);
    void movePointer(int x, int y);
    // Presses and releases a combination such as "space", "ctrl+F9" or
    // "alt+shift+F12" (X key names, modifiers ctrl, alt, shift) while the
    // input focus is where it is.
    void key(const std::string& combination);
    // Gives window the input focus (as a click on it would).
    void focus(HWND window);
    // What the window manager sends when the close box is pressed.
    void closeBox(HWND window);

    // The screen's pixels in a rectangle, row by row, top row first.
    std::vector<Rgb> pixels(int left, int top, int width, int height);

private:
    testx11::Connection connection_;
    Display* display_;
};

// The moving-content client (content_pattern.h) for as long as this lives,
// once its window shows. still: the colour bars only.
class MovingContent {
public:
    explicit MovingContent(Screen& screen, bool still = false);
    bool showing() const { return window_ != 0; }

private:
    Program program_;
    HWND window_ = 0;
};

} // namespace e2e
