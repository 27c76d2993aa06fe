#include "platform/wavein/thread_queue.h"

#include "platform/wavein/capture_clock.h"

#include <unistd.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace wavein {

namespace {

// A ring of messages, allocated once when the thread makes its queue.
struct ThreadQueue {
    std::unique_ptr<MSG[]> ring = std::make_unique<MSG[]>(THREAD_QUEUE_CAPACITY);
    int first = 0;
    int count = 0;
};

// Never destroyed: when the process ends through exit() (its display gone)
// the static destructors run on the user-interface thread while the audio
// thread removes its queue as it ends and the device thread posts to it.
std::mutex queuesMutex;
std::unordered_map<DWORD, ThreadQueue*>& queues = *new std::unordered_map<DWORD, ThreadQueue*>;

// Owns the calling thread's queue and removes it when the thread ends.
struct QueueOwner {
    ThreadQueue* queue = nullptr;

    ~QueueOwner()
    {
        if (!queue)
            return;
        std::lock_guard lock(queuesMutex);
        queues.erase(GetCurrentThreadId());
        delete queue;
    }
};

thread_local QueueOwner ownQueue;

ThreadQueue* currentQueue()
{
    if (!ownQueue.queue) {
        auto* queue = new ThreadQueue;
        std::lock_guard lock(queuesMutex);
        queues[GetCurrentThreadId()] = queue;
        ownQueue.queue = queue;
    }
    return ownQueue.queue;
}

} // namespace

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(gettid());
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(queuesMutex);
    auto found = queues.find(threadId);
    if (found == queues.end())
        return 0;
    ThreadQueue& queue = *found->second;
    if (queue.count == THREAD_QUEUE_CAPACITY)
        return 0;
    int slot = (queue.first + queue.count) % THREAD_QUEUE_CAPACITY;
    queue.ring[slot] = MSG{0, message, wParam, lParam, static_cast<DWORD>(monotonicNanoseconds() / 1'000'000), {0, 0}};
    ++queue.count;
    return 1;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    ThreadQueue* queue = currentQueue();
    if (window != 0 || filterMin != 0 || filterMax != 0)
        return 0;
    std::lock_guard lock(queuesMutex);
    if (queue->count == 0)
        return 0;
    *msg = queue->ring[queue->first];
    if (removeFlags & PM_REMOVE) {
        queue->first = (queue->first + 1) % THREAD_QUEUE_CAPACITY;
        --queue->count;
    }
    return 1;
}

} // namespace wavein
