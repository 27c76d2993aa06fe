// Reading pixels of pictures decoded from a recording, as the region frame's
// end-to-end tests compare them with what was on the screen.
#pragma once

#include "tests/e2e/e2e_driver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace recorded {

// 8-bit R, G, B at (x, y) of a decoded picture width pixels wide.
inline e2e::Rgb pixelOf(const std::vector<std::uint8_t>& rgb, int width, int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return e2e::Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Whether a decoded pixel is the colour 0xRRGGBB, give or take what the
// codec changes.
inline bool near(e2e::Rgb seen, std::uint32_t want)
{
    const auto close = [](int a, int b) { return a > b - 24 && a < b + 24; };
    return close(seen.r, static_cast<int>(want >> 16)) && close(seen.g, static_cast<int>((want >> 8) & 0xFF)) &&
           close(seen.b, static_cast<int>(want & 0xFF));
}

inline std::string show(e2e::Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

} // namespace recorded
