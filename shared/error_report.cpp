/*
 * Maps a subsystem to its printed name and hands it, with the caller's variadic arguments as a
 * va_list, to the platform's report.
 */
#include "shared/error_report.h"

#include "platform/kernel/error_report.h"

#include <cstdarg>

namespace {

const char* nameOf(Subsystem subsystem)
{
    switch (subsystem) {
    case Subsystem::Panel: return "Panel";
    case Subsystem::Capture: return "Capture";
    case Subsystem::Sound: return "Sound";
    }
    // Reached only by a value outside the enumerators.
    return "Trelvik";
}

} // namespace

void reportError(Subsystem subsystem, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    platform::reportErrorUnder(nameOf(subsystem), format, arguments);
    va_end(arguments);
}
