// What the Wayland and GNOME desktop tests check of a finished recording.
#pragma once

#include "tests/capture/run_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wayland_test {

// The file is a complete H.264 recording of more than a second.
inline void expectPlays(const std::filesystem::path& file)
{
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name "
                         "-of csv=p=0 '" + file.string() + "'"),
              "h264\n");
    const std::string duration = runCommand("ffprobe -v error -show_entries format=duration "
                                            "-of csv=p=0 '" + file.string() + "'");
    EXPECT_GT(std::atof(duration.c_str()), 1.0) << duration;
}

} // namespace wayland_test
