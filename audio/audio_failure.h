// The end of the program when the sound input cannot be used.
#pragma once

// Shows text in a message box with an OK button and, once it is closed,
// ends the program with exit code 0.
[[noreturn]] void failAudioStart(const char* text);
