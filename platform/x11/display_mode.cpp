#include "platform/x11/display_mode.h"

namespace x11 {

int bitsPerPixelOfDepth(Display* display, int depth)
{
    int count = 0;
    int bits = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

BOOL EnumDisplaySettingsA(const char* device, DWORD modeNum, DEVMODEA* mode)
{
    if (device || modeNum != ENUM_CURRENT_SETTINGS || !mode || mode->dmSize != sizeof(DEVMODEA))
        return FALSE;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return FALSE;
    int screen = DefaultScreen(display);
    mode->dmBitsPerPel = static_cast<DWORD>(bitsPerPixelOfDepth(display, DefaultDepth(display, screen)));
    mode->dmPelsWidth = static_cast<DWORD>(DisplayWidth(display, screen));
    mode->dmPelsHeight = static_cast<DWORD>(DisplayHeight(display, screen));
    XCloseDisplay(display);
    return TRUE;
}

} // namespace x11
