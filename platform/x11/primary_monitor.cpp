/*
 * Chooses one monitor from a list by trying weaker and weaker criteria, ending with a rectangle
 * built from the screen size when the list is empty.
 */
#include "platform/x11/primary_monitor.h"

namespace x11 {

MonitorArea primaryMonitorArea(std::span<const MonitorArea> monitors, int screenWidth,
                               int screenHeight)
{
    for (const MonitorArea& m : monitors)
        if (m.primary)
            return m;
    if (const MonitorArea* atOrigin = monitorHolding(monitors, 0, 0))
        return *atOrigin;
    // Monitors that leave the origin uncovered: the first one listed.
    if (!monitors.empty())
        return monitors.front();
    return MonitorArea{0, 0, screenWidth, screenHeight, true};
}

const MonitorArea* monitorHolding(std::span<const MonitorArea> monitors, int x, int y)
{
    // Right and bottom are exclusive: with x 0 and width 1920, 1919 is inside and 1920 is not.
    for (const MonitorArea& m : monitors)
        if (m.x <= x && m.y <= y && x < m.x + m.width && y < m.y + m.height)
            return &m;
    return nullptr;
}

} // namespace x11
