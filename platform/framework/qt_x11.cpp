/*
 * Hands out the Xlib connection that Qt itself holds, or null without an application.
 */
#include <QGuiApplication>

#include "platform/framework/qt_x11.h"

namespace platform {

Display* qtDisplay()
{
    if (!qGuiApp)
        return nullptr;
    auto* x11App = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11App ? x11App->display() : nullptr;
}

} // namespace platform
