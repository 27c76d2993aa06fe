#include "audio/sound_stretcher.h"

#include "shared/error_report.h"

namespace {

constexpr int kChannels = 2;
// Room for a piece stretched by the most the rate control allows, and the
// frames the converter held back.
constexpr long kMostOut = SoundStretcher::kMostFrames + SoundStretcher::kMostFrames / 20 + 4096;

float inputSamples[SoundStretcher::kMostFrames * kChannels];
float outputSamples[kMostOut * kChannels];
short outputPcm[kMostOut * kChannels];

} // namespace

bool SoundStretcher::open()
{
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

// Feeds the converter `frames` frames from inputSamples; what it gives goes
// into outputSamples after the `produced` frames already there.
long SoundStretcher::run(long frames, double stretch, bool last, long produced)
{
    SRC_DATA data{};
    data.data_in = inputSamples;
    data.input_frames = frames;
    data.src_ratio = stretch;
    data.end_of_input = last ? 1 : 0;
    while (true) {
        data.data_out = outputSamples + produced * kChannels;
        data.output_frames = kMostOut - produced;
        if (src_process(state_, &data) != 0)
            return produced;
        produced += data.output_frames_gen;
        data.data_in += data.input_frames_used * kChannels;
        data.input_frames -= data.input_frames_used;
        // Done when all input is taken and, at the end, nothing more comes.
        if (data.input_frames == 0 && (!last || data.output_frames_gen == 0))
            return produced;
        if (produced == kMostOut)
            return produced;
    }
}

SoundStretcher::Output SoundStretcher::convert(const char* pcm, long frames, double stretch)
{
    if (frames > kMostFrames)
        frames = kMostFrames;
    src_short_to_float_array(reinterpret_cast<const short*>(pcm), inputSamples,
                             static_cast<int>(frames * kChannels));
    const long produced = run(frames, stretch, false, 0);
    src_float_to_short_array(outputSamples, outputPcm, static_cast<int>(produced * kChannels));
    return {reinterpret_cast<const char*>(outputPcm), produced};
}

SoundStretcher::Output SoundStretcher::finish(double stretch)
{
    const long produced = run(0, stretch, true, 0);
    src_float_to_short_array(outputSamples, outputPcm, static_cast<int>(produced * kChannels));
    return {reinterpret_cast<const char*>(outputPcm), produced};
}
