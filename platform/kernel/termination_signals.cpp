#include "platform/kernel/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};

// Async-signal-safe: one write of one byte; a full pipe drops the byte, as
// one pending notice is enough.
void noteSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool onTerminationSignal(std::function<void(int)> handler)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier, handler] {
        unsigned char byte = 0;
        int number = 0;
        while (read(signalPipe[0], &byte, 1) == 1)
            number = byte;
        if (number == 0)
            return;
        // The handler may handle events itself: no second call meanwhile.
        notifier->setEnabled(false);
        handler(number);
        notifier->setEnabled(true);
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGHUP: the terminal it was started from closed, or the user logged out.
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    return true;
}

} // namespace platform
