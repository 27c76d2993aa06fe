// A recording that ends by itself ends as the user's Stop does: the panel is
// asked for its Stop button's command, so that the captions, the timer, the
// region frame and the tray icon follow, and the panel raises stopRequested,
// which ends the capture loop.
#pragma once

// Posts the Stop button's command to the panel; raises stopRequested itself
// when there is no panel to take it. Any thread.
void pressStopOnPanel();
