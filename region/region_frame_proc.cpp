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
        if (hoverEdge != EdgeNone)
            dragEdge = hoverEdge;
        return 0;
    case WM_LBUTTONUP:
        dragEdge = EdgeNone;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
