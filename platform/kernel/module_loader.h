// Loading of our own plug-in modules (the codec, the screen module).
#pragma once

namespace platform {

struct Module;
using HMODULE = Module*;
using FARPROC = void*;

// Loads a shared library by its bare file name. It is looked for in the
// folder that holds the running executable first and then through the
// standard library search; never in the current directory. Every call takes
// one more reference on the library. Null when it cannot be loaded.
HMODULE LoadLibraryA(const char* fileName);

// The address of an exported symbol, or null.
FARPROC GetProcAddress(HMODULE module, const char* name);

// The text of the last failure of LoadLibraryA on this thread, for messages.
const char* lastLoadError();

} // namespace platform
