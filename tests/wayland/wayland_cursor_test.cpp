// The mouse cursor in recordings of a headless Wayland desktop: a native
// Wayland client shows white with a black square at the top left, and the
// pointer is moved over the white through mutter's remote-desktop interface
// (pointer_mover.py). The desktop offers the portal's cursor modes in
// TRELVIK_TEST_CURSOR_MODES (all three unless set): with all of them the
// compositor draws the cursor in, with metadata but no embedding the
// recording draws it from the stream's cursor data.
#include "platform/screencast/cursor_mode.h"
#include "tests/capture/recording_session.h"
#include "tests/wayland/client_count.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace wayland_test;

// A helper script run with its standard input and output on pipes; it
// prints a line once ready and after each line it is given.
class Helper {
public:
    void start(const std::vector<std::string>& args)
    {
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        ASSERT_EQ(answer(), "ready\n") << args[1] << " did not start";
    }

    // Sends one line and returns the helper's answer ("" once it has gone).
    std::string say(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), to_);
        std::fflush(to_);
        return answer();
    }

    void stop()
    {
        if (to_)
            std::fclose(to_);
        if (from_)
            std::fclose(from_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        to_ = from_ = nullptr;
        pid_ = -1;
    }

private:
    std::string answer()
    {
        char line[64] = {};
        return std::fgets(line, sizeof line, from_) ? line : "";
    }

    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// What the client shows: a black square, white elsewhere.
constexpr int kSquare = 200;
// Two places of the pointer over the white, far apart.
constexpr POINT kFirst{600, 400};
constexpr POINT kSecond{900, 250};

// How much of a cursor one decoded frame (8-bit grey, rows top-down)
// shows: dark pixels near each place of the pointer (its image lies right
// of and below its hot spot) and anywhere else on the white.
struct Sight {
    int atFirst = 0;
    int atSecond = 0;
    int elsewhere = 0;
    bool clientShown = false;
};

bool near(POINT pointer, int x, int y)
{
    return x >= pointer.x - 8 && x < pointer.x + 48 && y >= pointer.y - 8 && y < pointer.y + 48;
}

Sight look(const unsigned char* frame)
{
    Sight s;
    for (int y = 0; y < kMonitorHeight; ++y)
        for (int x = 0; x < kMonitorWidth; ++x) {
            if (frame[y * kMonitorWidth + x] >= 100 || (x < kSquare + 8 && y < kSquare + 8))
                continue;
            if (near(kFirst, x, y))
                ++s.atFirst;
            else if (near(kSecond, x, y))
                ++s.atSecond;
            else
                ++s.elsewhere;
        }
    s.clientShown = frame[(kSquare / 2) * kMonitorWidth + kSquare / 2] < 50 &&
                    frame[(kMonitorHeight - 10) * kMonitorWidth + kMonitorWidth - 10] > 200;
    return s;
}

std::vector<Sight> framesOf(const fs::path& file)
{
    const std::string pixels =
        runCommand("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt gray -");
    const std::size_t frameBytes = static_cast<std::size_t>(kMonitorWidth) * kMonitorHeight;
    std::vector<Sight> frames;
    for (std::size_t at = 0; at + frameBytes <= pixels.size(); at += frameBytes)
        frames.push_back(look(reinterpret_cast<const unsigned char*>(pixels.data()) + at));
    return frames;
}

// A cursor image has a dark outline of dozens of pixels.
constexpr int kCursorSeen = 10;

std::string described(const std::vector<Sight>& frames)
{
    std::string text;
    for (const Sight& s : frames)
        text += " " + std::to_string(s.atFirst) + "/" + std::to_string(s.atSecond) + "/" +
                std::to_string(s.elsewhere) + (s.clientShown ? "" : "!");
    return text;
}

class WaylandCursorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        client.start({"/usr/bin/python3", TRELVIK_SOURCE_DIR "/tests/wayland/wayland_content.py",
                      "--hole", "0", "0", std::to_string(kSquare), std::to_string(kSquare)});
        pointer.start({"/usr/bin/python3", TRELVIK_SOURCE_DIR "/tests/wayland/pointer_mover.py"});
    }

    static void TearDownTestSuite()
    {
        pointer.stop();
        client.stop();
    }

    void SetUp() override
    {
        folder = enterRecordingFolder();
        recordingState.framesPerSecond = 15;
        recordingState.recordAudio = 0;
    }

    static void movePointer(POINT to)
    {
        ASSERT_EQ(pointer.say(std::to_string(to.x) + " " + std::to_string(to.y)), "moved\n");
    }

    // Starts a recording, runs during() once its file exists (the monitor
    // is granted and its pictures flow), stops it and returns its file.
    fs::path record(const std::function<void()>& during)
    {
        recordingState.stopRequested.store(StopState::recording);
        EXPECT_TRUE(beginRecordingThread());
        while (recordingThreadActive() && fs::is_empty(folder))
            std::this_thread::sleep_for(20ms);
        if (recordingThreadActive())
            during();
        recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
        while (recordingThreadActive())
            std::this_thread::sleep_for(20ms);
        const std::vector<fs::path> files{fs::directory_iterator(folder), fs::directory_iterator{}};
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files[0];
    }

    static std::uint32_t cursorModeAsked()
    {
        return static_cast<std::uint32_t>(std::stoul(runCommand("cat " + portalFile("cursor-mode"))));
    }

    static std::uint32_t offeredModes()
    {
        const char* modes = std::getenv("TRELVIK_TEST_CURSOR_MODES");
        return modes ? static_cast<std::uint32_t>(std::stoul(modes))
                     : screencast::kCursorHidden | screencast::kCursorEmbedded |
                           screencast::kCursorMetadata;
    }

    static Helper client;
    static Helper pointer;
    fs::path folder;
};

