#include "platform/desktop/display_lost.h"

#include "platform/framework/app_object.h"
#include "platform/framework/process_end.h"
#include "platform/framework/ui_thread.h"
#include "platform/kernel/error_report.h"

#include <X11/Xlib.h>

#include <atomic>

namespace platform {

namespace {

std::atomic_flag told = ATOMIC_FLAG_INIT;

int onLostDisplay(Display*)
{
    // Xlib ends the process itself if this returns: it never does.
    if (!told.test_and_set(std::memory_order_acq_rel))
        reportError(Service::Framework, "the connection to the display server was lost");
    endProcess(1, ExitHandlers::Run);
}

} // namespace

void endOnLostDisplay()
{
    XSetIOErrorHandler(onLostDisplay);
}

} // namespace platform
