#include "capture/recording_failure.h"

#include "capture/unfinished_recording.h"
#include "shared/recording_state.h"
#include "platform/avifile/avifile.h"
#include "platform/framework/message_box.h"
#include "platform/framework/process_end.h"
#include "platform/framework/window_messages.h"

void failRecording(const std::string& text)
{
    // No empty file is left behind.
    if (recordingState.aviFile)
        avifile::AVIFileAbandon(recordingState.aviFile);
    recordingState.aviFile = nullptr;
    settleUnfinishedRecording();
    platform::AfxMessageBox(text.c_str(), MB_OK, 0);
    // Called on worker threads while the user-interface thread runs on.
    platform::endProcess(1);
}
