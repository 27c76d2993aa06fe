#include "audio/audio_failure.h"

#include "platform/framework/message_box.h"
#include "platform/framework/window_messages.h"

#include <cstdlib>

void failAudioStart(const char* text)
{
    platform::AfxMessageBox(text, MB_OK, 0);
    std::exit(0);
}
