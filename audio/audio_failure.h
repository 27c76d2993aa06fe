// What the user is told when the sound input is lost during a recording,
// which goes on. A sound input that cannot be used at the start ends the
// program through failRecording (shared/recording_failure.h).
#pragma once

// Tells the user, in a message box that nobody waits for, that the sound
// input was lost and that the recording goes on with silence from then on.
void tellSoundInputLost();
