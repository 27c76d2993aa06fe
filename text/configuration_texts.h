// The three configuration texts of the video engine: the codec's handler
// name, the screen module's file name and its entry point. The panel decodes
// them once while it initialises; they live until the process ends and are
// only read afterwards, by the recording threads it starts.
#pragma once

#include <string>

extern std::string codecHandlerText;
extern std::string directDrawLibraryText;
extern std::string directDrawEntryText;
