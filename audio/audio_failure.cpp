#include "audio/audio_failure.h"

#include "platform/framework/message_box.h"
#include "text/decode_text.h"

void tellSoundInputLost()
{
    platform::postMessageBox(decodeText("lltpkonlnncqiblcezvyynnwawpycnvxtbzrojgaunxiqqrwimqrhiorhxquhfkxycddhoblygohhxdhzimlpbjupunbxwizratdxxadzenrsyirlhzyiujvvfxtyhtqxnibnhofppbhixflkaxasyqtczjtpgbvlcoahiniheiqpthanwqmeitektltizrnxfgupzpywhatqrhllfxnsdlwcbkqyzgbycgwnhdlwkidqgwy", 0x4E17).c_str());
}
