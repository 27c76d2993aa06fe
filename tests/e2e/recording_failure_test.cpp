// Trelvik never loses a recording, as a user meets it: names already taken
// in the folder, a disk that fills up during a recording or is full at
// Start, the folder removed while recording. The recordings are read back
// with ffprobe and ffmpeg.

#include "shared/resource_ids.h"
#include "capture/output_file_name.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// What every recording must be: every frame decodes and the file was
// completed (its legacy index lists what the stream's own index lists). A
// full disk may leave no room for the legacy index: then the stream's own
// index, which is written in place, is the file's index. The frame
// positions the file holds (frames skipped on a busy machine hold theirs
// with empty chunks), which tell the time it covers.
std::size_t checkRecording(const fs::path& file, const Screen& screen, const char* videoChunkId,
                           bool mayLackLegacyIndex = false)
{
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(avi_test::decodeErrors(file), "");
    const avi_test::DecodedVideo decoded = avi_test::decodeVideo(file, screen.width(), screen.height());
    EXPECT_EQ(decoded.errors, "");
    const std::size_t indexed = avi_test::standardIndex(file, videoChunkId[1] - '0').size();
    const std::size_t legacy = avi_test::legacyIndex(file, videoChunkId).size();
    if (!mayLackLegacyIndex || legacy != 0) {
        EXPECT_EQ(legacy, indexed) << "the file was completed";
    }
    std::printf("%s: %zu frames decoded, %zu indexed, %zu in the legacy index\n",
                file.filename().c_str(), decoded.frames.size(), indexed, legacy);
    EXPECT_GE(decoded.frames.size(), 1u);
    return indexed;
}

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string localName(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    return formatOutputFileName(LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                          local.tm_hour, local.tm_min, local.tm_sec});
}

struct Session {
    Session(Screen& screen, const fs::path& where) : folder(where), trelvik(folder)
    {
        panel = screen.waitForPanel();
    }
    bool idleAgain()
    {
        return pollUntil([this] { return !trelvik.recording(); });
    }
    // A recording of length, or one that runs until its file, the last of
    // files in the folder, holds frames positions of its video stream.
    void record(Screen& screen, std::chrono::milliseconds length)
    {
        screen.clickControl(panel, IDC_START);
        ASSERT_TRUE(pollUntil([this] { return trelvik.recording(); }));
        std::this_thread::sleep_for(length);
        screen.clickControl(panel, IDC_STOP);
        ASSERT_TRUE(idleAgain());
    }
    void record(Screen& screen, std::size_t files, int videoStream, std::size_t frames)
    {
        screen.clickControl(panel, IDC_START);
        const fs::path file = waitForAviFile(folder, files);
        ASSERT_FALSE(file.empty());
        ASSERT_TRUE(waitForChunks(file, videoStream, frames));
        screen.clickControl(panel, IDC_STOP);
        ASSERT_TRUE(idleAgain());
    }

    fs::path folder;
    Program trelvik;
    HWND panel = 0;
};

// Presses OK on the program's message box (captioned with its name) once it
// shows; false when none shows.
bool answerMessageBox(Screen& screen)
{
    const HWND box = screen.waitForWindow("trelvik");
    if (!box)
        return false;
    screen.focus(box);
    screen.key("Return");
    return pollUntil([&] { return !screen.exists(box); });
}

TEST(RecordingFiles, FilesNamedAfterTheComingSecondsKeepTheirBytes)
{
    Screen screen;
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());
    const fs::path folder = makeFolder("names taken");
    // Every name a recording started in the next seconds could take.
    std::map<fs::path, std::string> madeBefore;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t < now + 30; ++t) {
        const fs::path file = folder / (localName(t) + ".avi");
        const std::string bytes = "made before the recording, for " + localName(t);
        std::ofstream(file, std::ios::binary) << bytes;
        madeBefore[file] = bytes;
    }
    Session session(screen, folder);
    ASSERT_NE(session.panel, 0u) << session.trelvik.output();
    screen.clickControl(session.panel, IDC_START);
    fs::path recording;
    ASSERT_TRUE(pollUntil([&] {
        for (const fs::path& file : aviFiles(folder)) {
            if (!madeBefore.count(file))
                recording = file;
        }
        return !recording.empty();
    }));
    ASSERT_TRUE(waitForChunks(recording, 1, 30));
    screen.clickControl(session.panel, IDC_STOP);
    ASSERT_TRUE(session.idleAgain());

    for (const auto& [file, bytes] : madeBefore)
        EXPECT_EQ(contents(file), bytes) << file;
    std::vector<fs::path> made;
    for (const fs::path& file : aviFiles(folder)) {
        if (!madeBefore.count(file))
            made.push_back(file);
    }
    ASSERT_EQ(made.size(), 1u);
    const std::string name = made[0].filename().string();
    ASSERT_GT(name.size(), 8u);
    EXPECT_TRUE(madeBefore.count(folder / (name.substr(0, name.size() - 8) + ".avi")) &&
                name.substr(name.size() - 8) == " (2).avi")
        << name << " is the taken name with (2)";
    EXPECT_GE(checkRecording(made[0], screen, "01dc"), 30u);
}

