// The video part of a recording on a virtual display, with the real screen
// module, codec and AVI library: the file is read back by ffprobe and
// decoded by ffmpeg.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "capture/record_video.h"
#include "capture/recording.h"
#include "platform/avifile/avifile.h"
#include "shared/recording_state.h"
#include "tests/capture/run_command.h"
#include "tests/platform/ddraw_test_screen.h"
#include "text/configuration_texts.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace avifile;

namespace {

// Returns one key=value line per entry. Counting frames makes ffprobe decode the stream, so
// nb_read_frames is what can really be read and not a figure from a header. The shell sees the
// file name in single quotes, so it must not contain one itself.
std::string probe(const std::string& file, const char* entries)
{
    return runCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=" +
               std::string(entries) + " -of default=noprint_wrappers=1 '" + file + "'");
}

struct Rgb {
    int r, g, b;
};

// Every frame decoded to 8-bit RGB, and what ffmpeg said on the way.
struct Decoded {
    // Each frame holds width * height * 3 bytes, as R, G, B for one pixel after another.
    std::vector<std::vector<unsigned char>> frames;
    std::string errors;
};

// The raw output has no marks between frames, so width and height must be those of the video, or
// the cuts fall in the wrong places. Error text goes through a file beside the video because
// standard output carries the pixels.
Decoded decode(const std::string& file, int width, int height)
{
    Decoded d;
    const std::string errors = file + ".errors";
    std::string raw = runCommand("ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 - 2>'" +
                          errors + "'");
    d.errors = runCommand("cat '" + errors + "'");
    const size_t frameBytes = static_cast<size_t>(width) * height * 3;
    // At 320 x 240 a frame is 230400 bytes. A shorter remainder at the end is dropped, and empty
    // output gives no frames.
    for (size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes)
        d.frames.emplace_back(raw.begin() + at, raw.begin() + at + frameBytes);
    return d;
}

// The frame must hold at least one whole pixel, since the sums are divided by the pixel count.
Rgb average(const std::vector<unsigned char>& frame)
{
    long long sum[3] = {};
    for (size_t i = 0; i < frame.size(); ++i)
        sum[i % 3] += frame[i];
    const long long pixels = static_cast<long long>(frame.size() / 3);
    return Rgb{static_cast<int>(sum[0] / pixels), static_cast<int>(sum[1] / pixels),
               static_cast<int>(sum[2] / pixels)};
}

// Lossy compression and the conversion to RGB shift the colours a little. A red of 216 still
// passes for 255, while 215, exactly 40 away, does not.
bool near(const Rgb& c, int r, int g, int b)
{
    return std::abs(c.r - r) < 40 && std::abs(c.g - g) < 40 && std::abs(c.b - b) < 40;
}

class RecordVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(screen.display(), nullptr) << "no display";
        const char* dir = std::getenv("HARNESS_DIR");
        ASSERT_NE(dir, nullptr);
        folder = dir;
        codecHandlerText = "H264";
        directDrawLibraryText = "trelvik-ddraw.so";
        directDrawEntryText = "DirectDrawCreate";
        recordingState.framesPerSecond = 15;
        recordingState.drawCursor = 0;
        recordingState.captureLeft = 40;
        recordingState.captureTop = 30;
        recordingState.captureWidth = 320;
        recordingState.captureHeight = 240;
        screen.fill(0, 0, screen.width(), screen.height(), screen.pixel(255, 0, 0));
    }

    // Records into name; after the given time with the screen red, it turns
    // blue, and Stop comes after as long again.
    std::string record(const char* name, std::chrono::milliseconds each)
    {
        // The caller sets stopRequested before this call, which only ever sets it to stopped. That
        // lets a test have the stop in place before the recorder starts.
        const std::string file = folder + "/" + name;
        AVIFileInit();
        EXPECT_EQ(AVIFileOpenA(&recordingState.aviFile, file.c_str(), OF_WRITE | OF_CREATE,
                               nullptr),
                  AVIERR_OK);
        Recording video;
        // recordVideo occupies its own thread while this one repaints the screen and requests the
        // stop.
        std::thread recording([&video] { recordVideo(video); });
        std::this_thread::sleep_for(each);
        screen.fill(0, 0, screen.width(), screen.height(), screen.pixel(0, 0, 255));
        std::this_thread::sleep_for(each);
        recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
        // The join comes before the release below, so the recorder is finished with the AVI file,
        // and with the local it holds by reference, before either goes away.
        recording.join();
        EXPECT_EQ(AVIFileRelease(recordingState.aviFile), AVIERR_OK);
        AVIFileExit();
        return file;
    }

    void expectPlayableRedThenBlue(const std::string& file)
    {
        EXPECT_EQ(probe(file, "codec_name,width,height,r_frame_rate"),
                  "codec_name=h264\nwidth=320\nheight=240\nr_frame_rate=15/1\n");
        Decoded d = decode(file, 320, 240);
        EXPECT_EQ(d.errors, "");
        ASSERT_FALSE(d.frames.empty());
        // A picture half red and half blue averages about 127, 0, 127 and is near neither colour,
        // so a mixed or damaged frame fails here.
        for (size_t i = 0; i < d.frames.size(); ++i) {
            Rgb c = average(d.frames[i]);
            EXPECT_TRUE(near(c, 255, 0, 0) || near(c, 0, 0, 255))
                << "frame " << i << ": " << c.r << "," << c.g << "," << c.b;
        }
        // The loop alone would accept a recording stuck on its first red picture; a blue last
        // frame shows that the repaint was captured.
        Rgb last = average(d.frames.back());
        EXPECT_TRUE(near(last, 0, 0, 255)) << last.r << "," << last.g << "," << last.b;
    }

    TestScreen screen;
    std::string folder;
};

TEST_F(RecordVideoTest, RecordsTheRegionAsH264AtTheFrameRate)
{
    recordingState.stopRequested.store(StopState::recording);
    const std::string file = record("one.avi", std::chrono::milliseconds(1500));
    expectPlayableRedThenBlue(file);
    // The samples follow the clock: three seconds at 15 frames a second, less
    // the set-up before the first frame, and the frame under way at Stop.
    const int frames = std::atoi(probe(file, "nb_read_frames").substr(15).c_str());
    // 3 s * 15 gives 45 frames, with two to spare above; the lower bound tolerates about two
    // seconds without frames.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 47);
}

TEST_F(RecordVideoTest, TwoRecordingsInOneProcessBothPlay)
{
    recordingState.stopRequested.store(StopState::recording);
    const std::string first = record("first.avi", std::chrono::milliseconds(500));
    // The first recording left the screen blue and the state at stopped, so both are set back
    // before the second.
    screen.fill(0, 0, screen.width(), screen.height(), screen.pixel(255, 0, 0));
    recordingState.stopRequested.store(StopState::recording);
    const std::string second = record("second.avi", std::chrono::milliseconds(500));
    // The first file is checked only now, so damage to it by the second recording would show as
    // well.
    expectPlayableRedThenBlue(first);
    expectPlayableRedThenBlue(second);
}

TEST_F(RecordVideoTest, StopBeforeTheFirstFrameLeavesAStreamWithoutFrames)
{
    recordingState.stopRequested.store(StopState::stopped);
    const std::string file = record("empty.avi", std::chrono::milliseconds(0));
    // Even without a frame, the stream must exist with its codec and size.
    EXPECT_EQ(probe(file, "codec_name,width,height"),
              "codec_name=h264\nwidth=320\nheight=240\n");
    Decoded d = decode(file, 320, 240);
    EXPECT_TRUE(d.frames.empty());
}

} // namespace
