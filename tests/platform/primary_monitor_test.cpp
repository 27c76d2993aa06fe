// Which monitor a full-screen recording covers, from the monitors the
// server lists.
#include "platform/x11/primary_monitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using x11::MonitorArea;

struct Case {
    const char* what;
    std::vector<MonitorArea> monitors;
    MonitorArea expected;
};

// The two areas lie side by side: kRight starts at x 1920, where kLeft ends. kRight is 360 rows
// shorter, so the strip below its row 719 belongs to neither.
constexpr MonitorArea kLeft{0, 0, 1920, 1080, false};
constexpr MonitorArea kRight{1920, 0, 1280, 720, false};

MonitorArea primary(MonitorArea m)
{
    m.primary = true;
    return m;
}

} // namespace

TEST(PrimaryMonitor, ChoosesTheMonitorAFullScreenRecordingCovers)
{
    const Case cases[] = {
        {"one monitor", {primary(kLeft)}, primary(kLeft)},
        {"two, the first primary", {primary(kLeft), kRight}, primary(kLeft)},
        {"two, the second primary", {kLeft, primary(kRight)}, primary(kRight)},
        {"none marked: the one at the origin", {kRight, kLeft}, kLeft},
        {"primary not at 0,0, listed first",
         {primary(MonitorArea{-1280, 200, 1280, 1024, false}), kLeft},
         primary(MonitorArea{-1280, 200, 1280, 1024, false})},
        {"none marked and none at the origin: the first",
         {MonitorArea{100, 100, 800, 600, false}, MonitorArea{900, 100, 800, 600, false}},
         MonitorArea{100, 100, 800, 600, false}},
        {"no monitors known: the whole screen", {}, MonitorArea{0, 0, 3200, 1080, true}},
    };
    for (const Case& c : cases) {
        // The screen size is the box around kLeft and kRight: 1920 + 1280 = 3200 wide and 1080
        // high. The expected values use it just when the list is empty.
        const MonitorArea got = x11::primaryMonitorArea(c.monitors, 3200, 1080);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
    }
}

TEST(PrimaryMonitor, FindsTheMonitorThatHoldsAPoint)
{
    // The expected values point into this vector, so a match means the very element of the list
    // passed in, not an equal copy.
    const std::vector<MonitorArea> monitors{kLeft, kRight};
    const struct {
        int x, y;
        const MonitorArea* expected;
    } cases[] = {
        {0, 0, &monitors[0]},       {1919, 1079, &monitors[0]}, {1920, 0, &monitors[1]},
        {3199, 719, &monitors[1]},  {1920, 720, nullptr},       {3200, 0, nullptr},
        {-1, 0, nullptr},
    };
    // Edges are half open: 1919, 1079 is the last pixel of the first monitor, while x 1920 already
    // belongs to the second. 1920, 720 is within the screen's bounding box but just below the
    // second monitor, hence null.
    for (const auto& c : cases)
        EXPECT_EQ(x11::monitorHolding(monitors, c.x, c.y), c.expected) << c.x << ", " << c.y;
}
