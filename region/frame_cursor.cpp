/*
 * Picks a cursor identifier per frame edge; EdgeNone, like a value outside the enumeration, ends
 * at the arrow.
 */
#include "region/frame_cursor.h"

#include "platform/framework/cursors.h"

UINT frameCursor(FrameEdge edge)
{
    switch (edge) {
    case EdgeLeft:
    case EdgeRight:
        return platform::IDC_SIZEWE;
    case EdgeTop:
    case EdgeBottom:
        return platform::IDC_SIZENS;
    case EdgeNone:
        break;
    }
    return platform::IDC_ARROW;
}
