#include "capture/recording_failure.h"

#include "capture/unfinished_recording.h"
#include "shared/recording_state.h"
#include "platform/avifile/avifile.h"
#include "platform/framework/message_box.h"
#include "platform/kernel/process_end.h"
#include "platform/framework/window_messages.h"

#include <cstdio>

void failRecording(const std::string& text)
{
    // No empty file is left behind.
    if (recordingState.aviFile)
        avifile::AVIFileAbandon(recordingState.aviFile);
    recordingState.aviFile = nullptr;
    settleUnfinishedRecording();
    // Also on standard error: where the display cannot be painted on (too
    // few colours, too little memory) the box may show nothing legible.
    std::fprintf(stderr, "trelvik: %s\n", text.c_str());
    platform::AfxMessageBox(text.c_str(), MB_OK, 0);
    // Called on worker threads while the user-interface thread runs on.
    platform::endProcess(1);
}
