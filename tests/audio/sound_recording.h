// Recordings with sound made by the recording thread in this process, as
// the panel starts and stops them, and their sound read back with ffmpeg.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace sound_test {

namespace fs = std::filesystem;

constexpr unsigned kRate = 44100;

// A fresh folder HARNESS_DIR/name, made the current directory, where the
// recordings go.
fs::path enterFolder(const std::string& name);

// One recording of the whole screen with sound at framesPerSecond: Start,
// then `during` runs, then Stop; returns once the recording thread has ended,
// with the file it made (the newest AVI file of the current directory).
fs::path record(int framesPerSecond, const std::function<void()>& during);

// Sleeps for that many milliseconds; for record().
std::function<void()> waitMs(int milliseconds);

// The picture's length: the video stream's samples over its rate.
double pictureSeconds(const fs::path& file, int framesPerSecond);

// The file's sound decoded to 16-bit stereo at 44100 Hz, interleaved.
std::vector<std::int16_t> decodedSound(const fs::path& file);

inline double soundSeconds(const std::vector<std::int16_t>& stereo)
{
    return static_cast<double>(stereo.size() / 2) / kRate;
}

} // namespace sound_test
