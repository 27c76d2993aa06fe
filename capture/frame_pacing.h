// When frames are due. Time since the loop started is cut into periods of
// three frames (3000 / rate ms), each into intervals of 1000 / rate ms; frame
// 3k + i is due at offset i * interval of period k. At rates that do not
// divide 1000 evenly (15, 30) three intervals fall short of the period, and
// the extra boundary at 3 * interval carries number 3k + 3, the same number
// as the next period's first boundary.
#pragma once

#include <cstdint>

struct FramePacing {
    std::int32_t frameInterval; // ms
    std::int32_t framePeriod;   // ms, three frames
};

// framesPerSecond is taken between 1 and 1000; a value outside is brought to
// the nearer end, so that neither length is 0.
FramePacing framePacingFor(std::int32_t framesPerSecond);

struct FrameDue {
    std::int32_t frameNumber; // the first boundary at or after now
    std::uint32_t sleepMs;    // how long until it; 0 when now is on it
};

// The frame that an iteration beginning elapsedMs after the loop's start
// takes, and how long it sleeps first.
FrameDue nextFrameDue(std::uint32_t elapsedMs, const FramePacing& pacing);

// When frame frameNumber is shown in a video of framesPerSecond frames a
// second: ms after its first frame. frameNumber may be one past the last
// frame, giving the moment the video ends.
std::uint32_t frameTimeMs(std::int32_t frameNumber, std::int32_t framesPerSecond);
