// Stretches 16-bit stereo sound by a ratio near 1 with libsamplerate's
// band-limited (sinc) converter, one piece after the other: the ratio may
// change from piece to piece and the converter glides between them. Its
// buffers are part of the object (about 1 MB), made with it once per
// recording; converting allocates nothing.
#pragma once

#include <samplerate.h>

class SoundStretcher {
public:
    SoundStretcher() = default;
    SoundStretcher(const SoundStretcher&) = delete;
    SoundStretcher& operator=(const SoundStretcher&) = delete;
    ~SoundStretcher() { close(); }

    // The longest piece convert() takes, in frames: a wave-in buffer.
    static constexpr long kMostFrames = 44100;
    static constexpr int kChannels = 2;
    // Room for a piece stretched by the most the rate control allows, and the
    // frames the converter held back.
    static constexpr long kMostOut = kMostFrames + kMostFrames / 20 + 4096;

    // Sets up a converter for a new stream; false (with a message printed)
    // when the library cannot.
    bool open();
    void close();
    bool isOpen() const { return state_ != nullptr; }

    struct Output {
        const char* data;  // 16-bit stereo frames, valid until the next call
        long frames;
    };

    // Converts the next piece of up to kMostFrames frames (stretch: frames
    // out per frame in). The converter holds back a few frames that it needs
    // to look ahead; they come with the next piece or with finish().
    Output convert(const char* pcm, long frames, double stretch);

    // The frames still held back, at the end of the stream.
    Output finish(double stretch);

private:
    long run(long frames, double stretch, bool last, long produced);

    SRC_STATE* state_ = nullptr;
    float inputSamples_[kMostFrames * kChannels];
    float outputSamples_[kMostOut * kChannels];
    short outputPcm_[kMostOut * kChannels];
};
