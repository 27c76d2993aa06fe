// The application: one object of a class derived from CWinApp, constructed
// during static initialisation. The framework's main function creates the Qt
// application and hands over to InitInstance.
#pragma once

#include "platform/types/win_types.h"

#include <memory>

class QApplication;

namespace platform {

class WindowObject;
class WindowCommandFilter;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The program's start. FALSE ends the application when it returns;
    // TRUE runs the application's event loop until it quits.
    virtual BOOL InitInstance() = 0;

    // The main window: framework message boxes sit over it while it shows.
    WindowObject* m_pMainWnd = nullptr;
};

// The application object, or null before it is constructed.
CWinApp* AfxGetApp();

// The application name: the executable's file name without its extension.
// It captions framework message boxes and is the instance part of WM_CLASS.
const char* AfxGetAppName();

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
