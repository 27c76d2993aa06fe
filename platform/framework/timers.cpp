/*
 * Keeps one QTimer for each pair of window and id, so setting a pair again restarts the timer it
 * has. Each timeout looks the window up afresh, so a tick for a window that is gone does nothing.
 * The map needs no lock, because setting and killing both carry their work to the user-interface
 * thread.
 */
#include "platform/framework/timers.h"

#include "platform/framework/ui_thread.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_registry.h"

#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

namespace platform {

namespace {

constexpr UINT minimumPeriod = 10;

// User-interface thread only.
std::map<std::pair<HWND, UINT_PTR>, QTimer*> timers;

void deliverTimer(HWND window, UINT_PTR id)
{
    if (WindowObject* target = windowFromHandle(window))
        target->windowProc(WM_TIMER, id, 0);
}

void dropTimer(std::map<std::pair<HWND, UINT_PTR>, QTimer*>::iterator it)
{
    it->second->stop();
    // The timer may be the one whose tick is being handled right now.
    it->second->deleteLater();
    timers.erase(it);
}

} // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    UINT_PTR result = 0;
    runOnUiThread([&] {
        if (!windowFromHandle(window))
            return;
        // A new pair gets a null entry here, and the reference lets the timer made below fill it.
        QTimer*& timer = timers[{window, id}];
        if (!timer) {
            timer = new QTimer;
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, [window, id] { deliverTimer(window, id); });
        }
        timer->start(static_cast<int>(std::max(milliseconds, minimumPeriod)));
        result = id;
    });
    return result;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    BOOL killed = FALSE;
    runOnUiThread([&] {
        const auto it = timers.find({window, id});
        if (it == timers.end())
            return;
        dropTimer(it);
        killed = TRUE;
    });
    return killed;
}

void killWindowTimers(HWND window)
{
    runOnUiThread([&] {
        // Keys sort by window, then id, so id 0 finds the window's first timer; it++ steps on
        // before dropTimer erases the entry.
        auto it = timers.lower_bound({window, 0});
        while (it != timers.end() && it->first.first == window)
            dropTimer(it++);
    });
}

} // namespace platform
