#include <gtest/gtest.h>

#include "platform/x11/global_atoms.h"
#include "platform/x11/global_hotkeys.h"
#include "platform/x11/hotkey_keys.h"
#include "platform/x11/thread_jobs.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace x11;

TEST(GlobalAtoms, SameStringSameAtomFromC000Up)
{
    ATOM start = GlobalAddAtomA("hotkey-test-a");
    ATOM stop = GlobalAddAtomA("hotkey-test-a2");
    EXPECT_GE(start, 0xC000);
    EXPECT_NE(start, stop);
    EXPECT_EQ(GlobalAddAtomA("hotkey-test-a"), start);
    EXPECT_EQ(GlobalAddAtomA("hotkey-test-a2"), stop);
    EXPECT_EQ(GlobalAddAtomA(""), 0);
    EXPECT_EQ(GlobalAddAtomA(nullptr), 0);
}

TEST(HotKeyKeys, ModifiersAndFunctionKeys)
{
    struct {
        UINT modifiers;
        unsigned int mask;
    } mods[] = {{0, 0}, {MOD_CONTROL, ControlMask}, {MOD_ALT, Mod1Mask}, {MOD_SHIFT, ShiftMask},
                {MOD_CONTROL | MOD_SHIFT, ControlMask | ShiftMask}};
    for (const auto& m : mods)
        EXPECT_EQ(modifierMask(m.modifiers), m.mask) << m.modifiers;
    EXPECT_EQ(keySymFor(112), static_cast<KeySym>(XK_F1));
    EXPECT_EQ(keySymFor(120), static_cast<KeySym>(XK_F9));
    EXPECT_EQ(keySymFor(123), static_cast<KeySym>(XK_F12));
    EXPECT_EQ(keySymFor(111), static_cast<KeySym>(NoSymbol));
    EXPECT_EQ(keySymFor(124), static_cast<KeySym>(NoSymbol));
}

namespace {

// A service thread as the hotkey thread runs one: woken by the hand-off, it
// runs the pending job.
class ServiceThread {
public:
    explicit ServiceThread(x11::ThreadJobs& jobs) : jobs_(jobs), thread_([this] { loop(); }) {}
    ~ServiceThread()
    {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        woken_.notify_all();
        thread_.join();
    }
    bool wake()
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
        woken_.notify_all();
        return true;
    }

private:
    void loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            woken_.wait(lock, [&] { return wakes_ > 0 || ending_; });
            if (ending_)
                return;
            --wakes_;
            lock.unlock();
            jobs_.runPending();
            lock.lock();
        }
    }

    x11::ThreadJobs& jobs_;
    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

