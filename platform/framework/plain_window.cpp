// Qt's headers come first: Xlib's macros break them.
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/framework/plain_window.h"

#include "platform/framework/cursors.h"
#include "platform/framework/icon_resource.h"
#include "platform/framework/qt_x11.h"
#include "platform/framework/ui_thread.h"
#include "platform/framework/window_class.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_region_pieces.h"
#include "platform/framework/window_registry.h"

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>

namespace platform {

namespace {

QColor colourOf(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

Qt::WindowFlags windowFlagsOf(DWORD style, DWORD exStyle)
{
    const bool tool = exStyle & WS_EX_TOOLWINDOW;
    const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
    Qt::WindowFlags flags = tool ? Qt::Tool : Qt::Window;
    if (!captioned)
        flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (tool && !captioned && (style & WS_POPUP))
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

LPARAM pointParam(const QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    return MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()));
}

// A window of a registered class: hands the window's events to the class's
// procedure as messages.
class PlainWindow final : public QWidget, public WindowObject {
public:
    PlainWindow(const WNDCLASSA& windowClass, DWORD style, DWORD exStyle)
        : QWidget(nullptr, windowFlagsOf(style, exStyle)), class_(windowClass), className_(windowClass.lpszClassName),
          pieceClassName_(className_ + ".piece"), style_(static_cast<LONG>(style)), exStyle_(static_cast<LONG>(exStyle))
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
    }

    HWND handle() const { return handle_; }
    void setHandle(HWND handle) { handle_ = handle; }
    LONG& styleWord(int index) { return index == GWL_STYLE ? style_ : exStyle_; }

    // The native window goes at once, so that other connections no longer
    // find it, unless one of its own events is being handled: then it goes
    // with the object, once that event is done.
    void destroyNow()
    {
        hide();
        pieces_.reset();
        if (!inEvent_) {
            destroy();
            if (Display* display = qtDisplay())
                XSync(display, False);
        }
        deleteLater();
    }

    QWidget* widget() override { return this; }
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return class_.lpfnWndProc(handle_, message, wParam, lParam);
    }
    const char* windowClassName() const override { return className_.c_str(); }

    // A window placed by us alone shows its region as pieces (no compositor
    // ignores those); a managed one keeps the X Shape, as a window manager
    // would frame every piece of its own.
    void setWindowRegion(const QRegion* region) override
    {
        region_ = region ? *region : QRegion();
        if (!(windowFlags() & Qt::X11BypassWindowManagerHint)) {
            WindowObject::setWindowRegion(region);
            return;
        }
        if (!region) {
            pieces_.reset();
            return;
        }
        if (!pieces_) {
            const QColor fill = class_.hbrBackground ? colourOf(class_.hbrBackground->colour) : QColor();
            pieces_ = std::make_unique<RegionPieces>(*this, fill, pieceClassName_.c_str());
        }
        pieces_->setRegion(*region);
    }

    // The widget that holds the mouse for this window (window_region_pieces.h),
    // or the window itself.
    QWidget* grabber()
    {
        if (pieces_) {
            if (QWidget* holder = pieces_->pointerHolder(QCursor::pos()))
                return holder;
        }
        return this;
    }

    // The capture has ended: the mouse is let go, unless another window of
    // ours has taken it over already.
    void endHold(bool letGo)
    {
        QWidget* holder = QWidget::mouseGrabber();
        if (letGo && holder && (holder == this || (pieces_ && pieces_->owns(holder))))
            holder->releaseMouse();
        if (pieces_)
            pieces_->pointerReleased();
    }
    HCURSOR classCursor() const { return class_.hCursor; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (class_.hbrBackground)
            QPainter(this).fillRect(rect(), colourOf(class_.hbrBackground->colour));
    }

