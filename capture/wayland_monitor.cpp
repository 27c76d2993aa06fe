/*
 * Obtains a monitor through the screen module, turns the module's result into a MonitorGrant, and
 * later answers whether the share has ended. The two halves meet in shareEndedQuery: a grant
 * stores the module's query function there, and waylandShareEnded calls it. The pointer is atomic,
 * so the question may come from another thread than the grant.
 */
#include "capture/wayland_monitor.h"

#include "platform/ddraw/ddraw.h"
#include "platform/kernel/module_loader.h"
#include "shared/error_report.h"
#include "shared/recording_state.h"
#include "text/configuration_texts.h"

#include <atomic>

namespace {

// The screen module's ScreenCastEnded, once a monitor was granted; the
// module stays loaded.
std::atomic<ddraw::ScreenCastEndedFn> shareEndedQuery{nullptr};

// Callback for ScreenCastBegin; any state other than recording counts as Stop.
BOOL stopGiven()
{
    return recordingState.stopRequested.load(std::memory_order_acquire) != StopState::recording ? TRUE : FALSE;
}

} // namespace

MonitorGrant grantWaylandMonitor(bool withCursor, RECT& monitor)
{
    platform::HMODULE library = platform::LoadLibraryA(directDrawLibraryText.c_str());
    if (!library) {
        reportError(Subsystem::Capture, "screen: cannot load %s: %s", directDrawLibraryText.c_str(),
                    platform::lastLoadError());
        return MonitorGrant::NoScreenModule;
    }
    auto begin =
        reinterpret_cast<ddraw::ScreenCastBeginFn>(platform::GetProcAddress(library, "ScreenCastBegin"));
    if (!begin) {
        reportError(Subsystem::Capture, "screen: the screen module cannot record a Wayland desktop");
        return MonitorGrant::NoScreenModule;
    }
    const HRESULT result = begin(withCursor ? TRUE : FALSE, &monitor, stopGiven);
    if (result == ddraw::DD_OK) {
        // If the module lacks this function, null is stored and waylandShareEnded keeps answering
        // false.
        shareEndedQuery.store(reinterpret_cast<ddraw::ScreenCastEndedFn>(
                                  platform::GetProcAddress(library, "ScreenCastEnded")),
                              std::memory_order_release);
        return MonitorGrant::Granted;
    }
    if (result == ddraw::SCREENCAST_REFUSED)
        return MonitorGrant::Refused;
    // Any result not recognised above counts as Failed.
    return result == ddraw::SCREENCAST_STOPPED ? MonitorGrant::Stopped : MonitorGrant::Failed;
}

bool waylandShareEnded()
{
    const ddraw::ScreenCastEndedFn ended = shareEndedQuery.load(std::memory_order_acquire);
    return ended && ended() != FALSE;
}
