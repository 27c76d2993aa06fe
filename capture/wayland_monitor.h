// On a Wayland session the screen module records the monitor that the user
// grants through the desktop's screen-sharing dialog; the grant comes first,
// at the start of every recording (later ones of the same run need no
// dialog), and gives the full-screen rectangle.
#pragma once

#include "platform/types/win_types.h"

// Granted; Refused by the user; Stopped: Stop was given (or the program is
// ending) while the desktop had not answered yet; Failed: the desktop's
// portal or PipeWire did not share the monitor (failed, did not answer in
// time, or is not there); NoScreenModule: the screen module cannot be
// loaded or cannot record a Wayland desktop.
enum class MonitorGrant { Granted, Refused, Stopped, Failed, NoScreenModule };

// Asks the screen module for the monitor, with the cursor drawn in by the
// compositor or left out; a Stop given meanwhile (stopRequested) ends the
// wait. On Granted, monitor is its top-left corner on the desktop with the
// size of its pictures in pixels (more than its size in X coordinates on a
// scaled monitor).
MonitorGrant grantWaylandMonitor(bool withCursor, RECT& monitor);

// Whether the desktop has stopped sharing the granted monitor (the user
// ended the share from the desktop, or the compositor dropped the monitor)
// while it is recorded. False on an X session and before a grant.
bool waylandShareEnded();
