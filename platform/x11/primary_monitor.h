// Which monitor "the whole screen" means on a desktop with several monitors:
// the one marked primary; when none is marked, the one that holds the
// screen's origin (where desktops put the first monitor); when no monitor is
// known (no RandR), the whole X screen.
#pragma once

#include <span>

namespace x11 {

struct MonitorArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// monitors as the server lists them; the screen's size for the fallback.
MonitorArea primaryMonitorArea(std::span<const MonitorArea> monitors, int screenWidth,
                               int screenHeight);

// The first of the monitors that holds the point (x, y); null when none does.
const MonitorArea* monitorHolding(std::span<const MonitorArea> monitors, int x, int y);

} // namespace x11
