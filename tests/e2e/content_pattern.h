// What the moving-content client shows, so that tests can tell where a
// pixel of a recording came from: eight vertical colour bars of equal width
// over the whole screen and, in the moving mode, a white square that sweeps
// across the middle band, a step further every tick.
#pragma once

#include <cstdint>

namespace content {

constexpr int barCount = 8;
// 0xRRGGBB of each bar, left to right; none is black or white, so the
// pointer's black and white stand out on every bar.
constexpr std::uint32_t barColours[barCount] = {0xC03030, 0x30C030, 0x3030C0, 0xC0C030,
                                                0xC030C0, 0x30C0C0, 0x808080, 0xE08040};

// The bar under screen column x of a screen width pixels wide.
constexpr int barAt(int x, int width)
{
    return x * barCount / width;
}

constexpr std::uint32_t patternColour(int x, int width)
{
    return barColours[barAt(x, width)];
}

// The moving square: its size, its step per tick and the ticks per second.
constexpr int squareSize = 80;
constexpr int squareStep = 12;
constexpr int ticksPerSecond = 30;

} // namespace content
