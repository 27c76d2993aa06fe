// Recordings with sound made by the recording thread in this process, as
// the panel starts and stops them.
#pragma once

#include "tests/audio/recorded_sound.h"

#include <functional>
#include <string>

namespace sound_test {

// A fresh folder HARNESS_DIR/name, made the current directory, where the
// recordings go.
fs::path enterFolder(const std::string& name);

// One recording of the whole screen with sound at framesPerSecond: Start,
// then `during` runs, then Stop; returns once the recording thread has ended,
// with the file it made (the newest AVI file of the current directory).
fs::path record(int framesPerSecond, const std::function<void()>& during);

// Sleeps for that many milliseconds; for record().
std::function<void()> waitMs(int milliseconds);

} // namespace sound_test
