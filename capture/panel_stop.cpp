/*
 * Imitates a click on Stop, leaving the flag to the panel's handler.
 */
#include "capture/panel_stop.h"

#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "shared/recording_state.h"
#include "shared/resource_ids.h"

#include <atomic>

void pressStopOnPanel()
{
    // Without the fallback, endUnrecorded would wait for the flag forever.
    if (!platform::PostMessageA(recordingState.dialogWindow, WM_COMMAND,
                                MAKEWPARAM(IDC_STOP, BN_CLICKED), 0))
        recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
}
