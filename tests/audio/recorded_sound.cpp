/*
 * Measures finished recordings by running ffprobe and ffmpeg on them and working on what the tools
 * print. Decoded samples go to stretch for level and pitch or to burstOnsets for the starts of
 * bursts, while flashes scans decoded frames for the square. The two expect functions turn these
 * measurements into gtest checks and return nothing, so a failure shows only in the running test.
 * Nothing is kept between calls: each function given a path runs the tools afresh.
 */
#include "tests/audio/recorded_sound.h"

#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/wavein/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace sound_test {

std::string streamList(const fs::path& file)
{
    return avi_test::run("ffprobe -v error -show_entries "
                         "stream=index,codec_type,codec_name,sample_rate,channels -of csv=p=0 " +
                         avi_test::quoted(file))
        .out;
}

double pictureSeconds(const fs::path& file, int framesPerSecond)
{
    // A stream without frames has no count ("N/A").
    const std::string frames = avi_test::streamValues(file, "v:0")["nb_frames"];
    // Only digits reach std::stod, which throws on text such as "N/A".
    const bool counted = !frames.empty() && frames.find_first_not_of("0123456789") == std::string::npos;
    return counted ? std::stod(frames) / framesPerSecond : 0.0;
}

std::vector<std::int16_t> decodedSound(const fs::path& file)
{
    std::string raw = avi_test::run("ffmpeg -nostdin -v error -i " + avi_test::quoted(file) +
                                    " -map 0:a:0 -f s16le -ac 2 -ar 44100 -")
                          .out;
    // Two bytes make a sample, so empty output gives an empty vector and an odd last byte is
    // dropped.
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

Stretch stretch(const std::vector<std::int16_t>& sound, double from, double to)
{
    // A picture shorter than the stretch asked for has no such stretch.
    if (from < 0 || to <= from)
        return {0, 0};
    // Counted in stereo frames: from 0.5 s is frame 22050, which begins at element 44100 of the
    // interleaved samples.
    const auto first = static_cast<std::size_t>(from * kRate);
    const auto frames = static_cast<std::size_t>((to - from) * kRate);
    if (sound.size() / 2 < first + frames)
        return {0, 0};
    const std::int16_t* at = sound.data() + 2 * first;
    return {toneLevel(at, frames), toneFrequency(at, frames, kRate)};
}

void expectSoundAsLongAsPicture(const fs::path& file, int framesPerSecond)
{
    // A fatal failure leaves this function only; the caller's later checks still run.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(streamList(file), kStreamsWithSound) << file;
    const double picture = pictureSeconds(file, framesPerSecond);
    // A Stop before the first frame leaves a picture with nothing to decode,
    // which ffmpeg reports; the sound still decodes.
    if (picture > 0)
        EXPECT_EQ(avi_test::decodeErrors(file), "") << file;
    else
        EXPECT_EQ(avi_test::run("ffmpeg -nostdin -v error -i " + avi_test::quoted(file) +
                                " -map 0:a -f null -")
                      .errors,
                  "")
            << file;
    EXPECT_NEAR(soundSeconds(decodedSound(file)), picture, 0.1) << file;
}

void expectToneThroughout(const fs::path& file, int framesPerSecond)
{
    const double picture = pictureSeconds(file, framesPerSecond);
    const std::vector<std::int16_t> sound = decodedSound(file);
    EXPECT_GT(stretch(sound, 0.03, 0.13).level, 3000.0) << "the opening";
    // A picture of 0.07 s or less leaves no stretch here; the zeros that come back fail the checks
    // below.
    const Stretch whole = stretch(sound, 0.05, picture - 0.02);
    EXPECT_NEAR(whole.frequency, 440.0, 0.1);
    EXPECT_GT(whole.level, 3000.0);
    EXPECT_GT(stretch(sound, picture - 0.1, picture).level, 3000.0) << "the close";
    EXPECT_NEAR(stretch(sound, picture - 0.12, picture - 0.02).frequency, 440.0, 2.0) << "the close";
}

std::vector<Flash> flashes(const fs::path& file, int framesPerSecond)
{
    // Times of the frames, and a patch of 8 x 8 pixels well inside the square
    // from each: a long recording's whole pictures would not fit in memory.
    avi_test::DecodedVideo video = avi_test::decodeVideo(file, 8, 8, "", "crop=8:8:56:56");
    EXPECT_EQ(video.errors, "");
    EXPECT_EQ(video.pts.size(), video.frames.size());
    std::vector<Flash> found;
    // Negative means no dark frame since the last flash, so a picture that opens light gives no
    // flash and a run of light frames counts once.
    double lastDark = -1;
    for (std::size_t i = 0; i < video.frames.size() && i < video.pts.size(); ++i) {
        const double time = static_cast<double>(video.pts[i]) / framesPerSecond;
        // Row 4, column 4 of the patch at three bytes a pixel, second byte: index 109.
        const std::uint8_t green = video.frames[i][(4 * 8 + 4) * 3 + 1];
        // Values from 64 to 192 change nothing, so a half-lit frame widens the gap between
        // lastDark and firstLight.
        if (green < 64) {
            lastDark = time;
        } else if (green > 192 && lastDark >= 0) {
            found.push_back({lastDark, time});
            lastDark = -1;
        }
    }
    return found;
}

std::vector<double> burstOnsets(const std::vector<std::int16_t>& stereo)
{
    constexpr std::size_t kWindow = kRate / 1000;
    // A sine of peak 16000 has an RMS of about 11314; a quarter of that is about 2828.
    constexpr double kThreshold = 16000 / std::sqrt(2.0) / 4;
    std::vector<double> onsets;
    // Starts at the full count so that a burst in the first window is also an onset.
    std::size_t quiet = 100;
    for (std::size_t at = 0; (at + kWindow) * 2 <= stereo.size(); at += kWindow) {
        double sum = 0;
        for (std::size_t i = at; i < at + kWindow; ++i)
            sum += static_cast<double>(stereo[2 * i]) * stereo[2 * i];
        const bool loud = std::sqrt(sum / kWindow) > kThreshold;
        if (loud && quiet >= 100)
            onsets.push_back(static_cast<double>(at) / kRate);
        // Any loud window restarts the count, so short dips inside a burst do not begin another.
        quiet = loud ? 0 : quiet + 1;
    }
    return onsets;
}

} // namespace sound_test
