/*
 * Both notices carry no data: the message number alone tells the panel what happened, with both
 * parameters 0.
 */
#include "capture/panel_notices.h"

#include "platform/framework/window_calls.h"
#include "shared/recording_state.h"
#include "shared/resource_ids.h"

void tellPanelPicturesBegin()
{
    platform::PostMessageA(recordingState.dialogWindow, WM_PICTURESBEGIN, 0, 0);
}

void tellPanelRecordingEnded()
{
    platform::PostMessageA(recordingState.dialogWindow, WM_RECORDINGENDED, 0, 0);
}
