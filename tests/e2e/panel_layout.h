// Where the panel's controls lie inside the panel, worked out as the panel
// itself lays them out. Needs a display; kept apart because Qt and Xlib
// headers do not mix.
#pragma once

#include "platform/types/win_types.h"

namespace e2e {

// A point of control id that a click activates, relative to the panel's
// top-left corner: the centre, or for a check box the middle of its box.
// (-1, -1) when the panel's template has no such control.
POINT controlCentreInPanel(int id);

} // namespace e2e
