/*
 * Works per axis: 500 - 4 - 100 gives 396.
 */
#include "capture/cursor_position.h"

POINT cursorDrawPosition(POINT pointer, POINT hotSpot, POINT captureOrigin)
{
    return POINT{pointer.x - hotSpot.x - captureOrigin.x, pointer.y - hotSpot.y - captureOrigin.y};
}
