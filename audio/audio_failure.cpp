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
    // "录音设备已断开（声音服务停止或设备被拔出）。录像继续进行，此后录下的声音为静音。"
    // (The recording device was disconnected (the sound server stopped or the device was
    // unplugged). The recording goes on; the sound recorded from now on is silence.)
    platform::postMessageBox(decodeText("lltpkonlnncqiblcezvyynnwawpycnvxtbzrojgaunxiqqrwimqrhiorhxquhfkxycddhoblygohhxdhzimlpbjupunbxwizratdxxadzenrsyirlhzyiujvvfxtyhtqxnibnhofppbhixflkaxasyqtczjtpgbvlcoahiniheiqpthanwqmeitektltizrnxfgupzpywhatqrhllfxnsdlwcbkqyzgbycgwnhdlwkidqgwy", 0x4E17).c_str());
}
