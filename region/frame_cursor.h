// The pointer's shape over the frame's band.
#pragma once

#include "platform/types/win_types.h"
#include "region/frame_edges.h"

// The standard cursor for the edge under the cursor: the west-east sizing
// arrows on the left and right edges, the north-south ones on the top and
// bottom edges, the arrow elsewhere.
UINT frameCursor(FrameEdge edge);
