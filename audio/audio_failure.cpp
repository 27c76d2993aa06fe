#include "audio/audio_failure.h"

#include "platform/framework/message_box.h"
#include "platform/framework/process_end.h"
#include "platform/framework/window_messages.h"

void failAudioStart(const char* text)
{
    platform::AfxMessageBox(text, MB_OK, 0);
    // Called on worker threads while the user-interface thread runs on.
    platform::endProcess(0);
}
