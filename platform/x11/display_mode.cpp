/*
 * Answers questions about the screen by asking the X server afresh each time: EnumDisplaySettingsA
 * and monitorRectAt open a connection of their own, copy out what they need and close it before
 * returning. Both take the monitors from activeMonitors, where an empty list is a normal answer
 * that the caller has to cover with the size of the whole screen.
 */
#include "platform/x11/display_mode.h"

#include "platform/x11/primary_monitor.h"

#include <X11/extensions/Xrandr.h>

#include <vector>

namespace x11 {

int bitsPerPixelOfDepth(Display* display, int depth)
{
    int count = 0;
    int bits = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

namespace {

// The active monitors as RandR lists them; none when the server has no
// RandR 1.5.
std::vector<MonitorArea> activeMonitors(Display* display, Window root)
{
    std::vector<MonitorArea> monitors;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // XRRGetMonitors needs RandR 1.5, so a server with 1.4 gets the empty list here.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 5))
        return monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; i < count; ++i)
        monitors.push_back(MonitorArea{info[i].x, info[i].y, info[i].width, info[i].height,
                                       info[i].primary != 0});
    if (info)
        XRRFreeMonitors(info);
    return monitors;
}

} // namespace

BOOL EnumDisplaySettingsA(const char* device, DWORD modeNum, DEVMODEA* mode)
{
    // Nothing is written to mode until the display has opened, so a FALSE leaves the caller's
    // record as it was.
    if (device || modeNum != ENUM_CURRENT_SETTINGS || !mode || mode->dmSize != sizeof(DEVMODEA))
        return FALSE;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return FALSE;
    int screen = DefaultScreen(display);
    mode->dmBitsPerPel = static_cast<DWORD>(bitsPerPixelOfDepth(display, DefaultDepth(display, screen)));
    const std::vector<MonitorArea> monitors = activeMonitors(display, RootWindow(display, screen));
    const MonitorArea primary = primaryMonitorArea(monitors, DisplayWidth(display, screen),
                                                   DisplayHeight(display, screen));
    mode->dmPelsWidth = static_cast<DWORD>(primary.width);
    mode->dmPelsHeight = static_cast<DWORD>(primary.height);
    mode->dmPosition = POINT{primary.x, primary.y};
    XCloseDisplay(display);
    return TRUE;
}

// rect is written only on success. Its right and bottom lie one past the last pixel: a monitor
// 1280 wide at x 1920 gives left 1920 and right 3200.
BOOL monitorRectAt(POINT point, RECT* rect)
{
    if (!rect)
        return FALSE;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return FALSE;
    const int screen = DefaultScreen(display);
    std::vector<MonitorArea> monitors = activeMonitors(display, RootWindow(display, screen));
    if (monitors.empty())
        monitors.push_back(MonitorArea{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    // The sizes are already copied into monitors, so the connection can go before the search and
    // neither return below has to close it.
    XCloseDisplay(display);
    const MonitorArea* m = monitorHolding(monitors, point.x, point.y);
    if (!m)
        return FALSE;
    *rect = RECT{m->x, m->y, m->x + m->width, m->y + m->height};
    return TRUE;
}

} // namespace x11
