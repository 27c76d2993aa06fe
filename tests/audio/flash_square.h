// A black square in the top-left corner of the screen that turns white for
// a moment: the visible half of an event whose audible half is a tone burst.
#pragma once

#include <X11/Xlib.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace flash_test {

inline std::int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

inline void sleepUntil(std::int64_t ns)
{
    timespec t{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

[[noreturn]] inline void fail(const char* program, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", program, what);
    std::exit(2);
}

class FlashSquare {
public:
    static constexpr int kSize = 120;
    static constexpr std::int64_t kLitNs = 300'000'000;

    // Shows the square, black; false without a display.
    bool open()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return false;
        const int screen = DefaultScreen(display_);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display_, screen);
        attributes.event_mask = StructureNotifyMask;
        window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, kSize, kSize, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XMapRaised(display_, window_);
        for (XEvent event{}; event.type != MapNotify;)
            XNextEvent(display_, &event);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        paint(BlackPixel(display_, screen));
        return true;
    }

    ~FlashSquare()
    {
        if (display_)
            XCloseDisplay(display_);
    }

    // White at `at` (monotonic nanoseconds), black again kLitNs later.
    // Returns how late the square turned white: from at until the X server
    // had drawn it (nanoseconds). On a busy machine the wake-up and the
    // server's drawing lag, and a frame grabbed meanwhile still shows it
    // dark; the caller allows for what this measured.
    std::int64_t flashAt(std::int64_t at)
    {
        const int screen = DefaultScreen(display_);
        sleepUntil(at);
        paint(WhitePixel(display_, screen));
        const std::int64_t late = nowNs() - at;
        sleepUntil(at + kLitNs);
        paint(BlackPixel(display_, screen));
        return late > 0 ? late : 0;
    }

private:
    void paint(unsigned long pixel)
    {
        XSetForeground(display_, gc_, pixel);
        XFillRectangle(display_, window_, gc_, 0, 0, kSize, kSize);
        XSync(display_, False);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
};

} // namespace flash_test
