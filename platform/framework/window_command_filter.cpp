// Qt's headers come first: Xlib's macros break them.
#include <QByteArray>

#include "platform/framework/window_command_filter.h"

#include "platform/framework/window_calls.h"
#include "platform/x11/window_commands.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace platform {

// Passing False creates the atom when no client has interned it yet, so the type is known
// whichever process starts first.
WindowCommandFilter::WindowCommandFilter(Display* display)
    : commandType_(XInternAtom(display, x11::windowCommandAtomName, False))
{
}

bool WindowCommandFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client: 0xA1 masked with 0x7F gives 0x21, a
    // client message.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // data32 holds whole values only in format 32.
    if (client->type != commandType_ || client->format != 32)
        return false;
    const HWND window = client->window;
    switch (client->data.data32[0]) {
    case x11::ShowWindowCommand:
        applyShowWindow(window, static_cast<int>(client->data.data32[1]));
        break;
    case x11::ActivateWindowCommand:
        applySetForegroundWindow(window);
        break;
    }
    // Commands of this type end here, even unknown ones, which do nothing.
    return true;
}

} // namespace platform
