#include "audio/audio_failure.h"

#include "platform/framework/message_box.h"
#include "text/decode_text.h"

void tellSoundInputLost()
{
    // "录音设备已断开（声音服务停止或设备被拔出）。录像继续进行，此后录下的声音为静音。"
    // (The recording device was disconnected (the sound server stopped or the device was
    // unplugged). The recording goes on; the sound recorded from now on is silence.)
    platform::postMessageBox(decodeText("lltpkonlnncqiblcezvyynnwawpycnvxtbzrojgaunxiqqrwimqrhiorhxquhfkxycddhoblygohhxdhzimlpbjupunbxwizratdxxadzenrsyirlhzyiujvvfxtyhtqxnibnhofppbhixflkaxasyqtczjtpgbvlcoahiniheiqpthanwqmeitektltizrnxfgupzpywhatqrhllfxnsdlwcbkqyzgbycgwnhdlwkidqgwy", 0x4E17).c_str());
}
