// Turns one bottom-up RGB frame into the three I420 planes the encoder
// takes, with BT.601 coefficients in limited or full range. The planes (and
// for 16-bit input a two-row strip of 32-bit pixels) are allocated once, when
// compression begins; converting a frame allocates nothing.
#pragma once

#include "x264vfw/input_format.h"

#include <cstdint>
#include <vector>

namespace x264vfw {

class FrameConverter {
public:
    void allocate(const InputLayout& input, bool fullRange);
    void release();

    void convert(const std::uint8_t* frame);

    std::uint8_t* plane(int index) { return planes_[index]; }
    int planeStride(int index) const { return index == 0 ? input_.width : input_.width / 2; }

private:
    using ToYuv = int (*)(const std::uint8_t*, int, std::uint8_t*, int, std::uint8_t*, int,
                          std::uint8_t*, int, int, int);
    using ToArgb = int (*)(const std::uint8_t*, int, std::uint8_t*, int, int, int);

    void convertThroughArgb(const std::uint8_t* frame);

    InputLayout input_{};
    ToYuv toYuv_ = nullptr;    // straight from the input (32 and 24 bits), or from the strip
    ToArgb toArgb_ = nullptr;  // 16 bits: input rows to the 32-bit strip
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> strip_;
    std::uint8_t* planes_[3] = {};
};

} // namespace x264vfw
