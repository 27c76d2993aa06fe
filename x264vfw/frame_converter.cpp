#include "x264vfw/frame_converter.h"

#include <libyuv.h>

namespace x264vfw {

void FrameConverter::allocate(const InputLayout& input, bool fullRange)
{
    input_ = input;
    const std::size_t lumaBytes = static_cast<std::size_t>(input.width) * input.height;
    const std::size_t chromaBytes = lumaBytes / 4;
    buffer_.assign(lumaBytes + 2 * chromaBytes, 0);
    planes_[0] = buffer_.data();
    planes_[1] = planes_[0] + lumaBytes;
    planes_[2] = planes_[1] + chromaBytes;

    const ToYuv fromArgb = fullRange ? libyuv::ARGBToJ420 : libyuv::ARGBToI420;
    toArgb_ = nullptr;
    strip_.clear();
    switch (input.pixels) {
    case PixelLayout::Bgrx32:
        toYuv_ = fromArgb;
        break;
    case PixelLayout::Bgr24:
        toYuv_ = fullRange ? libyuv::RGB24ToJ420 : libyuv::RGB24ToI420;
        break;
    case PixelLayout::Rgb565:
    case PixelLayout::Rgb555:
        // libyuv has no 16-bit to full-range path, so 16-bit rows go through
        // a 32-bit strip, two rows at a time, for either range.
        toYuv_ = fromArgb;
        toArgb_ = input.pixels == PixelLayout::Rgb565 ? libyuv::RGB565ToARGB
                                                      : libyuv::ARGB1555ToARGB;
        strip_.assign(static_cast<std::size_t>(input.width) * 4 * 2, 0);
        break;
    }
}

void FrameConverter::release()
{
    std::vector<std::uint8_t>().swap(buffer_);
    std::vector<std::uint8_t>().swap(strip_);
    planes_[0] = planes_[1] = planes_[2] = nullptr;
}

void FrameConverter::convert(const std::uint8_t* frame)
{
    if (toArgb_) {
        convertThroughArgb(frame);
        return;
    }
    // A negative height makes libyuv read the rows bottom-up.
    toYuv_(frame, input_.rowBytes, planes_[0], planeStride(0), planes_[1], planeStride(1),
           planes_[2], planeStride(2), input_.width, -input_.height);
}

void FrameConverter::convertThroughArgb(const std::uint8_t* frame)
{
    const int width = input_.width;
    const int stripStride = width * 4;
    for (int y = 0; y < input_.height; y += 2) {
        // Picture rows y and y + 1 are the input's rows height-1-y and
        // height-2-y; the negative height puts them into the strip in that
        // order.
        const std::uint8_t* lower =
            frame + static_cast<std::ptrdiff_t>(input_.height - 2 - y) * input_.rowBytes;
        toArgb_(lower, input_.rowBytes, strip_.data(), stripStride, width, -2);
        toYuv_(strip_.data(), stripStride, planes_[0] + static_cast<std::ptrdiff_t>(y) * planeStride(0),
               planeStride(0), planes_[1] + static_cast<std::ptrdiff_t>(y / 2) * planeStride(1),
               planeStride(1), planes_[2] + static_cast<std::ptrdiff_t>(y / 2) * planeStride(2),
               planeStride(2), width, 2);
    }
}

} // namespace x264vfw