// Without sound a recording ends at once, so two fit in one clock second.
TEST(RecordingFiles, TwoRecordingsOpenedInOneSecondBothSurvive)
{
    Screen screen;
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());
    for (int attempt = 1; attempt <= 5; ++attempt) {
        Session session(screen, makeFolder("one second " + std::to_string(attempt)));
        ASSERT_NE(session.panel, 0u) << session.trelvik.output();
        screen.clickControl(session.panel, IDC_RECORD_SOUND);
        // Just after a second begins.
        const std::time_t second = std::time(nullptr);
        while (std::time(nullptr) == second)
            std::this_thread::sleep_for(5ms);
        session.record(screen, 500ms);
        session.record(screen, 1500ms);

        const std::vector<fs::path> files = aviFiles(session.folder);
        ASSERT_EQ(files.size(), 2u);
        // " (2)" sorts before ".avi".
        const std::string later = files[0].filename().string();
        const std::string earlier = files[1].filename().string();
        if (later != earlier.substr(0, earlier.size() - 4) + " (2).avi") {
            std::printf("attempt %d: the two recordings opened in different seconds (%s, %s)\n", attempt,
                        earlier.c_str(), later.c_str());
            continue;
        }
        for (const fs::path& file : files)
            EXPECT_GE(checkRecording(file, screen, "00dc"), 1u);
        return;
    }
    GTEST_SKIP() << "no two recordings opened in one second in five attempts on this machine";
}

// A file system of its own for the test, unmounted when it ends.
struct SmallDisk {
    explicit SmallDisk(const fs::path& where) : point(where)
    {
        mounted = mount("tmpfs", point.c_str(), "tmpfs", 0, "size=16m") == 0;
        error = errno;
    }
    ~SmallDisk()
    {
        if (mounted)
            umount2(point.c_str(), MNT_DETACH);
    }
    // Fills what is left with a file of its own; its size.
    std::uintmax_t fill() const
    {
        std::FILE* filler = std::fopen((point / "filler").c_str(), "ab");
        static const char block[65536] = {};
        while (filler && std::fwrite(block, 1, sizeof block, filler) == sizeof block)
            ;
        if (filler)
            std::fclose(filler);
        return fs::file_size(point / "filler");
    }
    void free() const { fs::remove(point / "filler"); }

    fs::path point;
    bool mounted = false;
    int error = 0;
};

TEST(RecordingFailures, ADiskThatFillsUpEndsTheRecordingWithAMessageAndKeepsWhatWasWritten)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a small tmpfs is mounted for this, which needs root";
    Screen screen;
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());
    const fs::path folder = makeFolder("small disk", false);
    const SmallDisk disk(folder);
    if (!disk.mounted)
        GTEST_SKIP() << "mounting a tmpfs was refused: " << std::strerror(disk.error);
    fs::create_symlink(fs::path(std::getenv("TRELVIK_BIN_DIR")) / "x264vfw.dll", folder / "x264vfw.dll");
    Session session(screen, folder);
    ASSERT_NE(session.panel, 0u) << session.trelvik.output();

    // With sound, as the panel starts. The disk fills once the file holds
    // two seconds of picture and sound.
    screen.clickControl(session.panel, IDC_START);
    const fs::path recording = waitForAviFile(folder);
    ASSERT_FALSE(recording.empty());
    ASSERT_TRUE(waitForChunks(recording, 1, 30));
    ASSERT_TRUE(waitForChunks(recording, 0, 2));
    std::printf("filler: %ju bytes\n", disk.fill());
    const auto filled = std::chrono::steady_clock::now();
    ASSERT_TRUE(answerMessageBox(screen)) << "the program's own message";
    std::printf("the message showed %.1f s after the disk was full\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - filled).count());
    ASSERT_TRUE(session.idleAgain());
    EXPECT_TRUE(session.trelvik.running());

    std::vector<fs::path> files = aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    const std::size_t frames = checkRecording(files[0], screen, "01dc", true);
    EXPECT_GE(frames, 30u) << "two seconds at 15 frames a second";
    EXPECT_FALSE(avi_test::audioBytes(files[0]).empty());

    // Space again: the next recording plays.
    disk.free();
    session.record(screen, 2, 1, 15);
    files = aviFiles(folder);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_GE(checkRecording(files[1], screen, "01dc"), 15u);

    // Full before Start: the message, and no empty file behind it.
    disk.fill();
    screen.clickControl(session.panel, IDC_START);
    ASSERT_TRUE(answerMessageBox(screen));
    EXPECT_EQ(session.trelvik.waitForExit(), 1);
    EXPECT_EQ(aviFiles(folder).size(), 2u);
}

TEST(RecordingFailures, TheFolderRemovedDuringARecordingIsReported)
{
    Screen screen;
    MovingContent content(screen);
    ASSERT_TRUE(content.showing());
    Session session(screen, makeFolder("removed"));
    ASSERT_NE(session.panel, 0u) << session.trelvik.output();
    screen.clickControl(session.panel, IDC_START);
    const fs::path recording = waitForAviFile(session.folder);
    ASSERT_FALSE(recording.empty());
    ASSERT_TRUE(waitForChunks(recording, 1, 15));
    fs::remove_all(session.folder);
    const auto removed = std::chrono::steady_clock::now();
    ASSERT_TRUE(answerMessageBox(screen)) << "the program's own message";
    std::printf("the message showed %.1f s after the folder was removed\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - removed).count());
    EXPECT_TRUE(session.idleAgain()) << "the recording ended";
    EXPECT_TRUE(session.trelvik.running());
}

} // namespace
