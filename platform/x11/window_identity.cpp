/*
 * Writes and reads the properties that identify a window to other clients. The public readers work
 * under an ErrorTrap, since the window may vanish between requests, and they copy what Xlib
 * returns into strings before freeing it. A title is sought as UTF-8 first, and through the older
 * name property only when that yields nothing.
 */
#include "platform/x11/window_identity.h"

#include "platform/x11/error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>

namespace x11 {

void setWindowClass(Display* display, Window window, const char* instanceName, const char* className)
{
    // WM_CLASS is two zero-terminated strings back to back.
    std::string value = std::string(instanceName) + '\0' + className + '\0';
    // The size counts both terminators: instance "a" and class "B" make 4 bytes.
    XChangeProperty(display, window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    XFlush(display);
}

std::optional<std::string> readWindowClass(Display* display, Window window)
{
    ErrorTrap trap(display);
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint) || trap.failed())
        return std::nullopt;
    std::optional<std::string> result;
    if (hint.res_class)
        result = hint.res_class;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return result;
}

namespace {

std::optional<std::string> readUtf8Property(Display* display, Window window, Atom property)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so 1024 reads at most 4096 bytes and a longer title is cut
    // there.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) != Success)
        return std::nullopt;
    std::optional<std::string> result;
    // An absent property or one of another type leaves the result empty, which starts the
    // fallback; a UTF-8 title of zero length still counts as a title.
    if (data && type == utf8 && format == 8)
        result = std::string(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return result;
}

std::optional<std::string> readLegacyName(Display* display, Window window)
{
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value)
        return std::nullopt;
    std::optional<std::string> result;
    char** list = nullptr;
    int count = 0;
    // Failures are negative and a positive result counts unconvertible characters, so a partly
    // converted name is accepted too.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0 && list) {
        result = list[0];
    } else if (property.encoding == XA_STRING && property.format == 8) {
        result = std::string(reinterpret_cast<const char*>(property.value), property.nitems);
    }
    if (list)
        XFreeStringList(list);
    XFree(property.value);
    return result;
}

} // namespace

std::optional<std::string> readWindowTitle(Display* display, Window window)
{
    ErrorTrap trap(display);
    std::optional<std::string> title =
        readUtf8Property(display, window, XInternAtom(display, "_NET_WM_NAME", False));
    if (!title)
        title = readLegacyName(display, window);
    // Checked after both lookups, so an X error in either discards whatever was read.
    if (trap.failed())
        return std::nullopt;
    return title;
}

} // namespace x11
