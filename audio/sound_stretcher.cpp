/*
 * Carries 16-bit sound through a libsamplerate state and back, as floats in between. open() comes
 * first, since convert() and finish() need the state it makes. Both go through run(), which
 * repeats the library call until the input is used up, and finish() ends the stream.
 */
#include "audio/sound_stretcher.h"

#include "shared/error_report.h"

bool SoundStretcher::open()
{
    // Frees the state of an earlier stream, which would otherwise leak when replaced.
    close();
    int error = 0;
    state_ = src_new(SRC_SINC_FASTEST, kChannels, &error);
    if (!state_)
        reportError(Subsystem::Sound, "the sound's clock cannot be corrected (%s)", src_strerror(error));
    return state_ != nullptr;
}

void SoundStretcher::close()
{
    if (state_)
        src_delete(state_);
    state_ = nullptr;
}

// Feeds the converter `frames` frames from inputSamples_; what it gives goes
// into outputSamples_ after the `produced` frames already there.
long SoundStretcher::run(long frames, double stretch, bool last, long produced)
{
    SRC_DATA data{};
    data.data_in = inputSamples_;
    data.input_frames = frames;
    data.src_ratio = stretch;
    data.end_of_input = last ? 1 : 0;
    // One call may use only part of the input, so input and output both move on by what it
    // reports.
    while (true) {
        data.data_out = outputSamples_ + produced * kChannels;
        data.output_frames = kMostOut - produced;
        if (src_process(state_, &data) != 0)
            return produced;
        produced += data.output_frames_gen;
        data.data_in += data.input_frames_used * kChannels;
        data.input_frames -= data.input_frames_used;
        // Done when all input is taken and, at the end, nothing more comes.
        if (data.input_frames == 0 && (!last || data.output_frames_gen == 0))
            return produced;
        // Without room a further call could give nothing, and the loop might not end.
        if (produced == kMostOut)
            return produced;
    }
}

SoundStretcher::Output SoundStretcher::convert(const char* pcm, long frames, double stretch)
{
    // A longer piece would overrun inputSamples_; frames past the limit are dropped.
    if (frames > kMostFrames)
        frames = kMostFrames;
    src_short_to_float_array(reinterpret_cast<const short*>(pcm), inputSamples_,
                             static_cast<int>(frames * kChannels));
    const long produced = run(frames, stretch, false, 0);
    src_float_to_short_array(outputSamples_, outputPcm_, static_cast<int>(produced * kChannels));
    return {reinterpret_cast<const char*>(outputPcm_), produced};
}

SoundStretcher::Output SoundStretcher::finish(double stretch)
{
    // No new input goes in: the end flag alone brings out the held frames.
    const long produced = run(0, stretch, true, 0);
    src_float_to_short_array(outputSamples_, outputPcm_, static_cast<int>(produced * kChannels));
    return {reinterpret_cast<const char*>(outputPcm_), produced};
}