TEST(ThreadJobs, AFailedWakeUpLeavesNothingBehind)
{
    ServiceThread* service = nullptr;
    bool wakeWorks = false;
    x11::ThreadJobs jobs([&] { return wakeWorks && service->wake(); });
    ServiceThread thread(jobs);
    service = &thread;

    int ran = 0;
    EXPECT_FALSE(jobs.run([&] { ++ran; }));
    // The service thread, woken for whatever reason, finds no job of the
    // caller that gave up: nothing runs on a job that is gone.
    jobs.runPending();
    EXPECT_EQ(ran, 0);

    // The next caller is not held up by the failed one.
    wakeWorks = true;
    EXPECT_TRUE(jobs.run([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
}

TEST(ThreadJobs, AnEndedServiceReleasesItsCallers)
{
    x11::ThreadJobs jobs([] { return true; });  // woken, but nobody runs it
    std::thread waiting([&] { EXPECT_FALSE(jobs.run([] { FAIL() << "ran after the end"; })); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    jobs.end();
    waiting.join();
    EXPECT_FALSE(jobs.run([] { FAIL() << "ran after the end"; }));
}

// Records hotkey presses and lets the test wait for the next one.
struct Presses {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<int> ids;

    void add(int id)
    {
        std::lock_guard lock(mutex);
        ids.push_back(id);
        arrived.notify_all();
    }

    // Waits until `count` presses have arrived; a bound only so that a broken
    // build fails instead of hanging.
    std::vector<int> waitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(20), [&] { return ids.size() >= count; });
        return ids;
    }
};

class HotKeysOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        other_ = XOpenDisplay(nullptr);
        ASSERT_NE(other_, nullptr) << "needs a display";
        setHotKeyHandler([this](HWND window, int id) {
            EXPECT_EQ(window, kWindow);
            presses_.add(id);
        });
    }
    void TearDown() override
    {
        for (int id : {1, 2, 3, 4})
            UnregisterHotKey(kWindow, id);
        if (other_)
            XCloseDisplay(other_);
    }

    // Types modifiers + key with the XTest extension, as a user would.
    void press(std::initializer_list<KeySym> modifiers, KeySym key)
    {
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(other_, XKeysymToKeycode(other_, m), True, 0);
        XTestFakeKeyEvent(other_, XKeysymToKeycode(other_, key), True, 0);
        XTestFakeKeyEvent(other_, XKeysymToKeycode(other_, key), False, 0);
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(other_, XKeysymToKeycode(other_, m), False, 0);
        XSync(other_, False);
    }

    static constexpr HWND kWindow = 0x1234;
    static constexpr UINT F9 = 120, F10 = 121, F11 = 122;
    Display* other_ = nullptr;
    Presses presses_;
};

TEST_F(HotKeysOnDisplay, PressesReachTheHandlerWhateverTheLocks)
{
    ASSERT_TRUE(RegisterHotKey(kWindow, 1, MOD_CONTROL, F9));
    ASSERT_TRUE(RegisterHotKey(kWindow, 2, 0, F10));  // the key alone
    press({XK_Control_L}, XK_F9);
    press({}, XK_F10);
    press({XK_Shift_L}, XK_F10);  // another modifier: not our hotkey
    EXPECT_EQ(presses_.waitFor(2), (std::vector<int>{1, 2}));

    // Num Lock and Caps Lock on.
    unsigned int numLock = XkbKeysymToModifiers(other_, XK_Num_Lock);
    ASSERT_NE(numLock, 0u);
    XkbLockModifiers(other_, XkbUseCoreKbd, numLock | LockMask, numLock | LockMask);
    XSync(other_, False);
    press({XK_Control_L}, XK_F9);
    XkbLockModifiers(other_, XkbUseCoreKbd, numLock | LockMask, 0);
    XSync(other_, False);
    EXPECT_EQ(presses_.waitFor(3), (std::vector<int>{1, 2, 1}));
}

TEST_F(HotKeysOnDisplay, UnregisteredAndDuplicateCombinations)
{
    ASSERT_TRUE(RegisterHotKey(kWindow, 1, MOD_CONTROL, F9));
    // The same combination under another id fails; the first keeps working.
    EXPECT_FALSE(RegisterHotKey(kWindow, 2, MOD_CONTROL, F9));
    EXPECT_TRUE(UnregisterHotKey(kWindow, 1));
    EXPECT_FALSE(UnregisterHotKey(kWindow, 1));
    ASSERT_TRUE(RegisterHotKey(kWindow, 3, MOD_CONTROL, F11));
    // Events arrive in order: once F11's press is seen, F9's would have been.
    press({XK_Control_L}, XK_F9);
    press({XK_Control_L}, XK_F11);
    EXPECT_EQ(presses_.waitFor(1), std::vector<int>{3});
    EXPECT_FALSE(RegisterHotKey(kWindow, 4, MOD_CONTROL, 0));  // no key
}

TEST_F(HotKeysOnDisplay, AGrabHeldByAnotherClientFails)
{
    Window root = DefaultRootWindow(other_);
    KeyCode f10 = XKeysymToKeycode(other_, XK_F10);
    XGrabKey(other_, f10, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(other_, False);
    EXPECT_FALSE(RegisterHotKey(kWindow, 1, MOD_CONTROL, F10));
    // Once the other client lets go, the combination can be had: the failed
    // attempt left no partial grab of ours behind to collide with.
    XUngrabKey(other_, f10, ControlMask, root);
    XSync(other_, False);
    EXPECT_TRUE(RegisterHotKey(kWindow, 1, MOD_CONTROL, F10));
    press({XK_Control_L}, XK_F10);
    EXPECT_EQ(presses_.waitFor(1), std::vector<int>{1});
}

// Last: the hotkey thread ends as at the end of the process. Nothing waits
// for it afterwards and no press is handed on.
TEST_F(HotKeysOnDisplay, EndedHotKeysFailAtOnceAndDeliverNothing)
{
    ASSERT_TRUE(RegisterHotKey(kWindow, 1, MOD_CONTROL, F9));
    endHotKeys();
    endHotKeys();  // a second end does nothing
    EXPECT_FALSE(RegisterHotKey(kWindow, 2, MOD_CONTROL, F10));
    EXPECT_FALSE(UnregisterHotKey(kWindow, 1));
    press({XK_Control_L}, XK_F9);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard lock(presses_.mutex);
    EXPECT_TRUE(presses_.ids.empty());
}

} // namespace
