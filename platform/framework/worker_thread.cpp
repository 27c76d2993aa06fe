/*
 * Starts detached threads and names the calling one.
 */
#include "platform/framework/worker_thread.h"

#include <pthread.h>

#include <cstring>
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

void setThreadName(const char* name)
{
    // At most 15 bytes are copied, so the last zero stays as terminator; pthread_setname_np
    // rejects names that need more than 16 bytes with it.
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

} // namespace platform
