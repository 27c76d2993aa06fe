// Trelvik as a user works it: started from a folder with the codec library,
// on the harness's display with moving content, driven by keyboard and
// mouse; the recordings read back with ffprobe and ffmpeg.

#include "shared/resource_ids.h"
#include "tests/capture/run_command.h"
#include "tests/e2e/content_pattern.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A picture of a recording: 8-bit R, G, B, top row first.
struct Picture {
    const std::vector<std::uint8_t>& rgb;
    int width;

    Rgb at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

bool nearWhite(Rgb c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

bool nearBlack(Rgb c)
{
    return c.r < 60 && c.g < 60 && c.b < 60;
}

// The left edge of the moving white square in a row through its band; -1
// when the row shows no run of white as wide as half the square.
int squareLeft(const Picture& picture, int y)
{
    int run = 0;
    for (int x = 0; x < picture.width; ++x) {
        run = nearWhite(picture.at(x, y)) ? run + 1 : 0;
        if (run == content::squareSize / 2)
            return x - run + 1;
    }
    return -1;
}

// Pixels of the pointer's black and white within radius of (x, y).
int pointerPixels(const Picture& picture, int x, int y, int radius)
{
    int count = 0;
    for (int py = y - radius; py <= y + radius; ++py)
        for (int px = x - radius; px <= x + radius; ++px) {
            const Rgb c = picture.at(px, py);
            count += nearWhite(c) || nearBlack(c);
        }
    return count;
}

// What players rely on: the file completed by its end (the legacy index
// lists every video chunk the stream's own indexes list), every frame of the
// stream decoded without an error. videoChunkId: "00dc" without sound,
// "01dc" with it.
struct Recording {
    std::map<std::string, std::string> video;
    std::vector<avi_test::Packet> packets;
    std::size_t framesWithPicture = 0;
    avi_test::DecodedVideo decoded;
};

Recording readRecording(const fs::path& file, int width, int height, const char* videoChunkId)
{
    Recording r;
    r.video = avi_test::streamValues(file, "v:0");
    r.packets = avi_test::packets(file, "v");
    for (const auto& packet : r.packets)
        r.framesWithPicture += packet.size > 0;
    r.decoded = avi_test::decodeVideo(file, width, height);
    EXPECT_EQ(avi_test::decodeErrors(file), "") << file;
    EXPECT_EQ(r.decoded.errors, "") << file;
    EXPECT_EQ(r.decoded.frames.size(), r.framesWithPicture) << "every frame decodes";
    // The legacy index is written when the file is completed; the stream's
    // own index is kept up to date while it is written.
    const int stream = videoChunkId[1] - '0';
    const std::size_t indexed = avi_test::standardIndex(file, stream).size();
    EXPECT_GT(indexed, 0u);
    EXPECT_EQ(avi_test::legacyIndex(file, videoChunkId).size(), indexed) << "the file was completed";
    return r;
}

// Seconds since the epoch of a "YYYY-MM-DD HH-MM-SS.avi" name, read as local
// time.
std::time_t timeOfName(const std::string& name)
{
    std::tm parts{};
    if (std::sscanf(name.c_str(), "%d-%d-%d %d-%d-%d.avi", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6)
        return -1;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// Starts Trelvik in a new folder and waits for its panel.
struct Session {
    explicit Session(Screen& screen, const std::string& name) : folder(makeFolder(name)), trelvik(folder)
    {
        panel = screen.waitForPanel();
    }
    bool idleAgain()
    {
        return pollUntil([this] { return !trelvik.recording(); });
    }

    fs::path folder;
    Program trelvik;
    HWND panel = 0;
};

// With the panel's defaults (sound on, cursor on, 15 frames per second),
// Start and Stop by the keyboard alone.
TEST(Recording, SixSecondsOfTheMovingScreenByKeyboard)
{
    Screen screen;
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());
    Session session(screen, "keyboard");
    ASSERT_NE(session.panel, 0u) << session.trelvik.output();

    // The panel opens with the focus on Start: Space presses it.
    const std::time_t startedAt = std::time(nullptr);
    const Clock::time_point start = Clock::now();
    screen.key("space");
    ASSERT_TRUE(pollUntil([&] { return session.trelvik.recording(); }));
    std::this_thread::sleep_until(start + 6s);
    // Tab moves the focus on to Stop.
    screen.key("Tab");
    screen.key("space");
    ASSERT_TRUE(session.idleAgain());
    EXPECT_TRUE(session.trelvik.running());

    const std::vector<fs::path> files = aviFiles(session.folder);
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.avi)"))) << name;
    EXPECT_LE(std::abs(timeOfName(name) - startedAt), 2) << name << " names the local time of Start";

    const int width = screen.width();
    const int height = screen.height();
    // Stream 0 is the sound, stream 1 the picture.
    Recording r = readRecording(files[0], width, height, "01dc");
    EXPECT_EQ(r.video["codec_name"], "h264");
    EXPECT_EQ(r.video["width"], std::to_string(width));
    EXPECT_EQ(r.video["height"], std::to_string(height));
    EXPECT_EQ(r.video["r_frame_rate"], "15/1");
    EXPECT_NEAR(std::stod(r.video["duration"]), 6.0, 0.5);
    EXPECT_EQ(avi_test::streamValues(files[0], "a:0")["codec_name"], "mp3");

    // The square sweeps on from frame to frame.
    ASSERT_GE(r.decoded.frames.size(), 60u);
    const int band = height / 2 + content::squareSize / 4;
    std::size_t moved = 0;
    int previous = squareLeft(Picture{r.decoded.frames[0], width}, band);
    for (std::size_t i = 1; i < r.decoded.frames.size(); ++i) {
        const int left = squareLeft(Picture{r.decoded.frames[i], width}, band);
        ASSERT_GE(left, 0) << "frame " << i << " shows the square";
        moved += left != previous;
        previous = left;
    }
    // A frame may repeat its predecessor when the content client was held
    // up on a busy machine; most move.
    EXPECT_GE(moved * 10, (r.decoded.frames.size() - 1) * 8) << moved << " of " << r.decoded.frames.size();
}

// The mouse throughout: the sound box off, then two recordings in one run
// over the still colour bars with the pointer resting on one bar, the first
// with the cursor box ticked as it starts, the second with it unticked.
// Quick cycles by hotkey with the panel's defaults: each Start comes right
// after the Stop before it, while that file is still being completed (the
// sound waits for its last buffer). Every Start is taken, once the file
// before is complete, and every cycle leaves a playable file.
TEST(Recording, EveryStartOfQuickHotKeyCyclesMakesItsOwnFile)
{
    Screen screen;
    Session session(screen, "quick cycles");
    ASSERT_NE(session.panel, 0u) << session.trelvik.output();

    constexpr std::size_t kCycles = 20;
    constexpr int kVideoStream = 1; // after the sound
    std::set<fs::path> seen;
    for (std::size_t cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle + 1));
        screen.key("ctrl+F9");
        // This cycle's file, once it holds its first picture.
        fs::path file;
        ASSERT_TRUE(pollUntil([&] {
            for (const fs::path& name : aviFiles(session.folder))
                if (!seen.count(name))
                    file = name;
            return !file.empty();
        })) << "the Start was not taken";
        seen.insert(file);
        ASSERT_TRUE(waitForChunks(file, kVideoStream, 1));
        screen.key("ctrl+F10");
    }
    ASSERT_TRUE(session.idleAgain());

