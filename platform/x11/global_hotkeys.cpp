#include "platform/x11/global_hotkeys.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/hotkey_keys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace x11 {

namespace {

struct Registration {
    HWND window;
    int id;
    KeyCode keycode;
    unsigned int mask;
};

// Owns the hotkey connection. Every X request is made on the hotkey thread;
// other threads hand it jobs and wait for their results.
class HotKeyService {
public:
    static HotKeyService* instance()
    {
        // Lives until the process ends; its thread is detached.
        static HotKeyService* service = create();
        return service;
    }

    void setHandler(HotKeyHandler handler)
    {
        std::lock_guard lock(handlerMutex_);
        handler_ = std::move(handler);
    }

    BOOL registerKey(HWND window, int id, UINT modifiers, UINT virtualKey)
    {
        BOOL result = FALSE;
        runOnThread([&] { result = grab(window, id, modifierMask(modifiers), virtualKey); });
        return result;
    }

    BOOL unregisterKey(HWND window, int id)
    {
        BOOL result = FALSE;
        runOnThread([&] { result = ungrab(window, id); });
        return result;
    }

private:
    static HotKeyService* create()
    {
        installErrorHandler();
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return nullptr;
        auto* service = new HotKeyService(display);
        if (pipe(service->wake_) != 0) {
            XCloseDisplay(display);
            delete service;
            return nullptr;
        }
        std::thread(&HotKeyService::loop, service).detach();
        return service;
    }

    explicit HotKeyService(Display* display)
        : display_(display), root_(DefaultRootWindow(display)), lockMasks_(lockVariants(display))
    {
    }

    // The modifier combinations of Caps Lock and Num Lock that a grab must
    // cover so that the hotkey works with either lock on.
    static std::vector<unsigned int> lockVariants(Display* display)
    {
        unsigned int numLock = 0;
        KeyCode numLockCode = XKeysymToKeycode(display, XK_Num_Lock);
        XModifierKeymap* map = XGetModifierMapping(display);
        for (int mod = 0; map && numLockCode && mod < 8; ++mod) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[mod * map->max_keypermod + k] == numLockCode)
                    numLock = 1u << mod;
            }
        }
        if (map)
            XFreeModifiermap(map);
        std::vector<unsigned int> variants{0, LockMask};
        if (numLock) {
            variants.push_back(numLock);
            variants.push_back(numLock | LockMask);
        }
        return variants;
    }

    void runOnThread(const std::function<void()>& job)
    {
        std::unique_lock lock(jobMutex_);
        jobDone_.wait(lock, [&] { return job_ == nullptr || stopped_; });
        if (stopped_)
            return;
        job_ = &job;
        char byte = 1;
        if (write(wake_[1], &byte, 1) != 1)
            return;
        jobDone_.wait(lock, [&] { return job_ != &job || stopped_; });
    }

    BOOL grab(HWND window, int id, unsigned int mask, UINT virtualKey)
    {
        KeySym sym = keySymFor(virtualKey);
        KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        if (keycode == 0)
            return FALSE;
        for (const auto& reg : registrations_) {
            if (reg.keycode == keycode && reg.mask == mask)
                return FALSE;
        }
        ErrorTrap trap(display_);
        for (unsigned int lock : lockMasks_)
            XGrabKey(display_, keycode, mask | lock, root_, False, GrabModeAsync, GrabModeAsync);
        if (trap.failed()) {
            // Some variants may have been granted; give them all back.
            for (unsigned int lock : lockMasks_)
                XUngrabKey(display_, keycode, mask | lock, root_);
            trap.failed();
            return FALSE;
        }
        registrations_.push_back({window, id, keycode, mask});
        return TRUE;
    }

    BOOL ungrab(HWND window, int id)
    {
        BOOL found = FALSE;
        ErrorTrap trap(display_);
        for (auto it = registrations_.begin(); it != registrations_.end();) {
            if (it->window == window && it->id == id) {
                for (unsigned int lock : lockMasks_)
                    XUngrabKey(display_, it->keycode, it->mask | lock, root_);
                it = registrations_.erase(it);
                found = TRUE;
            } else {
                ++it;
            }
        }
        trap.failed();
        return found;
    }

    void dispatch(const XKeyEvent& key)
    {
        unsigned int locks = 0;
        for (unsigned int lock : lockMasks_)
            locks |= lock;
        unsigned int mask = key.state & ~locks & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        for (const auto& reg : registrations_) {
            if (reg.keycode == key.keycode && reg.mask == mask) {
                std::lock_guard lock(handlerMutex_);
                if (handler_)
                    handler_(reg.window, reg.id);
            }
        }
    }

    void runPendingJob()
    {
        char buffer[16];
        if (read(wake_[0], buffer, sizeof buffer) <= 0)
            return;
        std::lock_guard lock(jobMutex_);
        if (job_) {
            (*job_)();
            XFlush(display_);
            job_ = nullptr;
        }
        jobDone_.notify_all();
    }

    void loop()
    {
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (;;) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == KeyPress)
                    dispatch(event.xkey);
            }
            if (poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents & POLLIN)
                runPendingJob();
            if (fds[0].revents & (POLLERR | POLLHUP))
                break;  // the display went away
        }
        std::lock_guard lock(jobMutex_);
        stopped_ = true;
        jobDone_.notify_all();
    }

    Display* display_;
    Window root_;
    std::vector<unsigned int> lockMasks_;
    std::vector<Registration> registrations_;  // touched on the hotkey thread only
    int wake_[2] = {-1, -1};
    std::mutex jobMutex_;
    std::condition_variable jobDone_;
    const std::function<void()>* job_ = nullptr;
    bool stopped_ = false;
    std::mutex handlerMutex_;
    HotKeyHandler handler_;
};

} // namespace

void setHotKeyHandler(HotKeyHandler handler)
{
    if (auto* service = HotKeyService::instance())
        service->setHandler(std::move(handler));
}

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    auto* service = HotKeyService::instance();
    return service ? service->registerKey(window, id, modifiers, virtualKey) : FALSE;
}

BOOL UnregisterHotKey(HWND window, int id)
{
    auto* service = HotKeyService::instance();
    return service ? service->unregisterKey(window, id) : FALSE;
}

} // namespace x11
