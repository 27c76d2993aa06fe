// Turns X protocol errors into results. Xlib's default handler ends the
// process on any error; with a trap in place, errors raised by requests on a
// display are recorded instead, and the code that made the requests asks
// whether one happened. Traps nest and may be used from several threads.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to process the requests made so far and tells
    // whether any of them failed since the trap was set (or last asked).
    bool failed();

private:
    friend int trapHandler(Display*, XErrorEvent*);
    Display* display_;
    ErrorTrap* outer_;
    int errorCode_ = 0;
};

// Installs a process-wide handler that records errors for the trap of the
// thread that caused them and, outside any trap, prints them instead of
// ending the process. Called once at start-up; traps install it themselves.
void installErrorHandler();

} // namespace x11
