/*
 * Formats an error as one line, "[name] text", and writes it to standard error. reportError turns
 * the service into its name and passes its arguments on to reportErrorUnder, which formats into a
 * stack buffer first and into a string only when the line is too long for it.
 */
#include "platform/kernel/error_report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform {

namespace {

const char* nameOf(Service service)
{
    switch (service) {
    case Service::Framework: return "Framework";
    case Service::X11: return "X11";
    case Service::Screen: return "Screen";
    case Service::Portal: return "Portal";
    }
    // Reached only for a value outside the cases above.
    return "Platform";
}

// All of text to standard error; a write cut short by a signal goes on.
void writeAll(const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(STDERR_FILENO, text, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Any other failure drops the rest of the line, as there is nowhere left to report it.
        if (written <= 0)
            return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

void reportErrorUnder(const char* name, const char* format, std::va_list arguments)
{
    // Most lines fit here; a longer one is made to measure.
    char line[512];
    const int head = std::snprintf(line, sizeof line, "[%s] ", name);
    if (head < 0 || static_cast<std::size_t>(head) >= sizeof line)
        return;
    // The first vsnprintf uses up arguments, so a second pass needs its own copy, ended on every
    // path.
    std::va_list again;
    va_copy(again, arguments);
    const int body = std::vsnprintf(line + head, sizeof line - head, format, arguments);
    if (body < 0) {
        va_end(again);
        return;
    }
    const std::size_t length = static_cast<std::size_t>(head) + static_cast<std::size_t>(body);
    // One byte is kept for the newline: a length of 510 still goes out from the buffer, 511 takes
    // the string.
    if (length + 1 < sizeof line) {
        va_end(again);
        line[length] = '\n';
        writeAll(line, length + 1);
        return;
    }
    std::string longLine(length + 1, '\0');
    std::snprintf(longLine.data(), longLine.size(), "[%s] ", name);
    std::vsnprintf(longLine.data() + head, longLine.size() - head, format, again);
    va_end(again);
    // Replaces the terminator vsnprintf left there; writeAll goes by size and needs none.
    longLine[length] = '\n';
    writeAll(longLine.data(), longLine.size());
}

void reportError(Service service, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    reportErrorUnder(nameOf(service), format, arguments);
    va_end(arguments);
}

} // namespace platform
