// Qt's headers come first: Xlib's macros break them.
#include <QWidget>

#include "platform/framework/window_calls.h"

#include "platform/framework/control_messages.h"
#include "platform/framework/qt_x11.h"
#include "platform/framework/text_buffers.h"
#include "platform/framework/ui_thread.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_registry.h"
#include "platform/x11/window_commands.h"

#include <X11/Xlib.h>

namespace platform {

namespace {

QWidget* widgetOf(HWND window)
{
    WindowObject* object = windowFromHandle(window);
    return object ? object->widget() : nullptr;
}

// A window that Qt believes shown can still be unmapped when someone else
// unmapped it; map it again so that "show" means visible on the screen.
void ensureMapped(QWidget* widget)
{
    Display* display = qtDisplay();
    if (!display)
        return;
    XWindowAttributes attributes{};
    const Window id = static_cast<Window>(widget->winId());
    // The call returns 0 when it fails, and the attributes are then not relied on.
    if (XGetWindowAttributes(display, id, &attributes) && attributes.map_state == IsUnmapped) {
        XMapWindow(display, id);
        // Xlib buffers requests, so without the flush the window could stay unmapped until some
        // later call sends them.
        XFlush(display);
    }
}

// A text of the window into the caller's buffer; an empty text for a window
// that is not ours.
template <class Read>
int copyWindowText(HWND window, char* buffer, int size, Read read)
{
    int copied = 0;
    // The work has finished when runOnUiThread returns, so capturing the locals by reference is
    // sound. Without an application nothing runs: the result is 0 and the buffer is left
    // untouched.
    runOnUiThread([&] {
        if (WindowObject* object = windowFromHandle(window))
            copied = copyToBuffer(read(*object), buffer, size);
        else
            copied = copyToBuffer(QString(), buffer, size);
    });
    return copied;
}

} // namespace

bool applyShowWindow(HWND window, int showCommand)
{
    QWidget* widget = widgetOf(window);
    if (!widget)
        return false;
    // Read before the switch changes it: both the result and the mapping check below need the
    // earlier state.
    const bool wasVisible = widget->isVisible();
    switch (showCommand) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWNORMAL:
        widget->showNormal();
        break;
    case SW_RESTORE:
        // Only a minimized window goes back to its normal state; for others, show() leaves a
        // maximized window maximized, which showNormal() would not.
        if (widget->isMinimized())
            widget->showNormal();
        else
            widget->show();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        widget->showMinimized();
        break;
    default:
        widget->show();
        break;
    }
    // Showing a widget that Qt already counts as visible does not map it again, so only that case
    // needs the check with the X server.
    if (showCommand != SW_HIDE && wasVisible)
        ensureMapped(widget);
    return wasVisible;
}

void applySetForegroundWindow(HWND window)
{
    if (QWidget* widget = widgetOf(window)) {
        widget->raise();
        widget->activateWindow();
    }
}

BOOL ShowWindow(HWND window, int showCommand)
{
    // Kept apart from wasVisible, because FALSE for a window of ours that was hidden must not send
    // the command on to X11.
    bool ours = false;
    bool wasVisible = false;
    runOnUiThread([&] {
        ours = windowFromHandle(window) != nullptr;
        if (ours)
            wasVisible = applyShowWindow(window, showCommand);
    });
    if (ours)
        return wasVisible ? TRUE : FALSE;
    // Reached for a foreign handle, and also when there is no application to look the handle up
    // in; this runs on the calling thread.
    return x11::sendShowWindow(window, showCommand) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window)
{
    bool ours = false;
    runOnUiThread([&] {
        ours = windowFromHandle(window) != nullptr;
        if (ours)
            applySetForegroundWindow(window);
    });
    if (ours)
        return TRUE;
    return x11::sendSetForegroundWindow(window) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    BOOL done = FALSE;
    runOnUiThread([&] {
        QWidget* widget = widgetOf(window);
        if (!widget || !rect)
            return;
        // The frame includes the window manager's decoration. Right and bottom are exclusive, so
        // they are computed from the size: left 100 and width 300 give 400, where QRect::right()
        // would give 399.
        const QRect frame = widget->frameGeometry();
        *rect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
        done = TRUE;
    });
    return done;
}

int GetWindowTextA(HWND window, char* buffer, int size)
{
    return copyWindowText(window, buffer, size, [](WindowObject& object) { return object.widget()->windowTitle(); });
}

BOOL SetWindowTextA(HWND window, const char* text)
{
    BOOL done = FALSE;
    runOnUiThread([&] {
        if (QWidget* widget = widgetOf(window)) {
            // A null text clears the title.
            widget->setWindowTitle(QString::fromUtf8(text ? text : ""));
            done = TRUE;
        }
    });
    return done;
}

int GetClassNameA(HWND window, char* buffer, int size)
{
    return copyWindowText(window, buffer, size,
                          [](WindowObject& object) { return QString::fromUtf8(object.windowClassName()); });
}

LRESULT SendDlgItemMessageA(HWND window, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stays 0 when the window is not ours, which SetDlgItemTextA turns into FALSE.
    LRESULT result = 0;
    runOnUiThread([&] {
        if (WindowObject* object = windowFromHandle(window))
            result = sendControlMessage(object->dialogItem(id), message, wParam, lParam);
    });
    return result;
}

BOOL SetDlgItemTextA(HWND window, int id, const char* text)
{
    // The text travels as a bare pointer; it stays valid because the call returns only after the
    // control has handled the message.
    return SendDlgItemMessageA(window, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Checked on the calling thread, so a handle that is not ours fails at once instead of being
    // dropped silently later.
    if (!isWindowRegistered(window))
        return FALSE;
    // Captures by value, since the caller may have returned before the message is handled.
    // Whatever a pointer in wParam or lParam refers to must therefore live until then. TRUE means
    // queued, not handled.
    const bool queued = postToUiThread([=] {
        // Looked up again: the window may have gone in the meantime.
        if (WindowObject* object = windowFromHandle(window))
            object->windowProc(message, wParam, lParam);
    });
    return queued ? TRUE : FALSE;
}

int GetSystemMetrics(int index)
{
    constexpr int largeIconSize = 32;
    return index == SM_CXICON || index == SM_CYICON ? largeIconSize : 0;
}

} // namespace platform
