// Qt's headers come first: Xlib's macros break them.
#include <QSystemTrayIcon>
#include <QWidget>

#include "platform/framework/notify_icon.h"

#include "platform/framework/ui_thread.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_registry.h"

#include <cstring>

namespace platform {

namespace {

// The mouse message a press on the icon stands for; 0 for none.
UINT mouseMessageOf(QSystemTrayIcon::ActivationReason reason)
{
    // A reason outside these cases gives 0, which the caller takes as nothing to post.
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONDOWN;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    default:
        return 0;
    }
}

// One icon, a child of its window's widget, so that it goes with the window.
class NotifyIcon : public QSystemTrayIcon {
public:
    // The owner widget is the Qt parent and deletes the icon with itself. The press is posted, not
    // sent, so the window's handler runs outside this signal and may delete the icon.
    NotifyIcon(QWidget* owner, HWND window, UINT id) : QSystemTrayIcon(owner), window_(window), id_(id)
    {
        connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
            const UINT mouse = mouseMessageOf(reason);
            // Until a record with NIF_MESSAGE has set a callback message, presses are dropped.
            if (callbackMessage_ && mouse)
                PostMessageA(window_, callbackMessage_, id_, static_cast<LPARAM>(mouse));
        });
    }

    UINT id() const { return id_; }

    // Fields without their flag keep their earlier values: a record with NIF_TIP alone changes the
    // tip and leaves picture and callback as they were.
    void apply(const NOTIFYICONDATAA& data)
    {
        if (data.uFlags & NIF_MESSAGE)
            callbackMessage_ = data.uCallbackMessage;
        if (data.uFlags & NIF_ICON)
            setIcon(iconImage(data.hIcon));
        // The length is bounded by the array, so a tip that fills all 128 bytes without a
        // terminator is not read past its end.
        if (data.uFlags & NIF_TIP)
            setToolTip(QString::fromUtf8(data.szTip, static_cast<qsizetype>(strnlen(data.szTip, sizeof data.szTip))));
    }

private:
    HWND window_;
    UINT id_;
    UINT callbackMessage_ = 0;
};

// Searches one window's direct children, so different windows can use the same id.
NotifyIcon* findIcon(QWidget* owner, UINT id)
{
    // NotifyIcon has no meta-object of its own (no Q_OBJECT), so qobject_cast
    // cannot tell it from another QSystemTrayIcon: the C++ type says.
    for (QSystemTrayIcon* child : owner->findChildren<QSystemTrayIcon*>(Qt::FindDirectChildrenOnly))
        if (auto* icon = dynamic_cast<NotifyIcon*>(child); icon && icon->id() == id)
            return icon;
    return nullptr;
}

BOOL notifyIcon(DWORD action, const NOTIFYICONDATAA& data)
{
    WindowObject* window = windowFromHandle(data.hWnd);
    QWidget* owner = window ? window->widget() : nullptr;
    if (!owner)
        return FALSE;
    NotifyIcon* icon = findIcon(owner, data.uID);
    switch (action) {
    case NIM_ADD:
        if (icon)
            return FALSE;
        icon = new NotifyIcon(owner, data.hWnd, data.uID);
        // Applied before show, so the icon has its picture and tip when it first appears.
        icon->apply(data);
        icon->show();
        // On FALSE here the icon still exists: a second NIM_ADD fails as a duplicate, while
        // NIM_MODIFY and NIM_DELETE find it.
        return QSystemTrayIcon::isSystemTrayAvailable() ? TRUE : FALSE;
    case NIM_MODIFY:
        if (!icon)
            return FALSE;
        icon->apply(data);
        return TRUE;
    case NIM_DELETE:
        if (!icon)
            return FALSE;
        icon->hide();
        // Deleting also takes the icon out of the owner's children, so the id can be added again.
        delete icon;
        return TRUE;
    }
    return FALSE;
}

} // namespace

BOOL Shell_NotifyIconA(DWORD action, NOTIFYICONDATAA* data)
{
    if (!data || data->cbSize != sizeof(NOTIFYICONDATAA))
        return FALSE;
    BOOL result = FALSE;
    // Capturing by reference works because runOnUiThread returns only after the work is done.
    runOnUiThread([&] { result = notifyIcon(action, *data); });
    return result;
}

} // namespace platform
