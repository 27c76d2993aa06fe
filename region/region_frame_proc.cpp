#include "region/region_frame.h"

#include "platform/framework/cursors.h"
#include "platform/framework/plain_window.h"
#include "platform/framework/window_messages.h"
#include "region/frame_cursor.h"

using namespace platform;

LRESULT regionFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        applyFrameShape(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(frameCursor(hoverEdge)));
        return TRUE;
    case WM_TIMER:
        trackFrameEdges(window);
        return 0;
    case WM_LBUTTONDOWN:
        // The pointer is held for the drag, so that its release ends the
        // drag wherever it happens; the ticks may lag behind a fast pointer
        // or the drag limit may hold the edge back, leaving it off the band.
        if (hoverEdge != EdgeNone) {
            dragEdge = hoverEdge;
            SetCapture(window);
        }
        return 0;
    case WM_LBUTTONUP:
        dragEdge = EdgeNone;
        ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        // The hold ended some other way (the frame closing): so does the drag.
        dragEdge = EdgeNone;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
