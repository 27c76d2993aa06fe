// The recording thread on a virtual display of odd size, without the panel
// (its caption updates then go nowhere): a whole-screen recording into a file
// named by the local time, one recording at a time, and the end of the
// program when the file cannot be created.
#include "capture/recording_thread.h"
#include "shared/recording_state.h"
#include "tests/capture/run_command.h"
#include "text/configuration_texts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class RecordingThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("HARNESS_DIR");
        ASSERT_NE(dir, nullptr);
        folder = fs::path(dir) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        codecHandlerText = "H264";
        directDrawLibraryText = "trelvik-ddraw.so";
        directDrawEntryText = "DirectDrawCreate";
        recordingState.framesPerSecond = 15;
        recordingState.recordAudio = 0;
        recordingState.drawCursor = 1;
    }

    fs::path folder;
};

TEST_F(RecordingThreadTest, RecordsTheWholeScreenEvenSizedIntoATimeNamedFile)
{
    recordingState.stopRequested.store(StopState::recording);
    ASSERT_TRUE(beginRecordingThread());
    EXPECT_FALSE(beginRecordingThread()) << "a second recording while one runs";
    // Long enough for frames also on a busy machine, where the set-up before
    // the capture clock starts (codec, screen, the codec's first
    // compressions) can take a second.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
    while (recordingThreadActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    std::vector<fs::path> files(fs::directory_iterator(folder), fs::directory_iterator{});
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.avi)")))
        << name;
    // The screen is 799 x 599: the rightmost column and the bottom row go.
    EXPECT_EQ(runCommand("ffprobe -v error -select_streams v:0 -show_entries "
                  "stream=codec_name,width,height,r_frame_rate -of default=noprint_wrappers=1 '" +
                  files[0].string() + "'"),
              "codec_name=h264\nwidth=798\nheight=598\nr_frame_rate=15/1\n");
    EXPECT_EQ(runCommand("ffmpeg -v error -i '" + files[0].string() + "' -f null - 2>&1"), "");

    // The thread has ended: the next recording may start.
    recordingState.stopRequested.store(StopState::stopped);
    EXPECT_TRUE(beginRecordingThread());
    while (recordingThreadActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(RecordingThreadTest, AFileThatCannotBeCreatedEndsTheProgramWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    recordingState.stopRequested.store(StopState::recording);
    // Nothing can be created in /proc, not even by root.
    EXPECT_EXIT(
        {
            if (chdir("/proc") == 0)
                recordingThread(nullptr);
            std::exit(2);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
