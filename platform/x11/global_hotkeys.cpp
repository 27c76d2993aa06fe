#include "platform/x11/global_hotkeys.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/hotkey_keys.h"
#include "platform/x11/thread_jobs.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <mutex>
#include <system_error>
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
    // Opens the connection and starts the thread; null when the display
    // cannot be reached or the thread cannot start.
    static HotKeyService* create()
    {
        installErrorHandler();
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return nullptr;
        auto* service = new HotKeyService(display);
        if (pipe2(service->wake_, O_CLOEXEC) != 0) {
            XCloseDisplay(display);
            delete service;
            return nullptr;
        }
        try {
            service->thread_ = std::thread(&HotKeyService::loop, service);
        } catch (const std::system_error&) {
            service->closeAll();
            delete service;
            return nullptr;
        }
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
        jobs_.run([&] { result = grab(window, id, modifierMask(modifiers), virtualKey); });
        return result;
    }

    BOOL unregisterKey(HWND window, int id)
    {
        BOOL result = FALSE;
        jobs_.run([&] { result = ungrab(window, id); });
        return result;
    }

    // Ends the thread and closes the connection; later calls fail. Closing
    // the wake pipe's writing end is what the thread waits for.
    void end()
    {
        jobs_.end();
        ::close(wake_[1]);
        wake_[1] = -1;
        thread_.join();
        closeAll();
    }

private:
    explicit HotKeyService(Display* display)
        : display_(display), root_(DefaultRootWindow(display)), lockMasks_(lockVariants(display))
    {
    }

    void closeAll()
    {
        for (int& fd : wake_) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        XCloseDisplay(display_);
        display_ = nullptr;
    }

    // One byte into the pipe rouses the thread's poll.
    bool wake()
    {
        const char byte = 1;
        ssize_t written;
        do
            written = ::write(wake_[1], &byte, 1);
        while (written < 0 && errno == EINTR);
        return written == 1;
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

    // Empties the wake pipe; false once its writing end is closed.
    bool drainWakes()
    {
        char buffer[16];
        ssize_t got;
        do
            got = ::read(wake_[0], buffer, sizeof buffer);
        while (got < 0 && errno == EINTR);
        return got != 0;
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
            if ((fds[1].revents & (POLLIN | POLLHUP)) && !drainWakes())
                break;  // end() closed the pipe
            if (fds[1].revents & POLLIN)
                jobs_.runPending();
            if (fds[0].revents & (POLLERR | POLLHUP))
                break;  // the display went away
        }
        // Whoever waits for a job, or comes later, is not held up.
        jobs_.end();
    }

    Display* display_;
    Window root_;
    std::vector<unsigned int> lockMasks_;
    std::vector<Registration> registrations_;  // touched on the hotkey thread only
    int wake_[2] = {-1, -1};
    ThreadJobs jobs_{[this] { return wake(); }};
    std::thread thread_;
    std::mutex handlerMutex_;
    HotKeyHandler handler_;
};

std::mutex serviceMutex;
HotKeyService* theService = nullptr;
bool serviceTried = false;

// Made at the first use; it lives until endHotKeys, and its record until the
// process ends, so that a caller holding it never meets freed memory.
HotKeyService* hotKeyService()
{
    std::lock_guard lock(serviceMutex);
    if (!serviceTried) {
        serviceTried = true;
        theService = HotKeyService::create();
    }
    return theService;
}

} // namespace

void setHotKeyHandler(HotKeyHandler handler)
{
    if (auto* service = hotKeyService())
        service->setHandler(std::move(handler));
}

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    auto* service = hotKeyService();
    return service ? service->registerKey(window, id, modifiers, virtualKey) : FALSE;
}

BOOL UnregisterHotKey(HWND window, int id)
{
    auto* service = hotKeyService();
    return service ? service->unregisterKey(window, id) : FALSE;
}

void endHotKeys()
{
    HotKeyService* ending = nullptr;
    {
        std::lock_guard lock(serviceMutex);
        serviceTried = true;
        std::swap(ending, theService);
    }
    if (ending)
        ending->end();
}

} // namespace x11