Helper WaylandCursorTest::client;
Helper WaylandCursorTest::pointer;

TEST_F(WaylandCursorTest, WithTheBoxTheCursorIsWhereThePointerIsAndFollowsIt)
{
    recordingState.drawCursor = 1;
    movePointer(kFirst);
    const fs::path file = record([] {
        std::this_thread::sleep_for(1500ms);
        movePointer(kSecond);
        std::this_thread::sleep_for(1500ms);
    });
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(cursorModeAsked(), offeredModes() & screencast::kCursorEmbedded
                                     ? screencast::kCursorEmbedded
                                     : screencast::kCursorMetadata);

    const std::vector<Sight> frames = framesOf(file);
    ASSERT_GE(frames.size(), 6u);
    int atFirst = 0;
    int atSecond = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Sight& s = frames[i];
        EXPECT_TRUE(s.clientShown) << "frame " << i << ":" << described(frames);
        // One cursor, at the pointer: none elsewhere, none left behind.
        EXPECT_LT(s.elsewhere, kCursorSeen) << "frame " << i << ":" << described(frames);
        EXPECT_FALSE(s.atFirst >= kCursorSeen && s.atSecond >= kCursorSeen)
            << "frame " << i << ":" << described(frames);
        if (s.atFirst >= kCursorSeen) {
            ++atFirst;
            EXPECT_EQ(atSecond, 0) << "back at the first place, frame " << i << ":"
                                   << described(frames);
        }
        atSecond += s.atSecond >= kCursorSeen;
    }
    // 1.5 s at each place; a busy machine records fewer frames.
    EXPECT_GE(atFirst, 3) << described(frames);
    EXPECT_GE(atSecond, 3) << described(frames);
    EXPECT_GE(frames.back().atSecond, kCursorSeen) << described(frames);
}

TEST_F(WaylandCursorTest, WithoutTheBoxThereIsNoCursor)
{
    recordingState.drawCursor = 0;
    movePointer(kSecond);
    movePointer(kFirst);
    const fs::path file = record([] { std::this_thread::sleep_for(1500ms); });
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(cursorModeAsked(), screencast::kCursorHidden);

    const std::vector<Sight> frames = framesOf(file);
    ASSERT_FALSE(frames.empty());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(frames[i].clientShown) << "frame " << i << ":" << described(frames);
        EXPECT_LT(frames[i].atFirst + frames[i].atSecond + frames[i].elsewhere, kCursorSeen)
            << "frame " << i << ":" << described(frames);
    }
}

} // namespace
