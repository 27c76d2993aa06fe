// The one way the platform layer tells of an error: a line on standard
// error, "[Part] what happened", written whole from any thread. The
// system's own report (shared/error_report.h) writes its lines through this
// too, under the names of its subsystems.
#pragma once

#include <cstdarg>

namespace platform {

// The parts of the platform layer that report errors, each under its name:
// [Framework], [X11], [Screen] (the screen module and its PipeWire stream)
// and [Portal] (the desktop portal's services).
enum class Service { Framework, X11, Screen, Portal };

// "[service] " and the text that format and the arguments make, as printf
// makes it, then a line break, in one write: lines of threads that report
// at the same moment do not mix.
void reportError(Service service, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same line under a name of the caller's (without its brackets).
void reportErrorUnder(const char* name, const char* format, std::va_list arguments)
    __attribute__((format(printf, 2, 0)));

} // namespace platform
