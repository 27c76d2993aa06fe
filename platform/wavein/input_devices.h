// The sound inputs that wave-in counts and opens by number.
#pragma once

#include <string>
#include <vector>

namespace wavein {

// The ALSA PCM the system's choice of input (WAVE_MAPPER) opens.
constexpr const char* kDefaultInput = "default";

// The names of the PCMs that can capture: "default" when it opens for
// capture, then "plughw:C,D" for every capture device D of every sound card
// C. Cards are found through their control interface, so a card held by a
// sound server still counts.
std::vector<std::string> inputDeviceNames();

} // namespace wavein
