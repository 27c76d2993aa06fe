// Keeps a headless mutter's virtual monitor rendered: mutter 43 flushes its
// software rendering of a virtual monitor only when something reads the
// monitor's pixels back, and without that client pictures pile up in its
// memory. Reads one PipeWire node of the monitor twice a second until
// killed.
//
//   monitor_reader NODE
#include "platform/screencast/pipewire_frames.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: monitor_reader NODE\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    constexpr int kReadsPerSecond = 2;
    screencast::PipeWireFrames frames;
    std::string error;
    if (!frames.start(-1, static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)),
                      kReadsPerSecond, false, error)) {
        std::fprintf(stderr, "monitor_reader: %s\n", error.c_str());
        return 1;
    }
    int signal = 0;
    sigwait(&stop, &signal);
    frames.stop();
    return 0;
}
