#include "capture/monitor_pixels.h"

#include <algorithm>
#include <cstdint>

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) // b > 0
{
    const std::int64_t q = a / b; // towards zero
    return q * b > a ? q - 1 : q;
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) // b > 0
{
    return -floorDiv(-a, b);
}

// start and length (X coordinates) of one axis in pixels from origin. With
// s = pixels / coordinates, a start at distance d goes to the first pixel
// whose centre lies beyond d * s, floor(d * s + 1/2), and an end to the
// first whose centre lies at or beyond it, ceil(d * s - 1/2).
void scaleSpan(LONG& start, LONG& length, LONG origin, LONG pixels, LONG coordinates)
{
    const std::int64_t half = coordinates;
    const std::int64_t unit = 2 * std::int64_t{coordinates};
    const std::int64_t from = 2 * (std::int64_t{start} - origin) * pixels;
    const std::int64_t to = 2 * (std::int64_t{start} - origin + length) * pixels;
    const std::int64_t first = floorDiv(from + half, unit);
    const std::int64_t end = ceilDiv(to - half, unit);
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
