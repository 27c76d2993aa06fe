// The application: runs the control panel and ends when it closes.
#pragma once

#include "platform/desktop/win_app.h"

class CrecApp : public platform::CWinApp {
public:
    BOOL InitInstance() override;
};
