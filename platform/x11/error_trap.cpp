#include "platform/x11/error_trap.h"

#include "platform/kernel/error_report.h"

#include <mutex>

namespace x11 {

namespace {
thread_local ErrorTrap* innermost = nullptr;
std::once_flag handlerOnce;
// A loaded module (the screen module) carries its own copy of this layer and
// installs its own handler; errors that none of our traps claim go on to the
// handler that was there before ours, unless that was Xlib's default, which
// would end the process.
XErrorHandler previousHandler = nullptr;
} // namespace

int trapHandler(Display* display, XErrorEvent* event)
{
    for (ErrorTrap* trap = innermost; trap; trap = trap->outer_) {
        if (trap->display_ == display) {
            trap->errorCode_ = event->error_code;
            return 0;
        }
    }
    if (previousHandler)
        return previousHandler(display, event);
    char text[160];
    XGetErrorText(display, event->error_code, text, sizeof text);
    platform::reportError(platform::Service::X11, "X error ignored: %s (request %d.%d)", text, event->request_code,
                          event->minor_code);
    return 0;
}

void installErrorHandler()
{
    std::call_once(handlerOnce, [] {
        XErrorHandler current = XSetErrorHandler(nullptr); // back to Xlib's default
        XErrorHandler xlibDefault = XSetErrorHandler(trapHandler);
        if (current != xlibDefault)
            previousHandler = current;
    });
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(innermost)
{
    installErrorHandler();
    innermost = this;
}

ErrorTrap::~ErrorTrap()
{
    XSync(display_, False);
    innermost = outer_;
}

bool ErrorTrap::failed()
{
    XSync(display_, False);
    bool any = errorCode_ != 0;
    errorCode_ = 0;
    return any;
}

} // namespace x11
