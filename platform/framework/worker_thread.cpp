#include "platform/framework/worker_thread.h"

#include <system_error>
#include <thread>

namespace platform {

bool AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter)
{
    if (!proc)
        return false;
    try {
        std::thread(proc, parameter).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

} // namespace platform
