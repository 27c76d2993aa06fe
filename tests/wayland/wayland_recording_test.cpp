// Recordings on a headless Wayland desktop through the ScreenCast portal:
// a native Wayland client (wayland_content.py) counts on the whole monitor,
// and the recording engine records it with the panel's settings.
#include "tests/capture/recording_session.h"
#include "tests/wayland/client_count.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace wayland_test;

class WaylandRecordingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The client, full screen on the monitor, until the suite ends.
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        clientPid = fork();
        ASSERT_GE(clientPid, 0);
        if (clientPid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl("/usr/bin/python3", "python3",
                  TRELVIK_SOURCE_DIR "/tests/wayland/wayland_content.py", nullptr);
            _exit(127);
        }
        close(out[1]);
        pollfd said{out[0], POLLIN, 0};
        char line[16] = {};
        const bool answered = poll(&said, 1, 60000) == 1 && read(out[0], line, 6) == 6;
        close(out[0]);
        ASSERT_TRUE(answered) << "the client did not start";
        ASSERT_EQ(std::string(line), "ready\n");
    }

    static void TearDownTestSuite()
    {
        if (clientPid > 0) {
            kill(clientPid, SIGTERM);
            waitpid(clientPid, nullptr, 0);
        }
    }

    void SetUp() override
    {
        folder = enterRecordingFolder();
        recordingState.framesPerSecond = 15;
        recordingState.recordAudio = 0;
        recordingState.drawCursor = 0;
    }

    std::vector<fs::path> record(std::chrono::milliseconds length)
    {
        return recordFor(length, folder);
    }

    static pid_t clientPid;
    fs::path folder;
};

pid_t WaylandRecordingTest::clientPid = -1;

// First in the suite: no grant yet in this process.
TEST_F(WaylandRecordingTest, ARefusedDialogLeavesNoFileAndTheNextStartAsksAgain)
{
    std::ofstream(portalFile("answer")) << "cancel\n";
    const int askedBefore = timesAsked();
    EXPECT_TRUE(record(500ms).empty());
    EXPECT_EQ(recordingState.stopRequested.load(), StopState::stopped);
    EXPECT_EQ(timesAsked(), askedBefore + 1);

    EXPECT_EQ(record(500ms).size(), 1u);
    EXPECT_EQ(timesAsked(), askedBefore + 2) << "the next Start asks again";
    std::this_thread::sleep_for(1100ms); // files are named to the second
    EXPECT_EQ(record(500ms).size(), 2u);
    EXPECT_EQ(timesAsked(), askedBefore + 2) << "a later recording of the run needs no dialog";
}

TEST_F(WaylandRecordingTest, RecordsTheNativeClientMovingAtTheMonitorsSize)
{
    const std::vector<fs::path> files = record(6s);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                         "-of csv=p=0:s=x '" + files[0].string() + "'"),
              std::to_string(kMonitorWidth) + "x" + std::to_string(kMonitorHeight) + "\n");

    // Frame numbers that hold a picture; the rest are empty chunks, which
    // repeat the frame before.
    const std::string sizes = runCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                         "packet=size -of csv=p=0 '" + files[0].string() + "'");
    int numbers = 0;
    int filled = 0;
    for (std::size_t at = 0, end; (end = sizes.find('\n', at)) != std::string::npos; at = end + 1) {
        ++numbers;
        filled += std::stoi(sizes.substr(at, end - at)) > 0;
    }
    // 6 s at 15 a second, less the portal's answer and the first picture
    // (about 2 s on a busy machine).
    EXPECT_GE(numbers, 45);
    EXPECT_GE(filled * 100, numbers * 95) << filled << " of " << numbers << " frame numbers";

    const std::vector<int> counts = countsIn(files[0]);
    ASSERT_FALSE(counts.empty());
    // Every frame shows the client, in order, and the count moves on: the
    // compositor sends a new picture when the client draws, at a rate that
    // a busy machine lowers, so at least 3 new pictures a second are asked.
    const CountSummary s = summarise(counts);
    EXPECT_GE(s.pictures * 100, s.frames * 95)
        << s.pictures << " of " << s.frames << " frames show the client:" << s.seen;
    EXPECT_EQ(s.falls, 0) << s.seen;
    EXPECT_GE(s.rises * 5, s.frames) << "the count moves on:" << s.seen;
}

TEST_F(WaylandRecordingTest, TheX11PathSeesTheNativeClientBlack)
{
    // XWayland's root window holds no Wayland client's pixels: this is what
    // a recording through X on a Wayland desktop gets.
    const std::string wayland = std::getenv("WAYLAND_DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::vector<fs::path> files = record(1s);
    setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<int> counts = countsIn(files[0]);
    ASSERT_FALSE(counts.empty());
    for (int count : counts)
        EXPECT_EQ(count, 0) << "all blocks black";
}

} // namespace
