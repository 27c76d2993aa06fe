// Qt's headers come first: Xlib's macros break them.
#include <QWidget>

#include "platform/desktop/hotkey_messages.h"

#include "platform/framework/ui_thread.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_registry.h"
#include "platform/portal/global_shortcuts.h"
#include "platform/screencast/session_type.h"
#include "platform/x11/global_hotkeys.h"

#include <map>
#include <mutex>
#include <set>

namespace platform {

namespace {

// The hotkey ids each window holds, so that they are given back when the
// window goes. User-interface thread only.
std::map<HWND, std::set<int>> heldIds;

// On a Wayland session the desktop's GlobalShortcuts portal, where it
// offers one, sees keys whichever window has the focus; X grabs through
// XWayland see them only while an X window has it.
bool throughPortal()
{
    static const bool portal = screencast::runningOnWayland() && portal::globalShortcutsOffered();
    return portal;
}

// Presses arrive on the hotkey or portal thread; posting hands them to the
// user-interface thread without waiting there.
void deliverPresses()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        auto post = [](HWND window, int id) {
            PostMessageA(window, WM_HOTKEY, static_cast<WPARAM>(id), 0);
        };
        if (throughPortal())
            portal::setShortcutHandler(post);
        else
            x11::setHotKeyHandler(post);
    });
}

// The changes made while one event is handled (a list change unregisters a
// hotkey and registers it afresh) reach the desktop in one bind once the
// event is done, since each bind may show the user a dialog.
void bindAfterThisEvent()
{
    static bool queued = false;
    if (queued)
        return;
    queued = postToUiThread([] {
        queued = false;
        portal::bindShortcuts();
    });
    if (!queued)
        portal::bindShortcuts();
}

BOOL registerKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    if (!throughPortal())
        return x11::RegisterHotKey(window, id, modifiers, virtualKey);
    const BOOL registered = portal::RegisterHotKey(window, id, modifiers, virtualKey);
    if (registered)
        bindAfterThisEvent();
    return registered;
}

BOOL unregisterKey(HWND window, int id)
{
    if (!throughPortal())
        return x11::UnregisterHotKey(window, id);
    const BOOL removed = portal::UnregisterHotKey(window, id);
    if (removed)
        bindAfterThisEvent();
    return removed;
}

// A window's hotkeys end with the window, as its timers do.
void releaseWithWindow(HWND window, QWidget* widget)
{
    QObject::connect(widget, &QObject::destroyed, [window] {
        const auto it = heldIds.find(window);
        if (it == heldIds.end())
            return;
        for (int id : it->second)
            unregisterKey(window, id);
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
        registered = registerKey(window, id, modifiers, virtualKey);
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
        removed = unregisterKey(window, id);
        if (const auto it = heldIds.find(window); it != heldIds.end())
            it->second.erase(id);
    });
    return removed;
}

bool hotKeysNeedFocus()
{
    return screencast::runningOnWayland() && !throughPortal();
}

} // namespace platform
