#include "platform/x11/primary_monitor.h"

namespace x11 {

namespace {

bool holdsOrigin(const MonitorArea& m)
{
    return m.x <= 0 && m.y <= 0 && m.x + m.width > 0 && m.y + m.height > 0;
}

} // namespace

MonitorArea primaryMonitorArea(std::span<const MonitorArea> monitors, int screenWidth,
                               int screenHeight)
{
    for (const MonitorArea& m : monitors)
        if (m.primary)
            return m;
    for (const MonitorArea& m : monitors)
        if (holdsOrigin(m))
            return m;
    // Monitors that leave the origin uncovered: the first one listed.
    if (!monitors.empty())
        return monitors.front();
    return MonitorArea{0, 0, screenWidth, screenHeight, true};
}

} // namespace x11
