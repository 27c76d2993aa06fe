// Window regions: the part of a window that exists on the screen. Outside
// its region a window neither shows nor takes mouse input; what lies beneath
// shows through and gets the clicks (the X Shape extension's bounding shape).
// Regions are in window coordinates, right and bottom exclusive.
#pragma once

#include "platform/types/win_types.h"

namespace platform {

struct RegionObject;
using HRGN = RegionObject*;

// CombineRgn mode: the parts that lie in exactly one of the two.
constexpr int RGN_XOR = 3;

// What CombineRgn made.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// A rectangular region; the caller owns it (DeleteObject).
HRGN CreateRectRgn(int left, int top, int right, int bottom);

// destination = first XOR second; destination may be one of the sources.
// Returns the kind of the result, or RGN_ERROR for a missing region or a
// mode other than RGN_XOR (the only one the system combines with).
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);

// Makes region the window's region and hands it over to the window: the
// caller must neither use nor delete it afterwards. Null gives the window
// back its whole rectangle. The window shows the change at once (redraw is
// accepted for the record; a shaped window is always redrawn). Returns 0
// when the window is not one of ours, and then still takes the region.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);

// Frees a region the caller owns.
BOOL DeleteObject(HRGN region);

} // namespace platform
