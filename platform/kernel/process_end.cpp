/*
 * Empties the stdio buffers first, because _exit would drop what they hold.
 */
#include "platform/kernel/process_end.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

void endProcess(int exitCode)
{
    std::fflush(nullptr);
    _exit(exitCode);
}

} // namespace platform
