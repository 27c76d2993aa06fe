/*
 * Keeps one current cursor and one target window for the whole process. setCursorWindow only
 * records the window; the next SetCursor call gives that window's widget its shape, so the window
 * must be set first.
 */
#include "platform/framework/cursors.h"

#include "platform/framework/icon_resource.h"
#include "platform/framework/window_registry.h"

#include <QCursor>
#include <QWidget>

namespace platform {

namespace {

const IconResource arrowCursor{QIcon(), Qt::ArrowCursor};
const IconResource sizeNorthSouthCursor{QIcon(), Qt::SizeVerCursor};
const IconResource sizeWestEastCursor{QIcon(), Qt::SizeHorCursor};

// User-interface thread only.
HWND cursorWindow = 0;
HCURSOR currentCursor = nullptr;

QCursor cursorOf(HCURSOR cursor)
{
    if (!cursor)
        return QCursor(Qt::BlankCursor);
    // Qt::BitmapCursor marks a cursor drawn from its icon image; other shapes need no image.
    // Without an explicit hot spot, Qt uses the pixmap's centre.
    if (cursor->cursorShape != Qt::BitmapCursor)
        return QCursor(cursor->cursorShape);
    constexpr int cursorSize = 32;
    return QCursor(cursor->image.pixmap(cursorSize));
}

} // namespace

HCURSOR LoadCursorA(UINT id)
{
    switch (id) {
    case IDC_ARROW:
        return &arrowCursor;
    case IDC_SIZENS:
        return &sizeNorthSouthCursor;
    case IDC_SIZEWE:
        return &sizeWestEastCursor;
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = currentCursor;
    currentCursor = cursor;
    // With no window found the cursor is still remembered, and the next call returns it as the
    // previous one.
    if (WindowObject* window = windowFromHandle(cursorWindow))
        window->widget()->setCursor(cursorOf(cursor));
    return previous;
}

void setCursorWindow(HWND window)
{
    cursorWindow = window;
}

} // namespace platform
