#include "platform/x11/thread_jobs.h"

namespace x11 {

bool ThreadJobs::run(const std::function<void()>& job)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return job_ == nullptr || ended_; });
    if (ended_)
        return false;
    job_ = &job;
    if (!wake_()) {
        // Nobody will run it: take it back before it dangles, and let the
        // next caller in.
        job_ = nullptr;
        changed_.notify_all();
        return false;
    }
    changed_.wait(lock, [&] { return job_ != &job || ended_; });
    if (job_ != &job)
        return true;
    job_ = nullptr;  // ended before it ran
    changed_.notify_all();
    return false;
}

void ThreadJobs::runPending()
{
    std::lock_guard lock(mutex_);
    if (!job_)
        return;
    (*job_)();
    job_ = nullptr;
    changed_.notify_all();
}

void ThreadJobs::end()
{
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

} // namespace x11
