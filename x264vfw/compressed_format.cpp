/*
 * Recognises the codec's FourCCs in any letter case and describes the compressed stream: the
 * header offered for an input takes its image size from the frame bound, and a requested output
 * must match the same code and dimensions.
 */
#include "x264vfw/compressed_format.h"

#include <cctype>

namespace x264vfw {

namespace {

vfw::DWORD upperFourCC(vfw::DWORD fcc)
{
    vfw::DWORD out = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast keeps only the lowest byte after the shift, which is also the range toupper is
        // defined for.
        auto c = static_cast<unsigned char>(fcc >> (8 * i));
        out |= static_cast<vfw::DWORD>(std::toupper(c)) << (8 * i);
    }
    return out;
}

} // namespace

bool isOurHandler(vfw::DWORD fccHandler)
{
    vfw::DWORD upper = upperFourCC(fccHandler);
    return upper == vfw::fourCC('X', '2', '6', '4') || upper == vfw::fourCC('H', '2', '6', '4');
}

vfw::BITMAPINFOHEADER compressedFormat(const InputLayout& input)
{
    vfw::BITMAPINFOHEADER out{};
    out.biSize = sizeof out;
    out.biWidth = input.width;
    out.biHeight = input.height;
    out.biPlanes = 1;
    out.biBitCount = 24;
    out.biCompression = kOutputFourCC;
    out.biSizeImage = maxCompressedBytes(input);
    return out;
}

vfw::DWORD maxCompressedBytes(const InputLayout& input)
{
    // For 1920x1080 this is 8,294,400 + 1,048,576 = 9,342,976 bytes.
    return static_cast<vfw::DWORD>(input.width) * static_cast<vfw::DWORD>(input.height) * 4 +
           (1u << 20);
}

bool acceptsOutput(const vfw::BITMAPINFOHEADER& output, const InputLayout& input)
{
    return upperFourCC(output.biCompression) == kOutputFourCC && output.biWidth == input.width &&
           output.biHeight == input.height;
}

} // namespace x264vfw
