/*
 * Builds the list whose positions serve as device numbers: the default input first if it opens,
 * then the capture devices card by card. Nothing is cached, so a number can shift when hardware
 * changes, and without a default the cards begin at 0.
 */
#include "platform/wavein/input_devices.h"

#include "platform/wavein/alsa_capture.h"

#include <alsa/asoundlib.h>

namespace wavein {

namespace {

void addCardInputs(int card, std::vector<std::string>& names)
{
    std::string control = "hw:" + std::to_string(card);
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, control.c_str(), 0) < 0)
        return;
    snd_pcm_info_t* info;
    snd_pcm_info_alloca(&info);
    // ALSA's search starts from -1 and sets -1 again after the last device.
    int device = -1;
    while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
        snd_pcm_info_set_device(info, static_cast<unsigned>(device));
        snd_pcm_info_set_subdevice(info, 0);
        snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
        // The query fails for a device without a capture stream, which leaves playback-only
        // devices out.
        if (snd_ctl_pcm_info(ctl, info) >= 0)
            names.push_back("plughw:" + std::to_string(card) + "," + std::to_string(device));
    }
    snd_ctl_close(ctl);
}

} // namespace

std::vector<std::string> inputDeviceNames()
{
    std::vector<std::string> names;
    if (canCapture(kDefaultInput))
        names.emplace_back(kDefaultInput);
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0)
        addCardInputs(card, names);
    return names;
}

} // namespace wavein
