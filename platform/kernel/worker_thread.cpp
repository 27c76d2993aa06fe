#include "platform/kernel/worker_thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// One worker thread from its start until it is joined. Records are reused,
// so starting a worker allocates nothing once as many records exist as
// workers were ever alive at once.
struct Worker {
    // Started: its thread is to be joined by whoever finds it returned;
    // Joining: joinWorkerThreads has taken it and joins it.
    enum class State { Free, Started, Joining };
    State state = State::Free;
    bool returned = false;  // the routine has returned
    AFX_THREADPROC proc = nullptr;
    LPVOID parameter = nullptr;
    pthread_t thread{};
};

// Never destroyed: a worker may still be ending while the process ends.
std::mutex workersMutex;
std::vector<std::unique_ptr<Worker>>& workers = *new std::vector<std::unique_ptr<Worker>>;

void* runWorker(void* record)
{
    auto* worker = static_cast<Worker*>(record);
    worker->proc(worker->parameter);
    std::lock_guard lock(workersMutex);
    worker->returned = true;
    return nullptr;
}

// With workersMutex held: joins the workers whose routine has returned
// (what is left of them is the thread's own teardown, which waits for
// nothing of ours) and hands out a free record.
Worker& freeRecord()
{
    Worker* free = nullptr;
    for (auto& worker : workers) {
        if (worker->state == Worker::State::Started && worker->returned) {
            pthread_join(worker->thread, nullptr);
            worker->state = Worker::State::Free;
        }
        if (!free && worker->state == Worker::State::Free)
            free = worker.get();
    }
    if (!free)
        free = workers.emplace_back(std::make_unique<Worker>()).get();
    return *free;
}

// With workersMutex held: a worker not yet joined, marked as being joined
// by the caller; null when there is none.
Worker* takeUnjoined()
{
    for (auto& worker : workers) {
        if (worker->state == Worker::State::Started) {
            worker->state = Worker::State::Joining;
            return worker.get();
        }
    }
    return nullptr;
}

} // namespace

bool AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter)
{
    if (!proc)
        return false;
    std::lock_guard lock(workersMutex);
    Worker* worker = nullptr;
    try {
        worker = &freeRecord();
    } catch (const std::bad_alloc&) {
        return false;
    }
    worker->proc = proc;
    worker->parameter = parameter;
    worker->returned = false;
    worker->state = Worker::State::Started;
    if (pthread_create(&worker->thread, nullptr, runWorker, worker) != 0) {
        worker->state = Worker::State::Free;
        return false;
    }
    return true;
}

bool workerThreadsRunning()
{
    std::lock_guard lock(workersMutex);
    for (const auto& worker : workers) {
        if (worker->state != Worker::State::Free && !worker->returned)
            return true;
    }
    return false;
}

void joinWorkerThreads()
{
    for (;;) {
        Worker* worker = nullptr;
        {
            std::lock_guard lock(workersMutex);
            worker = takeUnjoined();
        }
        if (!worker)
            return;
        // Joined without the lock: the worker may still start workers or
        // mark itself ended.
        pthread_join(worker->thread, nullptr);
        std::lock_guard lock(workersMutex);
        worker->state = Worker::State::Free;
    }
}

void setThreadName(const char* name)
{
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

} // namespace platform
