// A recording whose process is killed while it writes: everything written
// more than two seconds before the kill must still play.
#include "platform/avifile/avifile.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/avifile/recording_streams.h"
#include "tests/x264vfw/h264_tools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

using namespace avifile;
using namespace avi_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int width = 320;
constexpr int height = 240;
constexpr int framesPerSecond = 25;

// One write that returned success, as the writing process reports it.
struct Report {
    int stream;     // 0 sound, 1 video
    int number;     // sound block or frame position
    Clock::rep done;
};

// The writing process: a recording at 25 frames per second with a block of
// sound every second, paced by the clock as the recorder paces it, until it
// is killed. Never returns.
[[noreturn]] void recordUntilKilled(const std::filesystem::path& path, int reports,
                                    const std::vector<std::vector<std::uint8_t>>& mp3)
{
    auto report = [&](int stream, int number) {
        Report r{stream, number, Clock::now().time_since_epoch().count()};
        if (write(reports, &r, sizeof r) != sizeof r)
            _exit(4);
    };
    PAVIFILE file = nullptr;
    AudioStream audio;
    VideoStream video;
    if (AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr) != AVIERR_OK ||
        audio.create(file) != AVIERR_OK ||
        video.create(file, width, height, framesPerSecond) != AVIERR_OK)
        _exit(2);
    std::vector<std::uint8_t> frame, rgb;
    const auto start = Clock::now();
    std::size_t block = 0;
    for (long position = 0; position < 60 * framesPerSecond; ++position) {
        std::this_thread::sleep_until(start + position * std::chrono::milliseconds(40));
        screenFrame(width, height, static_cast<int>(position), frame, rgb);
        if (video.write(position, frame) != AVIERR_OK)
            _exit(3);
        report(1, static_cast<int>(position));
        if (position % framesPerSecond == framesPerSecond - 1 && block < mp3.size()) {
            if (audio.write(mp3[block]) != AVIERR_OK)
                _exit(3);
            report(0, static_cast<int>(block++));
        }
    }
    _exit(5);
}

// The file as a reader sees it that trusts the sizes in it: cut where its
// first RIFF chunk says it ends. (ffmpeg alone reads on past the sizes, so
// the whole file would show more than the file itself vouches for.)
std::filesystem::path declaredPart(const std::filesystem::path& path)
{
    std::uint32_t riffSize = 0;
    std::ifstream in(path, std::ios::binary);
    in.seekg(4);
    in.read(reinterpret_cast<char*>(&riffSize), sizeof riffSize);
    auto cut = std::filesystem::path(path).replace_extension(".declared.avi");
    std::filesystem::copy_file(path, cut);
    std::filesystem::resize_file(cut, std::min<std::uintmax_t>(8ull + riffSize,
                                                               std::filesystem::file_size(path)));
    return cut;
}

} // namespace

TEST(AviCrash, AKilledRecordingPlaysUpToTwoSecondsBeforeTheKill)
{
    const auto mp3 = mp3Tone(60, 44100);
    // Kills at different points of the file's one-second rhythm.
    for (auto killAfter : {std::chrono::milliseconds(3300), std::chrono::milliseconds(4870)}) {
        SCOPED_TRACE(killAfter.count());
        codec_test::ScratchDir dir;
        const auto path = dir.file("killed.avi");
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        const auto start = Clock::now();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            recordUntilKilled(path, channel[1], mp3);
        }
        close(channel[1]);
        std::this_thread::sleep_until(start + killAfter);
        kill(child, SIGKILL);
        const auto killed = Clock::now();
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;

        std::vector<Report> reports;
        Report r;
        while (read(channel[0], &r, sizeof r) == sizeof r)
            reports.push_back(r);
        close(channel[0]);
        std::set<long> oldFrames;
        std::string oldSound;
        long lastFrame = -1;
        for (const Report& report : reports) {
            bool old = Clock::time_point(Clock::duration(report.done)) <
                       killed - std::chrono::seconds(2);
            if (report.stream == 1)
                lastFrame = report.number;
            if (old && report.stream == 1)
                oldFrames.insert(report.number);
            if (old && report.stream == 0)
                oldSound.append(mp3[report.number].begin(), mp3[report.number].end());
        }
        ASSERT_GT(oldFrames.size(), 20u);

        // The index in the file holds every old frame.
        auto index = standardIndex(path, 1);
        for (long position : oldFrames) {
            ASSERT_LT(static_cast<std::size_t>(position), index.size()) << "frame " << position;
            EXPECT_GT(index[position].size, 0u) << "frame " << position;
        }

        const auto declared = declaredPart(path);
        auto decoded = decodeVideo(declared, width, height);
        EXPECT_EQ(decoded.errors, "");
        ASSERT_EQ(decoded.pts.size(), decoded.frames.size());
        std::set<long> shown(decoded.pts.begin(), decoded.pts.end());
        for (long position : oldFrames)
            EXPECT_TRUE(shown.count(position)) << "frame " << position << " is lost";
        std::vector<std::uint8_t> frame, rgb;
        for (std::size_t i = 0; i < decoded.frames.size(); ++i) {
            screenFrame(width, height, static_cast<int>(decoded.pts[i]), frame, rgb);
            EXPECT_GE(codec_test::psnr(decoded.frames[i], rgb), 30.0) << "frame " << decoded.pts[i];
        }
        std::string sound = audioBytes(declared);
        EXPECT_EQ(sound.substr(0, oldSound.size()), oldSound);
        std::cout << "killed after " << killAfter.count() << " ms: " << decoded.frames.size()
                  << " of " << lastFrame + 1 << " frames and " << sound.size()
                  << " bytes of sound play\n";
    }
}
