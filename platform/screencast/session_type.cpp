/*
 * Decides from two strings whether the session is a Wayland one, with the test kept apart from the
 * reading of the environment.
 */
#include "platform/screencast/session_type.h"

#include <cstdlib>
#include <cstring>

namespace screencast {

bool isWaylandSession(const char* waylandDisplay, const char* sessionType)
{
    return (waylandDisplay && *waylandDisplay) ||
           (sessionType && std::strcmp(sessionType, "wayland") == 0);
}

bool runningOnWayland()
{
    return isWaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

} // namespace screencast
