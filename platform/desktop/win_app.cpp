// Qt's headers come first: Xlib's macros break them.
#include <QApplication>
#include <QFileInfo>

#include "platform/desktop/win_app.h"

#include "platform/desktop/display_lost.h"
#include "platform/kernel/error_report.h"
#include "platform/framework/qt_x11.h"
#include "platform/framework/ui_thread.h"
#include "platform/framework/window_command_filter.h"
#include "platform/kernel/worker_thread.h"
#include "platform/portal/global_shortcuts.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/global_hotkeys.h"

#include <X11/Xlib.h>

#include <string>

namespace platform {

Application::Application(int& argc, char** argv)
{
    // Worker threads open X connections of their own.
    XInitThreads();
    // Every window of ours is an X11 window (on a Wayland session, through
    // XWayland); Qt would pick its Wayland platform there when it has one.
    qputenv("QT_QPA_PLATFORM", "xcb");
    app_ = std::make_unique<QApplication>(argc, argv);
    setAppName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString());
    QCoreApplication::setApplicationName(QString::fromUtf8(AfxGetAppName()));
    // The application ends when its main dialog does, not when its last
    // window closes: the panel may be hidden while a message box closes.
    QApplication::setQuitOnLastWindowClosed(false);
    x11::installErrorHandler();
    endOnLostDisplay();
    if (Display* display = qtDisplay()) {
        filter_ = std::make_unique<WindowCommandFilter>(display);
        app_->installNativeEventFilter(filter_.get());
    }
}

// The threads of the layer end before the application and the statics do.
// Workers may still ask the user-interface thread for calls until their
// routines return, so it handles events meanwhile; then their threads are
// joined, teardown and all.
Application::~Application()
{
    pumpEventsUntil([] { return !workerThreadsRunning(); }, 10);
    joinWorkerThreads();
    x11::endHotKeys();
    portal::endGlobalShortcuts();
    if (filter_)
        app_->removeNativeEventFilter(filter_.get());
}

int Application::exec()
{
    return QApplication::exec();
}

int AfxWinMain(int argc, char** argv)
{
    Application application(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app) {
        reportError(Service::Framework, "the program has no application object");
        return 1;
    }
    return app->InitInstance() ? application.exec() : 0;
}

} // namespace platform
