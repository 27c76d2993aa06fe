// The application's start and end: main creates the Qt application, with
// the process-wide set-up over the X11 and portal services, and hands over to
// the application object's InitInstance (platform/framework/app_object.h).
#pragma once

#include "platform/framework/app_object.h"

#include <memory>

class QApplication;

namespace platform {

class WindowCommandFilter;

// Owns the Qt application and the framework's process-wide set-up: the
// application name, X errors that never end the process, the receiver of
// window commands from other processes. One per process, on the thread that
// becomes the user-interface thread. Its end waits for the worker threads
// to end and ends the hotkey thread, so that none of them meets the
// application or a static being destroyed.
class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The Qt event loop, for an InitInstance that returns TRUE.
    int exec();

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<WindowCommandFilter> filter_;
};

// What main does: runs the application object. The exit code is 0 when
// InitInstance returns FALSE.
int AfxWinMain(int argc, char** argv);

} // namespace platform
