#include "platform/framework/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// Calls carried over to the user-interface thread. They pass through a queue
// under a lock of ours, and a call waited for is reported done under it
// too: what the caller wrote before the call is seen by the call, and what
// the call wrote is seen by the caller afterwards, by the rules of the
// language. Qt's event queue only carries a wake-up that holds no data.
struct Call {
    std::function<void()> owned;                 // a posted call
    const std::function<void()>* waited = nullptr;  // a call whose caller waits
    bool* done = nullptr;
};

// Never destroyed: when the process ends through exit() on the
// user-interface thread, workers still post to it while the static
// destructors run.
std::mutex callsMutex;
std::condition_variable& callDone = *new std::condition_variable;
std::deque<Call>& calls = *new std::deque<Call>;

void runPendingCalls()
{
    for (;;) {
        Call call;
        {
            std::lock_guard lock(callsMutex);
            if (calls.empty())
                return;
            call = std::move(calls.front());
            calls.pop_front();
        }
        if (!call.waited) {
            call.owned();
            continue;
        }
        (*call.waited)();
        std::lock_guard lock(callsMutex);
        *call.done = true;
        callDone.notify_all();
    }
}

// The event that wakes the user-interface thread for the queued calls; it
// carries nothing.
const QEvent::Type kWakeUp = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the user-interface thread and runs the queued calls there. Once
// it is there, the wake-ups are the only events it gets; the event itself is
// not read, as it was made on another thread. The thread change while it is
// made goes to QObject as usual.
class CallReceiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (!placed.load(std::memory_order_acquire))
            return QObject::event(event);
        runPendingCalls();
        return true;
    }

    std::atomic<bool> placed{false};
};

// The receiver, made at the first call and moved to the application's
// thread; it lasts as long as the process.
CallReceiver* receiverFor(QCoreApplication* app)
{
    static CallReceiver* receiver = [app] {
        auto* made = new CallReceiver;
        made->moveToThread(app->thread());
        made->placed.store(true, std::memory_order_release);
        return made;
    }();
    return receiver;
}

// Queues a call and wakes the user-interface thread for it.
void queueCall(QCoreApplication* app, Call call)
{
    CallReceiver* receiver = receiverFor(app);
    {
        std::lock_guard lock(callsMutex);
        calls.push_back(std::move(call));
    }
    QCoreApplication::postEvent(receiver, new QEvent(kWakeUp));
}

} // namespace

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool runOnUiThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    bool done = false;
    queueCall(app, Call{{}, &fn, &done});
    std::unique_lock lock(callsMutex);
    callDone.wait(lock, [&] { return done; });
    return true;
}

bool postToUiThread(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    queueCall(app, Call{std::move(fn), nullptr, nullptr});
    return true;
}

void pumpEventsUntil(const std::function<bool()>& done, int pollMs)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(pollMs);
    loop.exec();
}

} // namespace platform
