// The capture region frame: a hollow green rectangle, always on top, whose
// inside is what a recording captures when full-screen recording is off.
// Its 5-pixel band belongs to the frame; through the hole the windows
// beneath show and take the mouse. The user drags any of the four edges;
// the frame cannot be moved as a whole. Nobody keeps its handle: every
// party finds it by class and title (x11::FindWindowA). The frame, its
// timer and the edge state belong to the user-interface thread.
#pragma once

#include "platform/types/win_types.h"
#include "region/frame_edges.h"
#include "shared/region_frame_ids.h"

// Where a new frame is put, every time: no geometry is remembered.
constexpr int frameStartLeft = 100;
constexpr int frameStartTop = 100;
constexpr int frameStartWidth = 600;
constexpr int frameStartHeight = 400;

// The edge the cursor was on at the last tick, and the edge being dragged.
// A drag holds the pointer (SetCapture) from the press on an edge until the
// button's release, wherever that happens, or until the frame closes; the
// hover edge outlives a frame.
extern FrameEdge hoverEdge;
extern FrameEdge dragEdge;

// Registers the frame's window class at the first call and shows a new
// frame at (100, 100), 600 x 400, tracking its edges. false, after a message
// box, when the class cannot be registered; a window that cannot be made is
// not reported (a recording then covers the whole screen).
bool createRegionFrame();

// The frame's window procedure.
LRESULT regionFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shapes the frame to its band: the window rectangle minus its inside inset
// by 5 pixels.
void applyFrameShape(HWND frame);

// One tick: notes the edge under the cursor and moves the dragged edge to
// the cursor.
void trackFrameEdges(HWND frame);
