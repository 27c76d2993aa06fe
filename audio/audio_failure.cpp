#include "audio/audio_failure.h"

#include "shared/recording_state.h"
#include "platform/avifile/avifile.h"
#include "platform/framework/message_box.h"
#include "platform/kernel/process_end.h"
#include "platform/framework/window_messages.h"
#include "text/decode_text.h"

void failAudioStart(const char* text)
{
    // The recording could not be made: no empty file is left behind.
    if (recordingState.aviFile)
        avifile::AVIFileAbandon(recordingState.aviFile);
    recordingState.aviFile = nullptr;
    platform::AfxMessageBox(text, MB_OK, 0);
    // Called on worker threads while the user-interface thread runs on. A
    // recording that could not start is a failure: not exit code 0.
    platform::endProcess(1);
}

void tellSoundInputLost()
{
    platform::postMessageBox(decodeText("lltpkonlnncqiblcezvyynnwawpycnvxtbzrojgaunxiqqrwimqrhiorhxquhfkxycddhoblygohhxdhzimlpbjupunbxwizratdxxadzenrsyirlhzyiujvvfxtyhtqxnibnhofppbhixflkaxasyqtczjtpgbvlcoahiniheiqpthanwqmeitektltizrnxfgupzpywhatqrhllfxnsdlwcbkqyzgbycgwnhdlwkidqgwy", 0x4E17).c_str());
}