    const std::vector<fs::path> files = aviFiles(session.folder);
    ASSERT_EQ(files.size(), kCycles);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_FALSE(avi_test::packets(file, "v").empty());
        EXPECT_EQ(avi_test::decodeErrors(file), "");
    }
}

TEST(Recording, TheCursorBoxDecidesWhetherThePointerIsRecorded)
{
    Screen screen;
    MovingContent content(screen, true);
    ASSERT_TRUE(content.showing());
    Session session(screen, "cursor");
    ASSERT_NE(session.panel, 0u) << session.trelvik.output();
    const int width = screen.width();
    const int height = screen.height();
    // Inside bar 1, below the panel.
    const int pointerX = width * 3 / (2 * content::barCount);
    const int pointerY = height * 3 / 4;

    screen.clickControl(session.panel, IDC_RECORD_SOUND);
    for (const bool ticked : {true, false}) {
        if (!ticked)
            screen.clickControl(session.panel, IDC_SHOW_CURSOR);
        screen.clickControl(session.panel, IDC_START);
        ASSERT_TRUE(pollUntil([&] { return session.trelvik.recording(); }));
        screen.movePointer(pointerX, pointerY);
        std::this_thread::sleep_for(2s);
        screen.clickControl(session.panel, IDC_STOP);
        ASSERT_TRUE(session.idleAgain());
    }

    const std::vector<fs::path> files = aviFiles(session.folder);
    ASSERT_EQ(files.size(), 2u) << "two recordings in one run";
    for (std::size_t n = 0; n < files.size(); ++n) {
        const bool ticked = n == 0;
        SCOPED_TRACE(ticked ? "cursor box ticked" : "cursor box unticked");
        EXPECT_TRUE(avi_test::streamValues(files[n], "a:0").empty()) << "the sound box was unticked";
        Recording r = readRecording(files[n], width, height, "00dc");
        ASSERT_GE(r.decoded.frames.size(), 10u);
        // Halfway through, the pointer has long rested on the bar.
        const Picture middle{r.decoded.frames[r.decoded.frames.size() / 2], width};
        for (int bar = 0; bar < content::barCount; ++bar) {
            const int x = (2 * bar + 1) * width / (2 * content::barCount);
            const Rgb seen = middle.at(x, height - 8);
            const std::uint32_t want = content::barColours[bar];
            EXPECT_NEAR(seen.r, static_cast<int>(want >> 16), 24) << "bar " << bar;
            EXPECT_NEAR(seen.g, static_cast<int>((want >> 8) & 0xFF), 24) << "bar " << bar;
            EXPECT_NEAR(seen.b, static_cast<int>(want & 0xFF), 24) << "bar " << bar;
        }
        const int pointer = pointerPixels(middle, pointerX, pointerY, 12);
        if (ticked)
            EXPECT_GE(pointer, 20) << "the pointer's pixels in the frame";
        else
            EXPECT_EQ(pointer, 0) << "the pointer's pixels in the frame";
    }
}

