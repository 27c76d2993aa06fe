// Qt's headers come first: Xlib's macros break them.
#include <QWidget>

#include "platform/framework/hotkey_messages.h"

#include "platform/framework/ui_thread.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_registry.h"
#include "platform/x11/global_hotkeys.h"

#include <map>
#include <mutex>
#include <set>

namespace platform {

namespace {

// The hotkey ids each window holds, so that they are given back when the
// window goes. User-interface thread only.
std::map<HWND, std::set<int>> heldIds;

// Presses arrive on the hotkey thread; posting hands them to the
// user-interface thread without waiting there.
void deliverPresses()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        x11::setHotKeyHandler([](HWND window, int id) {
            PostMessageA(window, WM_HOTKEY, static_cast<WPARAM>(id), 0);
        });
    });
}

// A window's hotkeys end with the window, as its timers do.
void releaseWithWindow(HWND window, QWidget* widget)
{
    QObject::connect(widget, &QObject::destroyed, [window] {
        const auto it = heldIds.find(window);
        if (it == heldIds.end())
            return;
        for (int id : it->second)
            x11::UnregisterHotKey(window, id);
        heldIds.erase(it);
    });
}

} // namespace

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    BOOL registered = FALSE;
    runOnUiThread([&] {
        WindowObject* object = windowFromHandle(window);
        if (!object)
            return;
        deliverPresses();
        registered = x11::RegisterHotKey(window, id, modifiers, virtualKey);
        if (!registered)
            return;
        const bool first = heldIds.find(window) == heldIds.end();
        heldIds[window].insert(id);
        if (first)
            releaseWithWindow(window, object->widget());
    });
    return registered;
}

BOOL UnregisterHotKey(HWND window, int id)
{
    BOOL removed = FALSE;
    runOnUiThread([&] {
        removed = x11::UnregisterHotKey(window, id);
        if (const auto it = heldIds.find(window); it != heldIds.end())
            it->second.erase(id);
    });
    return removed;
}

} // namespace platform
