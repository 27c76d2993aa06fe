#include "platform/desktop/display_lost.h"

#include "platform/framework/app_object.h"
#include "platform/framework/ui_thread.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

std::atomic_flag told = ATOMIC_FLAG_INIT;

int onLostDisplay(Display*)
{
    // Xlib ends the process itself if this returns: it never does.
    const bool first = !told.test_and_set(std::memory_order_acq_rel);
    if (first)
        std::fprintf(stderr, "%s: the connection to the display server was lost\n", AfxGetAppName());
    if (onUiThread())
        std::exit(1);
    if (first)
        postToUiThread([] { std::exit(1); });
    for (;;)
        pause();
}

} // namespace

void endOnLostDisplay()
{
    XSetIOErrorHandler(onLostDisplay);
}

} // namespace platform
