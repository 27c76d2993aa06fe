// The end of the program when a recording cannot be set up.
#pragma once

#include <string>

// Abandons the recording's file (removed when it holds nothing yet), writes
// text to standard error and shows it in a message box with one OK button
// and, once it is closed, ends the whole program with exit code 1.
[[noreturn]] void failRecording(const std::string& text);
