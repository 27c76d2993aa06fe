// One ALSA PCM opened for capture, read without waiting. Used by the wave-in
// device thread; it is not safe to call from two threads at once.
#pragma once

#include "platform/wavein/sound_source.h"
#include "platform/wavein/wave_format.h"

#include <poll.h>

#include <cstdint>

typedef struct _snd_pcm snd_pcm_t;

namespace wavein {

class AlsaCapture : public SoundSource {
public:
    AlsaCapture() = default;
    AlsaCapture(const AlsaCapture&) = delete;
    AlsaCapture& operator=(const AlsaCapture&) = delete;
    ~AlsaCapture() override;

    // Whether the format is one we capture: PCM, 8 or 16 bits, 1 or 2
    // channels, a consistent block alignment.
    static bool supports(const WAVEFORMATEX& format);

    // Opens the PCM for the format. ALSA's null PCM, which "captures"
    // endless silence, is no input and counts as no device.
    enum class OpenResult { Opened, NoDevice, Busy, FormatRefused };
    OpenResult open(const char* pcmName, const WAVEFORMATEX& format);
    void close();

    // Starts capturing from an empty buffer; false when ALSA refuses.
    bool start();
    // Stops capturing and drops what was not read.
    void stop();

    // The descriptors to poll for sound; returns how many were filled in.
    int pollDescriptors(pollfd* descriptors, int space);
    // Whether the polled descriptors say that sound can be read.
    bool readable(pollfd* descriptors, int count);

    std::int64_t nextFrameTime() override;
    // An overrun is recovered from at once and reported as kRecovered.
    long read(void* into, long frames) override;
    std::int64_t now() override;

private:
    snd_pcm_t* pcm_ = nullptr;
    unsigned rate_ = 0;
};

// Whether a PCM is a sound input: it opens for capture (probed without
// waiting and closed again) and is not ALSA's null PCM.
bool canCapture(const char* pcmName);

} // namespace wavein
