/*
 * Drives the recording thread through the shared recordingState, then finds its file by looking in
 * the current directory. enterFolder therefore has to come before record, which searches wherever
 * the process stands.
 */
#include "tests/audio/sound_recording.h"

#include "capture/recording_thread.h"
#include "shared/recording_state.h"
#include "text/configuration_texts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace sound_test {

fs::path enterFolder(const std::string& name)
{
    const char* dir = std::getenv("HARNESS_DIR");
    fs::path folder = fs::path(dir ? dir : "/tmp") / name;
    // Emptied first, so that an AVI file from an earlier run cannot be taken for the newest.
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

    // Set before the thread begins, since the previous call left it at stopped.
    recordingState.stopRequested.store(StopState::recording, std::memory_order_release);
    EXPECT_TRUE(beginRecordingThread());
    during();
    recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
    // The search below must wait for the thread's end.
    while (recordingThreadActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // Stays empty when the directory holds no AVI file.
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

} // namespace sound_test
