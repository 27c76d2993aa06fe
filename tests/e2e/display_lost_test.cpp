// The display server ends during a recording: Trelvik ends too, but its file
// is completed first, so that its own headers and indexes cover every chunk
// of picture and sound written into it, and its sound reaches the end of its
// picture. The test starts its own Xvfb, which
// it kills.

#include "shared/resource_ids.h"
#include "tests/audio/recorded_sound.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_index_reader.h"
#include "tests/platform/avifile/avi_probe.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// The panel's frame rate as it starts.
constexpr int kFramesPerSecond = 15;

std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// What the file's bytes hold, read by walking its RIFF chunks, not through
// its indexes: the chunks of each id in its first 'movi' list, where the
// first RIFF chunk says it ends, and each stream's length in its header.
struct Layout {
    std::uintmax_t fileSize = 0;
    std::uint64_t riffEnd = 0;
    std::map<std::string, std::size_t> chunks;
    std::vector<std::uint32_t> streamLengths;
};

Layout layoutOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Layout layout;
    layout.fileSize = d.size();
    if (d.size() < 12)
        return layout;
    layout.riffEnd = 8ull + le32(d, 4);
    for (std::size_t at = d.find("strh"); at != std::string::npos && at + 44 <= d.size() && at < 65536;
         at = d.find("strh", at + 4))
        layout.streamLengths.push_back(le32(d, at + 8 + 32));
    const std::size_t end = std::min<std::size_t>(d.size(), layout.riffEnd);
    for (std::size_t at = 12; at + 12 <= end;) {
        const std::uint32_t size = le32(d, at + 4);
        if (d.compare(at, 4, "LIST") == 0 && d.compare(at + 8, 4, "movi") == 0) {
            const std::size_t moviEnd = std::min<std::size_t>(end, at + 8 + size);
            for (std::size_t c = at + 12; c + 8 <= moviEnd;) {
                const std::uint32_t chunk = le32(d, c + 4);
                ++layout.chunks[d.substr(c, 4)];
                c += 8 + chunk + (chunk & 1);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return layout;
}

TEST(DisplayLost, TheFileCoversEverythingWrittenWhenTheDisplayServerIsKilled)
{
    // A display of the test's own, on a number no one holds.
    int number = 90;
    while (number < 200 && fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string display = ":" + std::to_string(number);
    auto server = std::make_unique<Program>(
        makeFolder("xvfb", false), "/usr/bin/Xvfb",
        std::vector<std::string>{display, "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    ASSERT_TRUE(pollUntil([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); }));
    setenv("DISPLAY", display.c_str(), 1);

    fs::path file;
    {
        auto screen = std::make_unique<Screen>();
        MovingContent content(*screen);
        ASSERT_TRUE(content.showing());
        const fs::path folder = makeFolder("display lost");
        Program trelvik(folder);
        const HWND panel = screen->waitForPanel();
        ASSERT_NE(panel, 0u) << trelvik.output();
        // With sound, as the panel starts.
        screen->clickControl(panel, IDC_START);
        const fs::path recording = waitForAviFile(folder);
        ASSERT_FALSE(recording.empty());
        ASSERT_TRUE(waitForChunks(recording, 1, 30));
        ASSERT_TRUE(waitForChunks(recording, 0, 2));
        // The test's own connection goes first: Xlib would end the test too.
        screen.reset();
        server->signal(SIGKILL);
        const int exitCode = trelvik.waitForExit();
        std::printf("trelvik ended with %d: %s\n", exitCode, trelvik.output().c_str());
        EXPECT_NE(exitCode, 0);
        EXPECT_LT(exitCode, 128) << "ended by exit, not by a signal";
        const std::vector<fs::path> files = aviFiles(folder);
        ASSERT_EQ(files.size(), 1u);
        file = files[0];
    }
    server.reset();
    // A killed server leaves its lock and socket behind.
    fs::remove("/tmp/.X" + std::to_string(number) + "-lock");
    fs::remove("/tmp/.X11-unix/X" + std::to_string(number));

    Layout layout = layoutOf(file);
    const std::size_t frames = layout.chunks["01dc"];
    const std::size_t soundBlocks = layout.chunks["00wb"];
    const std::size_t indexedFrames = avi_test::legacyIndex(file, "01dc").size();
    const std::size_t indexedSound = avi_test::legacyIndex(file, "00wb").size();
    std::printf("file %ju bytes, RIFF to %ju; chunks: %zu frames, %zu sound blocks; legacy index: %zu "
                "frames, %zu sound blocks; stream indexes: %zu frames, %zu sound blocks\n",
                layout.fileSize, static_cast<std::uintmax_t>(layout.riffEnd), frames, soundBlocks,
                indexedFrames, indexedSound, avi_test::standardIndex(file, 1).size(),
                avi_test::standardIndex(file, 0).size());
    EXPECT_EQ(layout.riffEnd, layout.fileSize) << "nothing lies beyond what the file declares";
    EXPECT_GE(frames, 30u);
    EXPECT_GE(soundBlocks, 2u);
    EXPECT_EQ(indexedFrames, frames);
    EXPECT_EQ(indexedSound, soundBlocks);
    EXPECT_EQ(avi_test::standardIndex(file, 1).size(), frames);
    EXPECT_EQ(avi_test::standardIndex(file, 0).size(), soundBlocks);
    ASSERT_EQ(layout.streamLengths.size(), 2u);
    EXPECT_EQ(layout.streamLengths[1], frames) << "the video header's length";

    EXPECT_EQ(avi_test::decodeErrors(file), "");
    const avi_test::DecodedVideo decoded = avi_test::decodeVideo(file, 640, 480);
    EXPECT_EQ(decoded.errors, "");
    std::printf("frames decoded: %zu\n", decoded.frames.size());
    EXPECT_GE(decoded.frames.size(), 1u);

    // The sound recorded up to the picture's end went into the file before
    // it was completed: sound and picture end together.
    std::printf("picture %.2f s, sound %.2f s\n", sound_test::pictureSeconds(file, kFramesPerSecond),
                sound_test::soundSeconds(sound_test::decodedSound(file)));
    sound_test::expectSoundAsLongAsPicture(file, kFramesPerSecond);
}

} // namespace
