// The end of the program when a recording cannot be set up.
#pragma once

#include <string>

// Shows text in a message box with one OK button and, once it is closed,
// ends the whole program with exit code 1.
[[noreturn]] void failRecording(const std::string& text);
