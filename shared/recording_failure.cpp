#include "shared/recording_failure.h"

#include "platform/avifile/avifile.h"
#include "platform/framework/message_box.h"
#include "platform/framework/process_end.h"
#include "platform/framework/window_messages.h"
#include "shared/recording_state.h"
#include "shared/unfinished_recording.h"

void failRecording(Subsystem subsystem, const std::string& text)
{
    // No empty file is left behind.
    if (recordingState.aviFile)
        avifile::AVIFileAbandon(recordingState.aviFile);
    recordingState.aviFile = nullptr;
    settleUnfinishedRecording();
    // Also on standard error: where the display cannot be painted on (too
    // few colours, too little memory) the box may show nothing legible.
    reportError(subsystem, "%s", text.c_str());
    platform::AfxMessageBox(text.c_str(), MB_OK, 0);
    platform::endProcess(1, platform::ExitHandlers::Skip);
}
