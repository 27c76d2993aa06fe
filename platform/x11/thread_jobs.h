// Jobs handed to a service thread that owns a resource (an X connection):
// one job at a time, from any thread, each caller waiting until its job has
// run there.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace x11 {

class ThreadJobs {
public:
    // wake rouses the service thread so that it calls runPending; it is
    // called with the hand-off's lock held and says whether it succeeded.
    explicit ThreadJobs(std::function<bool()> wake) : wake_(std::move(wake)) {}

    // Runs job on the service thread and returns once it has run there.
    // False, with job not run and nothing of it left behind, when the
    // service has ended or cannot be woken; later callers are not held up.
    bool run(const std::function<void()>& job);

    // On the service thread, once woken: runs the job handed over, if any,
    // and lets its caller go on.
    void runPending();

    // The service ends: the caller waiting now and every later one return
    // false at once. Idempotent.
    void end();

private:
    std::function<bool()> wake_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;  // the one job handed over
    bool ended_ = false;
};

} // namespace x11
