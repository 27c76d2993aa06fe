// What the Wayland test client (wayland_content.py) shows, read back from a
// recording, and the test portal backend's record of its dialogs.
#pragma once

#include "tests/capture/run_command.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wayland_test {

// The client's count: 16 blocks of 40 pixels from (40, 40), bit 15 first.
constexpr int kBlock = 40;
constexpr int kBits = 16;
constexpr int kMonitorWidth = 1280;
constexpr int kMonitorHeight = 720;

inline std::string portalFile(const char* name)
{
    return std::string(std::getenv("PORTAL_CONTROL")) + "/" + name;
}

inline int timesAsked()
{
    std::ifstream in(portalFile("asked"));
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

// What a recording's frames show of the count: one entry per decoded frame,
// -1 where the blocks are neither black nor white (no picture of the client).
inline std::vector<int> countsIn(const std::filesystem::path& file)
{
    const std::string pixels = runCommand(
        "ffmpeg -v error -i '" + file.string() + "' -vf crop=" + std::to_string(kBlock * (kBits + 1)) +
        ":" + std::to_string(kBlock) + ":0:" + std::to_string(kBlock) +
        " -f rawvideo -pix_fmt gray -");
    const std::size_t frameBytes = static_cast<std::size_t>(kBlock * (kBits + 1)) * kBlock;
    std::vector<int> counts;
    for (std::size_t at = 0; at + frameBytes <= pixels.size(); at += frameBytes) {
        int count = 0;
        const std::size_t middleRow = at + static_cast<std::size_t>(kBlock / 2) * kBlock * (kBits + 1);
        for (int bit = 0; bit < kBits && count >= 0; ++bit) {
            const auto value =
                static_cast<unsigned char>(pixels[middleRow + kBlock * (bit + 1) + kBlock / 2]);
            if (value > 200)
                count = count * 2 + 1;
            else if (value < 50)
                count = count * 2;
            else
                count = -1;
        }
        counts.push_back(count);
    }
    return counts;
}

// How a recording of the client's count looks: frames that show the client,
// frames whose count is below the one before, and new counts.
struct CountSummary {
    int frames = 0;
    int pictures = 0;
    int falls = 0;
    int rises = 0;
    std::string seen;
};

inline CountSummary summarise(const std::vector<int>& counts)
{
    CountSummary s;
    s.frames = static_cast<int>(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
        s.pictures += counts[i] >= 0;
        if (i > 0 && counts[i] >= 0 && counts[i - 1] >= 0) {
            s.rises += counts[i] > counts[i - 1];
            s.falls += counts[i] < counts[i - 1];
        }
        s.seen += " " + std::to_string(counts[i]);
    }
    return s;
}

} // namespace wayland_test
