// Sound recordings without a picture, against the harness's PulseAudio
// server whose default source carries a steady 440 Hz tone. The test drives
// the audio side as the recording engine does and reads the files back with
// ffprobe and ffmpeg.
#include "audio/mp3_format.h"
#include "audio/wave_capture.h"
#include "platform/avifile/avifile.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/worker_thread.h"
#include "shared/picture_times.h"
#include "shared/recording_state.h"
#include "tests/platform/wavein/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The recorder's process-wide state; this program stands where it would be.
RecordingState recordingState;

namespace {

constexpr unsigned kRate = 44100;

std::string scratchPath(const char* name)
{
    const char* dir = std::getenv("HARNESS_DIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// One recording of the given length: file opened, sound started, the
// picture's span given, the end requested and awaited, file closed.
void record(const std::string& path, DWORD milliseconds)
{
    avifile::AVIFileInit();
    ASSERT_EQ(avifile::AVIFileOpenA(&recordingState.aviFile, path.c_str(),
                                    avifile::OF_WRITE | avifile::OF_CREATE, nullptr),
              avifile::AVIERR_OK);
    PictureTimes picture;
    auto sound = std::make_unique<SoundCapture>(picture);
    startAudioCapture(*sound);
    ASSERT_EQ(recordingState.audioHandshake.load(), AudioHandshake::running);
    const DWORD start = platform::timeGetTime();
    picture.setStart(start);
    platform::Sleep(milliseconds);
    picture.setEnd(start + milliseconds);
    recordingState.audioHandshake.store(AudioHandshake::finishRequested, std::memory_order_release);
    while (recordingState.audioHandshake.load(std::memory_order_acquire) == AudioHandshake::finishRequested)
        platform::Sleep(100);
    // The audio thread ends, teardown included, as at the program's end.
    platform::joinWorkerThreads();
    EXPECT_EQ(avifile::AVIFileRelease(recordingState.aviFile), avifile::AVIERR_OK);
    avifile::AVIFileExit();
}

std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, got);
        pclose(pipe);
    }
    return out;
}

// codec, type, sample rate and channels of every stream, one line each.
std::string streams(const std::string& path)
{
    return commandOutput("ffprobe -v error -show_entries stream=codec_name,codec_type,sample_rate,channels "
                         "-of csv=p=0 '" + path + "'");
}

// The file's sound decoded to 16-bit stereo at 44100 Hz.
std::vector<std::int16_t> decodedSound(const std::string& path)
{
    std::string raw = commandOutput("ffmpeg -v error -i '" + path + "' -map 0:a:0 -f s16le -ac 2 -ar 44100 -");
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

double seconds(const std::vector<std::int16_t>& stereo)
{
    return static_cast<double>(stereo.size() / 2) / kRate;
}

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The body of the first chunk with the given id in the file's header list.
std::vector<unsigned char> headerChunk(const std::vector<char>& file, const char* id)
{
    auto at = std::search(file.begin(), file.end(), id, id + 4);
    if (at == file.end() || file.end() - at < 8)
        return {};
    std::uint32_t size;
    std::memcpy(&size, &*(at + 4), 4);
    if (static_cast<std::size_t>(file.end() - at - 8) < size)
        return {};
    return std::vector<unsigned char>(at + 8, at + 8 + size);
}

std::uint32_t dwordAt(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace

TEST(AudioCapture, TheSoundRunsFromStartToTheEndRequest)
{
    const std::string path = scratchPath("tone.avi");
    record(path, 3500);

    EXPECT_EQ(streams(path), "mp3,audio,44100,2\n");

    std::vector<std::int16_t> sound = decodedSound(path);
    // The last MP3 frame is padded: up to 26 ms more.
    EXPECT_NEAR(seconds(sound), 3.5, 0.1);
    // The tone reaches the moment of the end request: the block in hand
    // then and the partly filled one are in the file.
    const std::size_t endFrame = static_cast<std::size_t>(3.45 * kRate);
    const std::size_t lastSecond = endFrame - kRate;
    const std::size_t lastTenth = endFrame - kRate / 10;
    ASSERT_GE(sound.size() / 2, endFrame);
    EXPECT_NEAR(toneFrequency(sound.data() + 2 * lastSecond, kRate, kRate), 440.0, 1.0);
    EXPECT_GT(toneLevel(sound.data() + 2 * lastTenth, kRate / 10), 1000.0);

    // The stream header and the format, as stored.
    std::vector<char> file = fileBytes(path);
    std::vector<unsigned char> strh = headerChunk(file, "strh");
    ASSERT_EQ(strh.size(), 56u);
    EXPECT_EQ(std::memcmp(strh.data(), "auds", 4), 0);
    EXPECT_EQ(dwordAt(strh, 4), 0u);            // handler
    EXPECT_EQ(dwordAt(strh, 8), 1u);            // flags: disabled
    EXPECT_EQ(dwordAt(strh, 12), 0u);           // priority, language
    EXPECT_EQ(dwordAt(strh, 16), 0u);           // initial frames
    EXPECT_EQ(dwordAt(strh, 20), 1u);           // scale
    EXPECT_EQ(dwordAt(strh, 24), 16000u);       // rate
    EXPECT_EQ(dwordAt(strh, 28), 0u);           // start
    EXPECT_EQ(dwordAt(strh, 40), 0xFFFFFFFFu);  // quality
    EXPECT_EQ(dwordAt(strh, 44), 1u);           // sample size
    std::vector<unsigned char> strf = headerChunk(file, "strf");
    ASSERT_EQ(strf.size(), sizeof mp3Format);
    EXPECT_EQ(std::memcmp(strf.data(), &mp3Format, sizeof mp3Format), 0);
}

TEST(AudioCapture, ASecondRecordingStoppedAtOnceIsValid)
{
    const std::string path = scratchPath("short.avi");
    record(path, 400);
    EXPECT_EQ(streams(path), "mp3,audio,44100,2\n");
    EXPECT_NEAR(seconds(decodedSound(path)), 0.4, 0.1);
}
