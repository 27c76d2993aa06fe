// What the user is told when the sound input cannot be used: at the start,
// which ends the program, and during a recording, which goes on.
#pragma once

// Abandons the recording's file (removed when it holds nothing yet), shows
// text in a message box with an OK button and, once it is closed, ends the
// program with exit code 1.
[[noreturn]] void failAudioStart(const char* text);

// Tells the user, in a message box that nobody waits for, that the sound
// input was lost and that the recording goes on with silence from then on.
void tellSoundInputLost();
