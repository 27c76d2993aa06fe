// The sound input lost during a recording, as when the sound server ends:
// Trelvik records with the harness's tone, the harness's PulseAudio server
// is killed halfway, and the recording goes on. The user is told once, on
// screen, in a message box that does not stop the recording. Meanwhile the
// silence goes into the file as time passes: what is on disk keeps sound
// as long as picture. Stop completes the file, whose sound lasts as long as
// its picture: the tone up to the loss, silence after it.
#include "shared/resource_ids.h"
#include "tests/audio/recorded_sound.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The panel's frame rate as it starts.
constexpr int kFramesPerSecond = 15;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The picture and sound that the file holds on disk as far as its indexes
// have come: frames at the panel's rate, MP3 bytes at 16000 a second. Both
// come from one update of the indexes: the picture's is read before and
// after the sound's until it stands still.
struct OnDisk {
    double picture;
    double sound;
};

OnDisk onDisk(const fs::path& file)
{
    for (;;) {
        const std::size_t frames = avi_test::standardIndex(file, 1).size();
        std::uint64_t bytes = 0;
        for (const avi_test::IndexEntry& chunk : avi_test::standardIndex(file, 0))
            bytes += chunk.size;
        if (avi_test::standardIndex(file, 1).size() == frames)
            return {static_cast<double>(frames) / kFramesPerSecond, static_cast<double>(bytes) / 16000};
    }
}

TEST(SoundLost, TheRecordingGoesOnWithSilenceAndTheUserIsToldOnce)
{
    const char* soundServer = std::getenv("HARNESS_SOUND_PID");
    ASSERT_NE(soundServer, nullptr) << "runs under the harness with its sound server";
    Screen screen;
    const fs::path folder = makeFolder("sound-lost");
    Program trelvik(folder);
    const HWND panel = screen.waitForPanel();
    ASSERT_NE(panel, 0u) << trelvik.output();

    screen.clickControl(panel, IDC_START);
    const Clock::time_point started = Clock::now();
    ASSERT_TRUE(pollUntil([&] { return trelvik.recording(); })) << trelvik.output();
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(kill(std::atoi(soundServer), SIGKILL), 0);
    const double lostAt = secondsSince(started);

    // A framework message box is captioned with the program's name.
    const HWND box = screen.waitForWindow("trelvik");
    ASSERT_NE(box, 0u) << trelvik.output();
    const double toldAfter = secondsSince(started) - lostAt;
    // The recording goes on meanwhile; no second box comes. The file on
    // disk, 3 and 6 s of picture after the loss, holds as much sound as
    // picture: the silence is written as time passes, a block (a second) at
    // a time.
    const fs::path recording = waitForAviFile(folder);
    ASSERT_FALSE(recording.empty());
    std::set<HWND> boxes{box};
    for (const double after : {3.0, 6.0}) {
        const auto frames = static_cast<std::size_t>((lostAt + after) * kFramesPerSecond);
        ASSERT_TRUE(pollUntil([&] {
            if (const HWND shown = screen.findWindow("trelvik"))
                boxes.insert(shown);
            return avi_test::standardIndex(recording, 1).size() >= frames;
        })) << trelvik.output();
        const OnDisk written = onDisk(recording);
        std::printf("%.0f s after the loss the file holds %.2f s of picture and %.2f s of sound\n", after,
                    written.picture, written.sound);
        EXPECT_GT(written.sound, written.picture - 1.5) << after << " s after the loss";
        EXPECT_LT(written.sound, written.picture + 0.5) << after << " s after the loss";
    }
    EXPECT_TRUE(trelvik.recording());
    // The stop hotkey, while the box stands over the panel.
    screen.key("ctrl+F10");
    const Clock::time_point stopped = Clock::now();
    ASSERT_TRUE(pollUntil([&] { return !trelvik.recording(); })) << trelvik.output();
    const double stopSeconds = secondsSince(stopped);
    if (const HWND shown = screen.findWindow("trelvik"))
        boxes.insert(shown);
    EXPECT_EQ(boxes.size(), 1u) << "one message";
    EXPECT_TRUE(screen.exists(box)) << "the box stays until the user closes it";
    EXPECT_TRUE(trelvik.running());

    const std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    sound_test::expectSoundAsLongAsPicture(files[0], kFramesPerSecond);
    const double picture = sound_test::pictureSeconds(files[0], kFramesPerSecond);
    const std::vector<std::int16_t> sound = sound_test::decodedSound(files[0]);
    std::printf("sound lost %.2f s after Start, told %.2f s later; Stop took %.2f s; picture %.2f s "
                "(%zu frames decoded), sound %.2f s\n",
                lostAt, toldAfter, stopSeconds, picture, avi_test::packets(files[0], "v").size(),
                sound_test::soundSeconds(sound));
    // The picture starts a little after the click, the input's latency
    // shifts the moment of loss: a second's margin on either side.
    const sound_test::Stretch before = sound_test::stretch(sound, 0.5, lostAt - 1.0);
    EXPECT_GT(before.level, 3000.0) << "the tone before the loss";
    // The tone, not its exact pitch: on a busy machine the sound server
    // itself may skip.
    EXPECT_NEAR(before.frequency, 440.0, 20.0);
    ASSERT_GT(picture, lostAt + 2.0);
    EXPECT_LT(sound_test::stretch(sound, lostAt + 1.0, picture - 0.1).level, 1.0) << "silence after it";
}

} // namespace
