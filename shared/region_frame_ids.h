// What the panel and the recording thread know of the capture region frame,
// which region/ makes: nobody keeps its handle, every party finds it by
// class and title (x11::FindWindowA) and stops or restarts its edge
// tracking by the timer's number; a recording captures the hole inside its
// band.
#pragma once

#include "platform/types/win_types.h"

// Window class and window title of the frame.
constexpr const char* regionFrameName = "selectrecwd";

// Edge tracking runs on timer 1 of the frame, every 10 ms. A recording stops
// it while it runs (the frame then neither follows nor resizes); Stop starts
// it again.
constexpr UINT_PTR frameTrackingTimer = 1;
constexpr UINT frameTrackingPeriod = 10;

// Width of the frame's visible band on every side; the hole is the window
// inset by this much.
constexpr int frameBandWidth = 5;
