// Whole recordings with sound, made by the recording thread on the harness's
// display while the harness's sound server plays a steady 440 Hz tone into
// the default input: the file holds MP3 sound as stream 0 and the picture as
// stream 1, and the sound is the tone from the picture's first moment to its
// last.
#include "tests/audio/sound_recording.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/wavein/tone.h"

#include <gtest/gtest.h>

#include <string>

using namespace sound_test;

namespace {

// Index, type, codec, rate and channels of every stream, one line each.
std::string streamList(const fs::path& file)
{
    return avi_test::run("ffprobe -v error -show_entries "
                         "stream=index,codec_type,codec_name,sample_rate,channels -of csv=p=0 " +
                         avi_test::quoted(file))
        .out;
}

// The streams of a recording with sound: MP3 first, then H.264.
const char* const kStreams = "0,mp3,audio,44100,2\n1,h264,video\n";

// The level and pitch of the sound in [from, to) seconds.
struct Stretch {
    double level;
    double frequency;
};

Stretch stretch(const std::vector<std::int16_t>& sound, double from, double to)
{
    const auto first = static_cast<std::size_t>(from * kRate);
    const auto frames = static_cast<std::size_t>((to - from) * kRate);
    if (sound.size() / 2 < first + frames)
        return {0, 0};
    const std::int16_t* at = sound.data() + 2 * first;
    return {toneLevel(at, frames), toneFrequency(at, frames, kRate)};
}

// A valid file whose sound lasts as long as its picture.
void expectSoundAsLongAsPicture(const fs::path& file, int framesPerSecond)
{
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(streamList(file), kStreams) << file;
    EXPECT_EQ(avi_test::decodeErrors(file), "") << file;
    const double picture = pictureSeconds(file, framesPerSecond);
    // MP3 sound comes in frames of 1152 samples: the last one is padded.
    EXPECT_NEAR(soundSeconds(decodedSound(file)), picture, 0.1) << file;
}

} // namespace

TEST(RecordingSound, SixSecondsOfToneFromThePicturesFirstMomentToItsLast)
{
    enterFolder("six-seconds");
    const fs::path file = record(15, waitMs(6000));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(streamList(file), kStreams);
    EXPECT_EQ(avi_test::decodeErrors(file), "");

    const double picture = pictureSeconds(file, 15);
    EXPECT_GT(picture, 5.0);
    const std::vector<std::int16_t> sound = decodedSound(file);
    EXPECT_NEAR(soundSeconds(sound), picture, 0.1);

    // The decoder puts out the first 25 ms of its sound as silence; the tone
    // follows at once, not seconds later, and goes on to the picture's end,
    // where it stops short. (The pitch is measured clear of the two edges.)
    const Stretch opening = stretch(sound, 0.03, 0.13);
    EXPECT_GT(opening.level, 3000.0);
    const Stretch whole = stretch(sound, 0.05, picture - 0.02);
    EXPECT_NEAR(whole.frequency, 440.0, 0.1);
    EXPECT_GT(whole.level, 3000.0);
    const Stretch closing = stretch(sound, picture - 0.1, picture);
    EXPECT_GT(closing.level, 3000.0);
    EXPECT_NEAR(stretch(sound, picture - 0.12, picture - 0.02).frequency, 440.0, 2.0);
}

TEST(RecordingSound, RecordingsStoppedAtOnceAreValidOneAfterAnother)
{
    enterFolder("stopped-at-once");
    // Stop 0.3 s after Start: the picture may not have begun yet.
    const fs::path first = record(15, waitMs(300));
    expectSoundAsLongAsPicture(first, 15);
    const fs::path second = record(25, waitMs(1500));
    expectSoundAsLongAsPicture(second, 25);
    EXPECT_GT(pictureSeconds(second, 25), 1.0);
    EXPECT_GT(stretch(decodedSound(second), 0.03, 1.0).level, 3000.0);
}
