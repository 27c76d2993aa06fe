// The screen module's own connection to the X server, shared by the
// DirectDraw object and its surfaces and closed when the last of them is
// released. It also records the screen's size and pixel format.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace ddraw {

struct ScreenConnection {
    Display* display = nullptr;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // as the server lays out images of the root's depth
    unsigned long redMask = 0;
    unsigned long greenMask = 0;
    unsigned long blueMask = 0;
    bool hasShm = false; // MIT-SHM offered by the server

    ~ScreenConnection();

    // Opens the display named by DISPLAY; null when it cannot be reached.
    static std::shared_ptr<ScreenConnection> open();
};

} // namespace ddraw
