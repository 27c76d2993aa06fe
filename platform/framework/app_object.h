// The application object: one object of a class derived from CWinApp,
// constructed during static initialisation. The framework's windows find
// the main window and the application's name here; the start-up that runs
// the object is platform/desktop/win_app.h.
#pragma once

#include "platform/types/win_types.h"

#include <string>

namespace platform {

class WindowObject;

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
// Empty until the application's start-up names it.
const char* AfxGetAppName();
void setAppName(std::string name);

} // namespace platform
