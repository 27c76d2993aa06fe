// Which sessions take the Wayland path.
#include "platform/screencast/session_type.h"

#include <gtest/gtest.h>

TEST(SessionType, WaylandByItsDisplayOrTheSessionType)
{
    struct Case {
        const char* waylandDisplay;
        const char* sessionType;
        bool wayland;
    };
    // A non-empty display name decides alone, even against "x11". An empty one counts as unset, so
    // the session type decides: "wayland" gives true, "tty" false.
    const Case cases[] = {
        {"wayland-0", nullptr, true},  {"wayland-0", "x11", true}, {nullptr, "wayland", true},
        {"", "wayland", true},         {nullptr, "x11", false},    {"", "tty", false},
        {nullptr, nullptr, false},
    };
    // Nulls are printed as "(unset)", since streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(screencast::isWaylandSession(c.waylandDisplay, c.sessionType), c.wayland)
            << (c.waylandDisplay ? c.waylandDisplay : "(unset)") << " / "
            << (c.sessionType ? c.sessionType : "(unset)");
}
