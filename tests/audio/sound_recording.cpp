#include "tests/audio/sound_recording.h"

#include "capture/recording_state.h"
#include "capture/recording_thread.h"
#include "tests/platform/avifile/avi_probe.h"
#include "text/configuration_texts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace sound_test {

fs::path enterFolder(const std::string& name)
{
    const char* dir = std::getenv("HARNESS_DIR");
    fs::path folder = fs::path(dir ? dir : "/tmp") / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    EXPECT_EQ(chdir(folder.c_str()), 0);
    return folder;
}

fs::path record(int framesPerSecond, const std::function<void()>& during)
{
    codecHandlerText = "H264";
    directDrawLibraryText = "trelvik-ddraw.so";
    directDrawEntryText = "DirectDrawCreate";
    recordingState.framesPerSecond = framesPerSecond;
    recordingState.recordAudio = 1;
    recordingState.drawCursor = 1;

    recordingState.stopRequested.store(0, std::memory_order_release);
    EXPECT_TRUE(beginRecordingThread());
    during();
    recordingState.stopRequested.store(1, std::memory_order_release);
    while (recordingThreadActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    fs::path newest;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        if (entry.path().extension() == ".avi" &&
            (newest.empty() || fs::last_write_time(entry) > fs::last_write_time(newest)))
            newest = entry.path();
    }
    return newest;
}

std::function<void()> waitMs(int milliseconds)
{
    return [milliseconds] { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
}

double pictureSeconds(const fs::path& file, int framesPerSecond)
{
    auto values = avi_test::streamValues(file, "v:0");
    return std::stod(values.count("nb_frames") ? values["nb_frames"] : "0") / framesPerSecond;
}

std::vector<std::int16_t> decodedSound(const fs::path& file)
{
    std::string raw = avi_test::run("ffmpeg -nostdin -v error -i " + avi_test::quoted(file) +
                                    " -map 0:a:0 -f s16le -ac 2 -ar 44100 -")
                          .out;
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

} // namespace sound_test
