// The monitor a recording covers, as X windows see it and as its pictures
// come. On a scaled monitor of a Wayland desktop the compositor's pictures
// have more pixels than XWayland has coordinates for the monitor (1.5 or 2
// per coordinate), while the capture region frame, an X window, is placed
// in X coordinates; elsewhere both are the same.
#pragma once

#include "capture/capture_rect.h"

struct MonitorPixels {
    RECT desktop; // the monitor in X coordinates
    LONG width;   // the size of its pictures in pixels
    LONG height;
};

// rect, in X coordinates, in the monitor's pixels counted from the
// monitor's top-left corner on the desktop: its distances from that corner
// are scaled by the pictures' size over the monitor's size in X
// coordinates, on each axis, and the rectangle takes the pixels whose
// centres lie inside it. The compositor fills each pixel of a scaled
// monitor from the X pixel under its centre (at 1.5, X columns 105 to 694
// fill pixels 157 to 1041); a pixel whose centre lies exactly on an edge
// (157 there) it fills from either side, depending on where it put each
// window, so such a pixel is left out: the region frame's band must not
// show. Parts beyond the monitor are scaled alike.
CaptureRect inMonitorPixels(const CaptureRect& rect, const MonitorPixels& monitor);
