/*
 * Exercises a thread's message queue through posting and peeking: the order and contents of
 * messages, and when a post is refused. The first test posts to its own thread. The second works
 * with two short-lived threads and passes control to and fro through atomics that are waited on,
 * so that its posts fall between the making of the queue and its draining.
 */
#include "platform/wavein/thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace wavein;

TEST(ThreadQueue, MessagesArriveInOrderAndPeekCanLeaveThem)
{
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));  // makes the queue
    const DWORD self = GetCurrentThreadId();
    // The negative lParam shows that the sign survives: for i = 2 the message is 0x402 with 2 and
    // -2.
    for (UINT i = 0; i < 3; ++i)
        ASSERT_TRUE(PostThreadMessageA(self, 0x400 + i, i, -static_cast<LPARAM>(i)));

    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, 0x400u);
    for (UINT i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, 0x400 + i);
        EXPECT_EQ(msg.wParam, i);
        EXPECT_EQ(msg.lParam, -static_cast<LPARAM>(i));
    }
    EXPECT_FALSE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
}

TEST(ThreadQueue, PostingNeedsALivingQueueWithRoom)
{
    std::atomic<DWORD> quietId{0};
    std::thread quiet([&] { quietId = GetCurrentThreadId(); });
    quiet.join();
    EXPECT_FALSE(PostThreadMessageA(quietId, 0x400, 0, 0));  // it never made a queue

    std::atomic<DWORD> ownerId{0};
    std::atomic<bool> filled{false};
    int received = 0;
    std::thread owner([&] {
        MSG msg{};
        // Must come before the id is published, or the posts could find a thread without a queue.
        PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE);
        ownerId = GetCurrentThreadId();
        ownerId.notify_one();
        // Draining waits until the queue has been filled, so the accepted count is the exact
        // capacity.
        filled.wait(false);
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            ++received;
    });
    ownerId.wait(0);
    int accepted = 0;
    for (int i = 0; i < THREAD_QUEUE_CAPACITY; ++i)
        accepted += PostThreadMessageA(ownerId, 0x400, 0, 0);
    EXPECT_EQ(accepted, THREAD_QUEUE_CAPACITY);
    EXPECT_FALSE(PostThreadMessageA(ownerId, 0x400, 0, 0));  // full
    filled = true;
    filled.notify_one();
    owner.join();
    EXPECT_EQ(received, THREAD_QUEUE_CAPACITY);
    EXPECT_FALSE(PostThreadMessageA(ownerId, 0x400, 0, 0));  // the queue ended with its thread
}
