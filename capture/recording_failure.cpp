#include "capture/recording_failure.h"

#include "platform/framework/message_box.h"
#include "platform/framework/window_messages.h"

#include <cstdlib>

void failRecording(const std::string& text)
{
    platform::AfxMessageBox(text.c_str(), MB_OK, 0);
    std::exit(1);
}
