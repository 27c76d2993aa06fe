// The AVI file library when a file cannot be written as asked: a name that
// is taken, a disk full before the first head, a file removed while it is
// written, a recording abandoned before or after it holds data, and a
// process that ends through exit() with the file open.
#include "platform/avifile/avifile.h"
#include "platform/vfw/driver_protocol.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/x264vfw/h264_tools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

using namespace avifile;
using namespace avi_test;

namespace {

constexpr int side = 16;

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file with one plain video stream of 16x16 32-bit frames at 25 a second.
struct PlainFile {
    explicit PlainFile(const std::filesystem::path& path)
    {
        opened = AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr);
        if (opened != AVIERR_OK)
            return;
        AVISTREAMINFOA info{};
        info.fccType = streamtypeVIDEO;
        info.dwScale = 1;
        info.dwRate = 25;
        info.rcFrame = {0, 0, side, side};
        AVIFileCreateStreamA(file, &video, &info);
        vfw::BITMAPINFOHEADER format{sizeof format, side, side, 1, 32, 0, side * side * 4, 0, 0, 0, 0};
        AVIStreamSetFormat(video, 0, &format, sizeof format);
    }
    HRESULT write(LONG position)
    {
        std::vector<std::uint8_t> frame(side * side * 4, static_cast<std::uint8_t>(position * 8));
        return AVIStreamWrite(video, position, 1, frame.data(), static_cast<LONG>(frame.size()),
                              AVIIF_KEYFRAME, nullptr, nullptr);
    }

    HRESULT opened = AVIERR_ERROR;
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr;
};

} // namespace

TEST(AviFileFailures, ANameTakenIsNeverReplaced)
{
    codec_test::ScratchDir dir;
    const auto path = dir.file("taken.avi");
    std::ofstream(path, std::ios::binary) << "someone's file";
    const auto link = dir.file("dangling.avi");
    std::filesystem::create_symlink(dir.file("nowhere"), link);
    for (const auto& name : {path, link}) {
        PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
        EXPECT_EQ(AVIFileOpenA(&file, name.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_FILEOPEN);
        EXPECT_EQ(file, nullptr);
    }
    EXPECT_EQ(contents(path), "someone's file");
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere"))) << "the link was not followed";
}

TEST(AviFileFailures, ADiskFullBeforeTheFirstHeadLeavesNoFile)
{
    codec_test::ScratchDir dir;
    const auto path = dir.file("full.avi");
    // The process may write no file past 4 KiB: the head needs 64 KiB.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    PAVIFILE file = nullptr;
    const HRESULT result = AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr);
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(result, AVIERR_FILEWRITE);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AviFileFailures, AFileRemovedWhileWrittenIsAFailedWriteWithinASecondOrSo)
{
    codec_test::ScratchDir dir;
    const auto path = dir.file("removed.avi");
    PlainFile avi(path);
    ASSERT_EQ(avi.opened, AVIERR_OK);
    EXPECT_EQ(AVIFileWriteError(avi.file, nullptr), AVIERR_OK);
    ASSERT_EQ(avi.write(0), AVIERR_OK);
    std::filesystem::remove(path);
    // Frames at 25 a second until a write fails; the bound only guards
    // against a loop without end.
    LONG position = 1;
    HRESULT result = AVIERR_OK;
    for (; position < 25 * 30 && result == AVIERR_OK; ++position) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        result = avi.write(position);
    }
    std::printf("the removal was noticed at frame %ld, %.2f s after it\n", static_cast<long>(position - 1),
                (position - 1) * 0.04);
    EXPECT_EQ(result, AVIERR_FILEWRITE);
    int errorNumber = 0;
    EXPECT_EQ(AVIFileWriteError(avi.file, &errorNumber), AVIERR_FILEWRITE);
    EXPECT_EQ(errorNumber, ENOENT);
    // From then on everything is refused.
    EXPECT_EQ(avi.write(position), AVIERR_FILEWRITE);
    PAVISTREAM another = nullptr;
    AVISTREAMINFOA info{};
    info.fccType = streamtypeAUDIO;
    info.dwScale = 1;
    info.dwRate = 16000;
    info.dwSampleSize = 1;
    EXPECT_EQ(AVIFileCreateStreamA(avi.file, &another, &info), AVIERR_FILEWRITE);
    AVIStreamRelease(avi.video);
    AVIFileRelease(avi.file);
}

TEST(AviFileFailures, AnAbandonedFileIsRemovedWhenEmptyAndCompletedWhenItHoldsFrames)
{
    codec_test::ScratchDir dir;
    for (const int frames : {0, 3}) {
        const auto path = dir.file(std::to_string(frames) + " frames.avi");
        PlainFile avi(path);
        ASSERT_EQ(avi.opened, AVIERR_OK);
        for (int n = 0; n < frames; ++n)
            ASSERT_EQ(avi.write(n), AVIERR_OK);
        EXPECT_EQ(AVIFileAbandon(avi.file), AVIERR_OK);
        EXPECT_EQ(avi.write(frames), AVIERR_READONLY) << "no writes after";
        EXPECT_EQ(AVIStreamRelease(avi.video), AVIERR_OK);
        EXPECT_EQ(std::filesystem::exists(path), frames > 0);
        if (frames > 0) {
            EXPECT_EQ(legacyIndex(path, "00dc").size(), 3u);
            EXPECT_EQ(decodeErrors(path), "");
        }
    }
}

// The chunks that reached the disk before exit() are all in the file's
// headers and indexes, the legacy index included, without a release.
TEST(AviFileFailures, ExitCompletesAFileLeftOpen)
{
    codec_test::ScratchDir dir;
    const auto path = dir.file("exit.avi");
    const pid_t child = fork();
    if (child == 0) {
        PlainFile avi(path);
        for (int n = 0; n < 7; ++n) {
            if (avi.write(n) != AVIERR_OK)
                _exit(2);
        }
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(legacyIndex(path, "00dc").size(), 7u);
    EXPECT_EQ(standardIndex(path, 0).size(), 7u);
    EXPECT_EQ(packets(path, "v").size(), 7u);
    EXPECT_EQ(decodeErrors(path), "");
}