    void enterEvent(QEnterEvent*) override { setCursorFor(WM_MOUSEMOVE); }
    void mouseMoveEvent(QMouseEvent*) override { setCursorFor(WM_MOUSEMOVE); }
    void mousePressEvent(QMouseEvent* event) override { buttonDown(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { buttonDown(event); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The X server hands a release to the window that saw the press;
        // only one over the window's region is this window's, unless the
        // window holds the capture.
        const QPoint at = event->position().toPoint();
        const bool overWindow = region_.isEmpty() ? rect().contains(at) : region_.contains(at);
        if (event->button() == Qt::LeftButton && (overWindow || GetCapture() == handle_))
            deliver(WM_LBUTTONUP, 0, pointParam(event));
    }

private:
    // A message from one of the window's own events.
    void deliver(UINT message, WPARAM wParam, LPARAM lParam)
    {
        const bool outer = !inEvent_;
        inEvent_ = true;
        windowProc(message, wParam, lParam);
        if (outer)
            inEvent_ = false;
    }

    void setCursorFor(UINT mouseMessage)
    {
        setCursorWindow(handle_);
        deliver(WM_SETCURSOR, handle_, MAKELPARAM(HTCLIENT, static_cast<WORD>(mouseMessage)));
    }

    void buttonDown(QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return;
        setCursorFor(WM_LBUTTONDOWN);
        deliver(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(event));
    }

    WNDCLASSA class_;
    std::string className_;
    std::string pieceClassName_;
    QRegion region_;
    std::unique_ptr<RegionPieces> pieces_;
    LONG style_;
    LONG exStyle_;
    HWND handle_ = 0;
    bool inEvent_ = false;
};

// User-interface thread only.
std::map<HWND, PlainWindow*> plainWindows;
HWND captureHolder = 0;

PlainWindow* plainWindow(HWND handle)
{
    const auto it = plainWindows.find(handle);
    return it == plainWindows.end() ? nullptr : it->second;
}

void sendSize(WindowObject& window, const QSize& size)
{
    window.windowProc(WM_SIZE, SIZE_RESTORED,
                      MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
}

// Takes the capture from its holder, if any, and tells it who has it now.
void dropCapture(HWND newHolder)
{
    const HWND holder = captureHolder;
    if (!holder)
        return;
    captureHolder = 0;
    PlainWindow* plain = plainWindow(holder);
    if (!plain)
        return;
    plain->endHold(!newHolder);
    plain->windowProc(WM_CAPTURECHANGED, 0, static_cast<LPARAM>(newHolder));
}

} // namespace

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height)
{
    WNDCLASSA windowClass{};
    if (!GetClassInfoA(className, &windowClass))
        return 0;
    HWND handle = 0;
    runOnUiThread([&] {
        auto* window = new PlainWindow(windowClass, style, exStyle);
        window->setWindowTitle(QString::fromUtf8(windowName ? windowName : ""));
        window->setGeometry(x, y, width, height);
        handle = registerWindow(*window);
        window->setHandle(handle);
        plainWindows[handle] = window;
        sendSize(*window, window->size());
        if (style & WS_VISIBLE)
            window->show();
        // Other connections (FindWindowA) see the window from now on.
        if (Display* display = qtDisplay())
            XSync(display, False);
    });
    return handle;
}

BOOL DestroyWindow(HWND window)
{
    BOOL destroyed = FALSE;
    runOnUiThread([&] {
        PlainWindow* plain = plainWindow(window);
        if (!plain)
            return;
        if (captureHolder == window)
            dropCapture(0);
        plainWindows.erase(window);
        unregisterWindow(window);
        plain->destroyNow();
        destroyed = TRUE;
    });
    return destroyed;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        break;
    case WM_SETCURSOR:
        runOnUiThread([&] {
            if (PlainWindow* plain = plainWindow(window))
                SetCursor(plain->classCursor());
        });
        break;
    }
    return 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    BOOL done = FALSE;
    runOnUiThread([&] {
        WindowObject* object = windowFromHandle(window);
        if (!object)
            return;
        QWidget* widget = object->widget();
        const QRect before = widget->geometry();
        QRect after = before;
        if (!(flags & SWP_NOMOVE))
            after.moveTo(x, y);
        if (!(flags & SWP_NOSIZE))
            after.setSize(QSize(width, height));
        widget->setGeometry(after);
        if (!(flags & SWP_NOZORDER))
            widget->raise();
        if (after.size() != before.size())
            sendSize(*object, after.size());
        done = TRUE;
    });
    return done;
}

LONG GetWindowLongA(HWND window, int index)
{
    LONG value = 0;
    runOnUiThread([&] {
        if (PlainWindow* plain = plainWindow(window); plain && (index == GWL_STYLE || index == GWL_EXSTYLE))
            value = plain->styleWord(index);
    });
    return value;
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    LONG previous = 0;
    runOnUiThread([&] {
        if (PlainWindow* plain = plainWindow(window); plain && (index == GWL_STYLE || index == GWL_EXSTYLE)) {
            previous = plain->styleWord(index);
            plain->styleWord(index) = value;
        }
    });
    return previous;
}

HWND SetCapture(HWND window)
{
    HWND previous = 0;
    runOnUiThread([&] {
        PlainWindow* plain = plainWindow(window);
        if (!plain)
            return;
        previous = captureHolder;
        if (previous == window)
            return;
        // Qt hands a grab over from one widget to the next by itself.
        plain->grabber()->grabMouse();
        dropCapture(window);
        captureHolder = window;
    });
    return previous;
}

BOOL ReleaseCapture()
{
    runOnUiThread([] { dropCapture(0); });
    return TRUE;
}

HWND GetCapture()
{
    HWND holder = 0;
    runOnUiThread([&] { holder = captureHolder; });
    return holder;
}

BOOL UpdateWindow(HWND window)
{
    BOOL done = FALSE;
    runOnUiThread([&] {
        if (WindowObject* object = windowFromHandle(window)) {
            if (object->widget()->isVisible())
                object->widget()->repaint();
            done = TRUE;
        }
    });
    return done;
}

} // namespace platform
