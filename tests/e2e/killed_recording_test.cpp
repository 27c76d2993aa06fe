// A recording whose process is killed with SIGKILL: its file on disk still
// plays picture and sound up to within half a second of the kill, for
// ffmpeg and for GStreamer's avidemux alike, early in a recording as later.
// Trelvik is started from its panel (15 frames per second, sound on, as the
// panel starts) with the harness's PulseAudio tone as its sound input.
#include "shared/resource_ids.h"
#include "tests/audio/recorded_sound.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_probe.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kFramesPerSecond = 15;
// The file's head, before its first chunk of data.
constexpr std::uintmax_t kHeadBytes = 65548;
// What a killed recording may lose at its end.
constexpr double kMostLost = 0.5;

// Seconds of picture as ffmpeg reads it: the last frame's position plus one.
double ffmpegPicture(const fs::path& file)
{
    const std::vector<avi_test::Packet> video = avi_test::packets(file, "v");
    return video.empty() ? 0.0 : static_cast<double>(video.back().dts + 1) / kFramesPerSecond;
}

// "H:MM:SS.nnnnnnnnn" as seconds.
double clockSeconds(const std::string& text)
{
    int hours = 0, minutes = 0;
    double seconds = 0;
    return std::sscanf(text.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) == 3
               ? hours * 3600.0 + minutes * 60.0 + seconds
               : 0.0;
}

// GStreamer is given two minutes at most (a guard, not a time requirement):
// on a file whose audio stream has no indexed chunk, a pipeline that waits
// for that stream's pad never ends.

// Seconds of picture as GStreamer's avidemux hands it on: the last buffer's
// decoding time plus its duration (only key frames carry a presentation
// time).
double gstreamerPicture(const fs::path& file)
{
    const avi_test::CommandResult result = avi_test::run(
        "timeout 120 gst-launch-1.0 -v filesrc location=" + avi_test::quoted(file) +
        " ! avidemux name=d d.video_0 ! fakesink silent=false");
    double end = 0;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t dts = line.find("dts: ");
        const std::size_t duration = line.find("duration: ");
        if (line.find("chain") != std::string::npos && dts != std::string::npos &&
            duration != std::string::npos)
            end = clockSeconds(line.substr(dts + 5)) + clockSeconds(line.substr(duration + 10));
    }
    return end;
}

// Seconds of sound that GStreamer decodes from the file's audio stream.
double gstreamerSound(const fs::path& file)
{
    const avi_test::CommandResult result = avi_test::run(
        "timeout 120 gst-launch-1.0 -q filesrc location=" + avi_test::quoted(file) +
        " ! avidemux name=d d.audio_0 ! mpegaudioparse ! mpg123audiodec ! audioconvert ! audioresample"
        " ! audio/x-raw,format=S16LE,channels=2,rate=44100 ! fdsink fd=1");
    return static_cast<double>(result.out.size()) / (4.0 * sound_test::kRate);
}

// Starts a recording from the panel, kills the program `after` the file
// first holds data (within a frame or two of the first picture), and
// returns the file.
fs::path killedRecording(Screen& screen, const std::string& name, std::chrono::milliseconds after)
{
    const fs::path folder = makeFolder(name);
    Program trelvik(folder);
    const HWND panel = screen.waitForPanel();
    EXPECT_NE(panel, 0u) << trelvik.output();
    if (!panel)
        return {};
    screen.clickControl(panel, IDC_START);
    const fs::path file = waitForAviFile(folder);
    EXPECT_FALSE(file.empty()) << trelvik.output();
    std::error_code error;
    EXPECT_TRUE(pollUntil([&] { return !file.empty() && fs::file_size(file, error) > kHeadBytes; }));
    std::this_thread::sleep_until(Clock::now() + after);
    trelvik.signal(SIGKILL);
    EXPECT_EQ(trelvik.waitForExit(), 128 + SIGKILL);
    return file;
}

} // namespace

TEST(KilledRecording, PictureAndSoundPlayToWithinHalfASecondOfTheKill)
{
    ASSERT_EQ(avi_test::run("gst-launch-1.0 --version").exitCode, 0)
        << "GStreamer's gst-launch-1.0 is missing: scripts/setup.sh --tests installs it";
    Screen screen;
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());
    for (const auto after : {1500ms, 8000ms}) {
        const double kill = std::chrono::duration<double>(after).count();
        SCOPED_TRACE("killed " + std::to_string(kill) + " s after the first picture");
        const fs::path file = killedRecording(screen, "killed-" + std::to_string(after.count()), after);
        ASSERT_FALSE(file.empty());

        const double ffPicture = ffmpegPicture(file);
        const double ffSound = sound_test::soundSeconds(sound_test::decodedSound(file));
        const double gstPicture = gstreamerPicture(file);
        const double gstSound = gstreamerSound(file);
        std::printf("killed at %.2f s: ffmpeg plays %.2f s of picture and %.2f s of sound, "
                    "GStreamer %.2f s and %.2f s\n",
                    kill, ffPicture, ffSound, gstPicture, gstSound);
        EXPECT_EQ(sound_test::streamList(file), sound_test::kStreamsWithSound);
        EXPECT_GE(ffPicture, kill - kMostLost);
        EXPECT_GE(ffSound, kill - kMostLost);
        EXPECT_GE(gstPicture, kill - kMostLost);
        EXPECT_GE(gstSound, kill - kMostLost);
        // Sound and picture end together, give or take what each had not
        // yet put on disk.
        EXPECT_NEAR(gstSound, gstPicture, kMostLost);
    }
}
