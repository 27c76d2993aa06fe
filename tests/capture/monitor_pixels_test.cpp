/*
 * Checks the conversion of a capture rectangle from X coordinates to a monitor's pixels. Distances
 * from the monitor's corner are scaled by pixels per coordinate, and a pixel belongs to the result
 * when its centre lies strictly between the scaled edges. Nothing is clipped to the monitor, so
 * results may be negative or lie beyond it.
 */
#include "capture/monitor_pixels.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    // Left, top, right and bottom edges in X coordinates, then the width and height in pixels.
    MonitorPixels monitor;
    CaptureRect rect; // X coordinates
    CaptureRect expected; // pixels, made even
};

// The hole of the frame at its start place (100, 100, 600 x 400).
constexpr CaptureRect kHole{105, 105, 590, 390};

} // namespace

TEST(MonitorPixels, TheFramesHoleInTheMonitorsPixels)
{
    // The corner itself is added back unscaled: with the monitor at 1280 and scale 2, 1385 gives
    // 1280 + 2 * 105 = 1490.
    const Case cases[] = {
        {"scale 1: unchanged", {{0, 0, 1280, 720}, 1280, 720}, kHole, {105, 105, 590, 390}},
        {"scale 1, partly off the monitor: unchanged",
         {{0, 0, 1280, 720}, 1280, 720}, {-45, 600, 391, 291}, {-45, 600, 390, 290}},
        {"scale 2", {{0, 0, 1280, 720}, 2560, 1440}, kHole, {210, 210, 1180, 780}},
        // 105 * 1.5 = 157.5 and 695 * 1.5 = 1042.5: the centres of pixels
        // 157 and 1042 lie on the edges; 158 to 1041 remain.
        {"scale 1.5: pixels centred on an edge stay out",
         {{0, 0, 1280, 720}, 1920, 1080}, kHole, {158, 158, 884, 584}},
        {"scale 1.5, edges on pixel boundaries",
         {{0, 0, 1280, 720}, 1920, 1080}, {100, 200, 600, 400}, {150, 300, 900, 600}},
        // Mutter's nearest offer to 1.5 for 2560 x 1440: 2560 / 1712 (and
        // 1440 / 963) pixels a coordinate.
        {"a scale that does not divide the monitor's size",
         {{0, 0, 1712, 963}, 2560, 1440}, kHole, {157, 157, 882, 582}},
        {"monitor beside another: distances count from its corner",
         {{1280, 0, 2560, 720}, 2560, 1440}, {1385, 105, 590, 390}, {1490, 210, 1180, 780}},
        {"monitor below another, scale 1.5",
         {{0, 720, 1280, 1440}, 1920, 1080}, {105, 825, 590, 390}, {158, 878, 884, 584}},
        // 1005..1595 on a monitor ending at 1280: 1507.5 .. 2392.5.
        {"partly beyond the monitor's right edge",
         {{0, 0, 1280, 720}, 1920, 1080}, {1005, 105, 590, 390}, {1508, 158, 884, 584}},
        // -45..345: -67.5 .. 517.5.
        {"partly beyond its left and top edges",
         {{0, 0, 1280, 720}, 1920, 1080}, {-45, -45, 390, 390}, {-67, -67, 584, 584}},
        {"wholly beyond the monitor",
         {{0, 0, 1280, 720}, 2560, 1440}, {1400, 105, 100, 100}, {2800, 210, 200, 200}},
    };
    for (const Case& c : cases) {
        // Evening comes after scaling: at 1440 / 963 the hole spans 157.01 to 740.19 vertically,
        // which is 583 pixel rows, cut to 582.
        const CaptureRect got = withEvenSize(inMonitorPixels(c.rect, c.monitor));
        EXPECT_EQ(got.left, c.expected.left) << c.what;
        EXPECT_EQ(got.top, c.expected.top) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
    }
}
