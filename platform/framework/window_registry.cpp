// Qt's headers come first: Xlib's macros break them.
#include <QCoreApplication>
#include <QWidget>

#include "platform/framework/window_registry.h"

#include "platform/framework/qt_x11.h"
#include "platform/framework/timers.h"
#include "platform/x11/window_identity.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex registryMutex;
std::map<HWND, WindowObject*> windows;

} // namespace

QWidget* WindowObject::dialogItem(int)
{
    return nullptr;
}

HWND registerWindow(WindowObject& window)
{
    const HWND handle = static_cast<HWND>(window.widget()->winId());
    if (Display* display = qtDisplay()) {
        const QByteArray instance = QCoreApplication::applicationName().toUtf8();
        x11::setWindowClass(display, handle, instance.constData(), window.windowClassName());
        // The window exists on the server before anyone else is told of it:
        // other connections (and other processes) may name it at once.
        XSync(display, False);
    }
    std::lock_guard lock(registryMutex);
    windows[handle] = &window;
    return handle;
}

void unregisterWindow(HWND handle)
{
    killWindowTimers(handle);
    std::lock_guard lock(registryMutex);
    windows.erase(handle);
}

WindowObject* windowFromHandle(HWND handle)
{
    std::lock_guard lock(registryMutex);
    const auto it = windows.find(handle);
    return it == windows.end() ? nullptr : it->second;
}

bool isWindowRegistered(HWND handle)
{
    return windowFromHandle(handle) != nullptr;
}

} // namespace platform
