// Which cursor mode to ask the ScreenCast portal for.
#pragma once

#include <cstdint>

namespace screencast {

// The portal's cursor modes, one bit each in its AvailableCursorModes.
constexpr std::uint32_t kCursorHidden = 1;
constexpr std::uint32_t kCursorEmbedded = 2;
constexpr std::uint32_t kCursorMetadata = 4;

// The mode to ask for, among those the portal offers. With the cursor: drawn
// in by the compositor where it can, else sent beside the picture for us to
// draw, else hidden. Without it: hidden, else sent beside the picture and not
// drawn. 0 when nothing offered fits: the mode is then not asked at all, and
// the portal records without a cursor, its default.
std::uint32_t chooseCursorMode(bool withCursor, std::uint32_t available);

} // namespace screencast
