// Per-thread message queues: the way the wave-in device hands finished
// buffers to the thread that records. A thread gets its queue with its first
// PeekMessageA call; the queue ends with the thread, and what is still in it
// then is discarded.
#pragma once

#include "platform/types/win_types.h"

namespace wavein {

struct MSG {
    HWND hwnd;        // always 0: the queues carry thread messages only
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;       // milliseconds of the monotonic clock when posted
    POINT pt;         // always 0, 0
};

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// A queue holds this many messages; posting to a full queue fails.
constexpr int THREAD_QUEUE_CAPACITY = 1024;

// The calling thread's id (the kernel's thread id).
DWORD GetCurrentThreadId();

// Appends a message to the queue of the given thread. FALSE when that
// thread has no queue (it never called PeekMessageA, or it has ended) or
// when its queue is full.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Copies the oldest message of the calling thread's queue into *msg and,
// with PM_REMOVE, takes it out; FALSE when the queue is empty. Never waits.
// The first call creates the thread's queue. Filtering is not supported:
// window must be 0 and the message range 0, 0, otherwise FALSE.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

} // namespace wavein
