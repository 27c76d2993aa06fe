/*
 * Keeps the application object and its name in two statics, accessed without a lock.
 */
#include "platform/framework/app_object.h"

#include <utility>

namespace platform {

namespace {

// Constant-initialised, so an application object constructed earlier, from another file's statics,
// is not overwritten with null.
CWinApp* theApplication = nullptr;
std::string applicationName;

} // namespace

CWinApp::CWinApp()
{
    theApplication = this;
}

CWinApp::~CWinApp()
{
    if (theApplication == this)
        theApplication = nullptr;
}

CWinApp* AfxGetApp()
{
    return theApplication;
}

const char* AfxGetAppName()
{
    return applicationName.c_str();
}

void setAppName(std::string name)
{
    applicationName = std::move(name);
}

} // namespace platform
