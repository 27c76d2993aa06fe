// The Start button's caption while recording: whole minutes and remaining
// seconds, "m:s", neither padded; minutes are not wrapped into hours.
#pragma once

#include <cstdint>
#include <string>

std::string elapsedCaption(std::uint32_t elapsedSeconds);
