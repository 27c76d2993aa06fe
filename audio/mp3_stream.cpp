#include "audio/mp3_stream.h"

#include "audio/mp3_format.h"
#include "audio/mp3_write.h"
#include "platform/avifile/avifile.h"
#include "shared/error_report.h"
#include "shared/recording_state.h"

#include <lame/lame.h>

#include <cstdio>

namespace {

// Four one-second PCM blocks: far more than the encoder can give back for
// one block (7200 + 1.25 x 44100 bytes) or for its flush (7200 bytes).
constexpr int kMp3BufferSize = 705600;
constexpr int kFlushCapacity = 7200;
// Every MPEG audio layer III decoder puts out a frame's sound this many
// samples after the encoder's output holds it (its synthesis filter bank).
constexpr int kDecoderDelay = 529;

lame_global_flags* mp3Encoder = nullptr;
unsigned char* mp3Buffer = nullptr;
int mp3ByteCount = 0;
avifile::PAVISTREAM audioStream = nullptr;
DWORD audioPosition = 0;

// The common write step: the encoder's last result into the stream.
void writeMp3Bytes()
{
    std::optional<Mp3Write> write = planMp3Write(audioPosition, mp3ByteCount);
    if (write && audioStream)
        avifile::AVIStreamWrite(audioStream, write->start, write->samples, mp3Buffer, write->bytes, 0,
                                nullptr, nullptr);
}

} // namespace

void openMp3Encoder()
{
    mp3Buffer = new unsigned char[kMp3BufferSize]();
    mp3Encoder = lame_init();
    if (!mp3Encoder) {
        reportError(Subsystem::Sound, "the MP3 encoder could not be set up; the recording has no sound");
        return;
    }
    lame_set_in_samplerate(mp3Encoder, 44100);
    lame_set_num_channels(mp3Encoder, 2);
    // LAME begins its stream with a frame held for an MP3 file's VBR header,
    // which only a file writer fills in afterwards. In the AVI stream it would
    // be a frame of silence that puts all the sound 26 ms late.
    lame_set_bWriteVbrTag(mp3Encoder, 0);
    lame_init_params(mp3Encoder);
}

int mp3SoundDelay()
{
    return mp3Encoder ? lame_get_encoder_delay(mp3Encoder) + kDecoderDelay : 0;
}

void createAudioStream()
{
    avifile::AVISTREAMINFOA info{};
    info.fccType = avifile::streamtypeAUDIO;
    info.dwFlags = avifile::AVISTREAMINFO_DISABLED;
    info.dwScale = 1;
    info.dwRate = 16000;
    info.dwQuality = 0xFFFFFFFF;
    info.dwSampleSize = 1;
    audioStream = nullptr;
    if (avifile::AVIFileCreateStreamA(recordingState.aviFile, &audioStream, &info) != avifile::AVIERR_OK)
        audioStream = nullptr;
    if (audioStream)
        avifile::AVIStreamSetFormat(audioStream, 0, &mp3Format, sizeof mp3Format);
    audioPosition = 0;
}

void writeAudioBlock(const char* data, DWORD byteCount)
{
    if (!mp3Encoder)
        return;
    int frames = static_cast<int>(byteCount / 4);
    // LAME's bound for the bytes that n frames can give: 7200 + 1.25 n.
    int capacity = kFlushCapacity + frames + frames / 4;
    auto* samples = reinterpret_cast<short*>(const_cast<char*>(data));
    mp3ByteCount = lame_encode_buffer_interleaved(mp3Encoder, samples, frames, mp3Buffer, capacity);
    writeMp3Bytes();
}

void finishAudioStream()
{
    if (!mp3Encoder)
        return;
    mp3ByteCount = lame_encode_flush(mp3Encoder, mp3Buffer, kFlushCapacity);
    lame_close(mp3Encoder);
    mp3Encoder = nullptr;
    writeMp3Bytes();
}

void releaseAudioStream()
{
    delete[] mp3Buffer;
    mp3Buffer = nullptr;
    if (audioStream)
        avifile::AVIStreamRelease(audioStream);
    audioStream = nullptr;
}
