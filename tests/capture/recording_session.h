// Shared steps of the tests that run whole recordings through the recording
// thread, without the panel: a folder of the test's own under HARNESS_DIR
// as the current folder, the program's module names, and one recording of a
// given length.
#pragma once

#include "shared/recording_state.h"
#include "capture/recording_thread.h"
#include "text/configuration_texts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

// Makes and enters HARNESS_DIR/<test name>, and names the codec and screen
// modules as the panel does. Returns the folder.
inline std::filesystem::path enterRecordingFolder()
{
    const char* dir = std::getenv("HARNESS_DIR");
    EXPECT_NE(dir, nullptr);
    const std::filesystem::path folder =
        std::filesystem::path(dir ? dir : "/tmp") /
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    EXPECT_EQ(chdir(folder.c_str()), 0);
    codecHandlerText = "H264";
    directDrawLibraryText = "trelvik-ddraw.so";
    directDrawEntryText = "DirectDrawCreate";
    return folder;
}

// One recording of about the given length, Start to Stop; returns the files
// of the folder afterwards.
inline std::vector<std::filesystem::path> recordFor(std::chrono::milliseconds length,
                                                    const std::filesystem::path& folder)
{
    recordingState.stopRequested.store(StopState::recording);
    EXPECT_TRUE(beginRecordingThread());
    std::this_thread::sleep_for(length);
    recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
    while (recordingThreadActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return {std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator{}};
}