// Unmounts a mount point when the test ends, however it ends.
struct Mount {
    fs::path point;
    ~Mount() { umount2(point.c_str(), MNT_DETACH); }
};

TEST(Recording, AFolderThatCannotBeWrittenGivesTheMessageAndExitCode1)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a read-only file system is mounted for this, which needs root";
    Screen screen;
    // Even root cannot write to a read-only mount. The codec library is
    // linked in before the mount turns read-only.
    const fs::path folder = makeFolder("read-only", false);
    ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m"), 0);
    const Mount guard{folder};
    fs::create_symlink(fs::path(std::getenv("TRELVIK_BIN_DIR")) / "x264vfw.dll", folder / "x264vfw.dll");
    ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);

    Program trelvik(folder);
    const HWND panel = screen.waitForPanel();
    ASSERT_NE(panel, 0u);
    screen.clickControl(panel, IDC_START);
    // The framework's message box, captioned with the program's name.
    const HWND box = screen.waitForWindow("trelvik");
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(trelvik.running()) << "the message waits for OK";
    screen.focus(box);
    screen.key("Return");
    EXPECT_EQ(trelvik.waitForExit(), 1);
    EXPECT_TRUE(aviFiles(folder).empty());
}

// However the program is ended during a recording, or while its file is
// being completed after Stop, the file is finished first and then the
// process is gone. Sound stays on, as the panel starts.
TEST(Recording, EndingTheProgramDuringARecordingCompletesTheFile)
{
    struct Ending {
        const char* how;
        std::function<void(Screen&, HWND panel, Program&)> end;
        int exitCode;
    };
    const auto bySignal = [](int number) {
        return [number](Screen&, HWND, Program& trelvik) { trelvik.signal(number); };
    };
    const Ending endings[] = {
        {"close box", [](Screen& screen, HWND panel, Program&) { screen.closeBox(panel); }, 0},
        {"SIGTERM", bySignal(SIGTERM), 128 + SIGTERM},
        {"SIGINT", bySignal(SIGINT), 128 + SIGINT},
        {"SIGHUP", bySignal(SIGHUP), 128 + SIGHUP},
        {"SIGHUP while the file is saved after Stop",
         [](Screen& screen, HWND panel, Program& trelvik) {
             screen.clickControl(panel, IDC_STOP);
             trelvik.signal(SIGHUP);
         },
         128 + SIGHUP},
    };
    Screen screen;
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.how);
        Session session(screen, std::string("ended by ") + ending.how);
        ASSERT_NE(session.panel, 0u) << session.trelvik.output();
        screen.clickControl(session.panel, IDC_START);
        ASSERT_TRUE(pollUntil([&] { return session.trelvik.recording(); }));
        std::this_thread::sleep_for(2s);
        ending.end(screen, session.panel, session.trelvik);
        EXPECT_EQ(session.trelvik.waitForExit(), ending.exitCode) << session.trelvik.output();

        const std::vector<fs::path> files = aviFiles(session.folder);
        ASSERT_EQ(files.size(), 1u);
        // Complete: both streams are there and decode to the end.
        EXPECT_EQ(runCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                             files[0].string() + "'"),
                  "mp3\nh264\n");
        EXPECT_EQ(runCommand("ffmpeg -v error -i '" + files[0].string() + "' -f null - 2>&1"), "");
        Recording r = readRecording(files[0], screen.width(), screen.height(), "01dc");
        EXPECT_GE(r.decoded.frames.size(), 15u);
        EXPECT_FALSE(avi_test::audioBytes(files[0]).empty());
    }
}

TEST(Recording, SignalsWhileIdleJustEndTheProgram)
{
    Screen screen;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        Session session(screen, "idle signal");
        ASSERT_NE(session.panel, 0u) << session.trelvik.output();
        session.trelvik.signal(number);
        EXPECT_EQ(session.trelvik.waitForExit(), 128 + number);
        EXPECT_TRUE(aviFiles(session.folder).empty());
    }
}

} // namespace
