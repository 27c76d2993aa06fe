#include <QGuiApplication>

#include "tests/e2e/panel_layout.h"

#include "app/control_panel_template.h"
#include "platform/framework/dialog.h"
#include "platform/framework/dialog_units.h"

namespace e2e {

namespace {

// The fonts of this display, as the panel's process finds them: through
// Qt's X11 platform, which the program always takes. On a Wayland desktop Qt
// would otherwise take its Wayland platform where that is installed, whose
// fonts and resolution differ, and every control would be missed. The
// choice is the driver's own: the programs it starts afterwards see the
// environment as it was. The application is kept for the life of the test
// process.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "e2e";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    new QGuiApplication(argc, argv);
    if (before.isNull())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", before);
}

} // namespace

POINT controlCentreInPanel(int id)
{
    ensureApplication();
    const platform::DialogBaseUnits units = platform::templateBaseUnits(controlPanelTemplate);
    for (const platform::DialogItemTemplate& item : controlPanelTemplate.items) {
        if (item.id != id)
            continue;
        const platform::PixelBox box = platform::dialogBoxToPixels(item.x, item.y, item.cx, item.cy, units);
        // A check box takes clicks on its box and its text, which begin at
        // its left end; the rest of its width may be empty.
        const int x = item.kind == platform::ControlKind::CheckBox ? box.x + box.height / 2
                                                                   : box.x + box.width / 2;
        return POINT{x, box.y + box.height / 2};
    }
    return POINT{-1, -1};
}

} // namespace e2e
