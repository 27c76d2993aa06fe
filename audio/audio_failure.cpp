#include "audio/audio_failure.h"

#include "platform/framework/message_box.h"
#include "platform/framework/process_end.h"
#include "platform/framework/window_messages.h"
#include "text/decode_text.h"

void failAudioStart(const char* text)
{
    platform::AfxMessageBox(text, MB_OK, 0);
    // Called on worker threads while the user-interface thread runs on.
    platform::endProcess(0);
}

void tellSoundInputLost()
{
    platform::postMessageBox(decodeText("lltpkonlnncqiblcezvyynnwawpycnvxtbzrojgaunxiqqrwimqrhiorhxquhfkxycddhoblygohhxdhzimlpbjupunbxwizratdxxadzenrsyirlhzyiujvvfxtyhtqxnibnhofppbhixflkaxasyqtczjtpgbvlcoahiniheiqpthanwqmeitektltizrnxfgupzpywhatqrhllfxnsdlwcbkqyzgbycgwnhdlwkidqgwy", 0x4E17).c_str());
}
