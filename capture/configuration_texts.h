// Texts that name what the recording engine loads: the codec's handler, and
// the screen module's file and creation function. Decoded once when the
// panel initialises, before the first Start, and kept for the process's life.
#pragma once

#include <string>

extern std::string codecHandlerText;
extern std::string directDrawLibraryText;
extern std::string directDrawEntryText;
