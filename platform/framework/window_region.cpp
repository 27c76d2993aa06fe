/*
 * Holds each region as a heap object around a QRegion and applies it to a window as its widget's
 * mask. Only SetWindowRgn goes through the user-interface thread, since the window lookup and the
 * widget belong there.
 */
#include "platform/framework/window_region.h"

#include "platform/framework/ui_thread.h"
#include "platform/framework/window_registry.h"

#include <QRegion>
#include <QWidget>

namespace platform {

struct RegionObject {
    QRegion area;
};

void WindowObject::setWindowRegion(const QRegion* region)
{
    if (region)
        widget()->setMask(*region);
    else
        widget()->clearMask();
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // QRegion takes a size, not edges: left 10 and right 30 give width 20.
    return new RegionObject{QRegion(left, top, right - left, bottom - top)};
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    if (!destination || !first || !second || mode != RGN_XOR)
        return RGN_ERROR;
    destination->area = first->area ^ second->area;
    if (destination->area.isEmpty())
        return NULLREGION;
    return destination->area.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int SetWindowRgn(HWND window, HRGN region, BOOL)
{
    int done = 0;
    runOnUiThread([&] {
        WindowObject* object = windowFromHandle(window);
        if (!object)
            return;
        object->setWindowRegion(region ? &region->area : nullptr);
        done = 1;
    });
    // The lambda uses region and done by reference, so it must have finished before this point.
    delete region;
    return done;
}

BOOL DeleteObject(HRGN region)
{
    if (!region)
        return FALSE;
    delete region;
    return TRUE;
}

} // namespace platform
