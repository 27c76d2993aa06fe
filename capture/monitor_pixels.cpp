#include "capture/monitor_pixels.h"

#include <algorithm>
#include <cstdint>

namespace {

// The first pixel whose centre lies at or beyond distance (X coordinates
// from the monitor's corner): ceil(distance * pixels / coordinates - 1/2).
std::int64_t firstPixelFrom(std::int64_t distance, LONG pixels, LONG coordinates)
{
    const std::int64_t numerator = 2 * distance * pixels - coordinates;
    const std::int64_t denominator = 2 * std::int64_t{coordinates};
    const std::int64_t quotient = numerator / denominator; // towards zero
    return quotient * denominator < numerator ? quotient + 1 : quotient;
}

// start and length (X coordinates) of one axis in pixels from origin.
void scaleSpan(LONG& start, LONG& length, LONG origin, LONG pixels, LONG coordinates)
{
    const std::int64_t first = firstPixelFrom(start - origin, pixels, coordinates);
    const std::int64_t end = firstPixelFrom(std::int64_t{start} - origin + length, pixels, coordinates);
    start = static_cast<LONG>(origin + first);
    length = static_cast<LONG>(std::max<std::int64_t>(end - first, 0));
}

} // namespace

CaptureRect inMonitorPixels(const CaptureRect& rect, const MonitorPixels& monitor)
{
    const LONG columns = monitor.desktop.right - monitor.desktop.left;
    const LONG rows = monitor.desktop.bottom - monitor.desktop.top;
    if (columns <= 0 || rows <= 0)
        return rect;
    CaptureRect scaled = rect;
    scaleSpan(scaled.left, scaled.width, monitor.desktop.left, monitor.width, columns);
    scaleSpan(scaled.top, scaled.height, monitor.desktop.top, monitor.height, rows);
    return scaled;
}
