// Whether the desktop session is a Wayland one, where X11 programs run
// through XWayland and see only the windows of other X11 programs.
#pragma once

namespace screencast {

// From the session's variables: WAYLAND_DISPLAY set (not empty), or
// XDG_SESSION_TYPE "wayland". Either may be null.
bool isWaylandSession(const char* waylandDisplay, const char* sessionType);

// The same for this process's environment.
bool runningOnWayland();

} // namespace screencast
