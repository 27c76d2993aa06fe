// Which edge of the capture region frame the cursor is on, and where a
// dragged edge goes: pure functions of the cursor and the frame's rectangle.
#pragma once

#include "platform/types/win_types.h"
#include "shared/region_frame_ids.h"

#include <cstdint>
#include <optional>

enum FrameEdge : std::int32_t {
    EdgeNone = 0,
    EdgeLeft = 10,
    EdgeRight = 11,
    EdgeTop = 20,
    EdgeBottom = 21,
};

// A drag step is applied only while the cursor stays further than this from
// the opposite edge.
constexpr int frameMinimumSpan = 20;

// The edge under the cursor. Each test ignores the other coordinate and a
// later test that holds overrides an earlier one, so at a corner the top or
// bottom edge wins, and where top and bottom both hold, the bottom wins.
// `window` is in screen coordinates with right and bottom exclusive.
FrameEdge edgeUnderCursor(POINT cursor, const RECT& window);

struct FramePlacement {
    LONG x;
    LONG y;
    LONG width;
    LONG height;
    bool operator==(const FramePlacement&) const = default;
};

// The frame's new position and size for one drag step of `edge`, or nothing
// when the step does not apply (no edge, or the cursor within the minimum
// span of the opposite edge). A dragged left or top edge goes to the cursor,
// a dragged right or bottom edge 5 pixels beyond it.
std::optional<FramePlacement> dragStep(FrameEdge edge, POINT cursor, const RECT& window);
