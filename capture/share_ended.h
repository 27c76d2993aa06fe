// How a recording ends when the desktop stops sharing the screen (on a
// Wayland session the user can end the share from the desktop's own
// indicator, and the compositor ends it when the monitor goes): the capture
// loop notices it at its frame pace and asks the panel to stop as the Stop
// button does; once the file is completed, the recording thread tells the
// user why the recording ended there.
#pragma once

#include <atomic>
#include <string>

// Once a frame, capture loop: the first time the shared screen is found
// ended, ended (the recording's, read by its thread) is set and the panel
// is asked for Stop.
void checkShareEnded(std::atomic<bool>& ended);

// The message for a recording of fileName that the desktop's end of the
// share ended: the file holds what was recorded up to then.
std::string shareEndedMessage(const std::string& fileName);
