// The end of the program when the sound input cannot be used.
#pragma once

// Abandons the recording's file (removed when it holds nothing yet), shows
// text in a message box with an OK button and, once it is closed, ends the
// program with exit code 1.
[[noreturn]] void failAudioStart(const char* text);
