/*
 * Loads the codec module, opens it through Video for Windows and runs pictures through it as a
 * recorder would. A test makes a Codec and calls compress(), which first writes the settings into
 * the codec's state block, then agrees the formats and buffer size, and compresses frame by frame
 * between begin and end. Pictures start as top-down RGB and are packed into the input layout under
 * test; carriedPicture() gives what that layout can still hold, for comparing with the decoded
 * result. The codec handle belongs to one Codec, while the loaded module is shared by the whole
 * process.
 */
#include "tests/x264vfw/codec_harness.h"

#include "platform/kernel/module_loader.h"
#include "tests/x264vfw/screen_content.h"

#include <cstring>

namespace codec_test {

using namespace vfw;

DriverProcFn driverProc()
{
    // A static local is initialised once even when two threads make their first Codec together. A
    // failed load is kept as null too, and the module is never freed, so the pointer stays valid.
    static DriverProcFn proc = [] {
        platform::HMODULE module = platform::LoadLibraryA("x264vfw.dll");
        return module ? reinterpret_cast<DriverProcFn>(platform::GetProcAddress(module, "DriverProc"))
                      : nullptr;
    }();
    return proc;
}

namespace {

int bitsOf(InputKind kind)
{
    switch (kind) {
    case InputKind::Bgrx32: return 32;
    case InputKind::Bgr24Packed:
    case InputKind::Bgr24Dib: return 24;
    default: return 16;
    }
}

int rowBytesOf(InputKind kind, int width)
{
    const int packed = width * bitsOf(kind) / 8;
    // DIB rows are rounded up to a multiple of 4 bytes: 322 pixels of 24 bits take 966 bytes
    // packed and 968 as a DIB row.
    return kind == InputKind::Bgr24Dib ? (packed + 3) / 4 * 4 : packed;
}

bool is555(InputKind kind)
{
    return kind == InputKind::Rgb555Bitfields;
}

} // namespace

FrameFormat frameFormat(InputKind kind, int width, int height)
{
    FrameFormat format{};
    BITMAPINFOHEADER& h = format.header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitsOf(kind));
    h.biCompression = BI_RGB;
    // A recorder states the packed size; DIB producers may leave it 0.
    h.biSizeImage = kind == InputKind::Bgr24Dib ? 0 : static_cast<DWORD>(rowBytesOf(kind, width) * height);
    // The two bitfield kinds state their masks. Plain Rgb565 keeps BI_RGB and zero masks, though
    // packFrame() gives it the same 565 pixels.
    if (kind == InputKind::Rgb565Bitfields || kind == InputKind::Rgb555Bitfields) {
        h.biCompression = BI_BITFIELDS;
        const std::uint32_t masks565[3] = {0xF800, 0x07E0, 0x001F};
        const std::uint32_t masks555[3] = {0x7C00, 0x03E0, 0x001F};
        std::memcpy(format.masks, is555(kind) ? masks555 : masks565, sizeof format.masks);
    }
    return format;
}

void packFrame(const std::vector<std::uint8_t>& rgb, InputKind kind, int width, int height,
               std::vector<std::uint8_t>& frame)
{
    const int rowBytes = rowBytesOf(kind, width);
    // Zeroing the whole frame also clears the padding at the end of DIB rows, which the pixel loop
    // does not write.
    frame.assign(static_cast<std::size_t>(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y) {
        // A positive biHeight means the bottom row comes first, so picture row 0 of 240 goes to
        // row 239 in memory.
        std::uint8_t* row = &frame[static_cast<std::size_t>(height - 1 - y) * rowBytes];
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            const unsigned r = p[0], g = p[1], b = p[2];
            switch (bitsOf(kind)) {
            case 32:
                row[x * 4 + 0] = static_cast<std::uint8_t>(b);
                row[x * 4 + 1] = static_cast<std::uint8_t>(g);
                row[x * 4 + 2] = static_cast<std::uint8_t>(r);
                row[x * 4 + 3] = 0;
                break;
            case 24:
                row[x * 3 + 0] = static_cast<std::uint8_t>(b);
                row[x * 3 + 1] = static_cast<std::uint8_t>(g);
                row[x * 3 + 2] = static_cast<std::uint8_t>(r);
                break;
            default: {
                const unsigned value = is555(kind) ? ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                                                   : ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                // Low byte first: pure red in 565 is 0xF800, stored as 00 F8.
                row[x * 2 + 0] = static_cast<std::uint8_t>(value & 0xFF);
                row[x * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
            }
            }
        }
    }
}

std::vector<std::uint8_t> carriedPicture(const std::vector<std::uint8_t>& rgb, InputKind kind)
{
    if (bitsOf(kind) != 16)
        return rgb;
    std::vector<std::uint8_t> out(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const bool green = i % 3 == 1;
        const int bits = green && !is555(kind) ? 6 : 5;
        const unsigned high = rgb[i] >> (8 - bits);
        // The top bits are repeated in the low ones, so that full white stays 255. For example,
        // 200 in 5 bits is 25 and comes back as 200 + 6 = 206; in 6 bits it is 50 and comes back
        // as 203.
        out[i] = static_cast<std::uint8_t>((high << (8 - bits)) | (high >> (2 * bits - 8)));
    }
    return out;
}

Codec::Codec(DWORD handler)
{
    DriverProcFn proc = driverProc();
    // Without the module nothing is opened, and hic_ keeps its initial value.
    if (!proc)
        return;
    ICInstall(ICTYPE_VIDEO, kX264, reinterpret_cast<LPARAM>(proc), nullptr, ICINSTALL_FUNCTION);
    hic_ = ICOpen(ICTYPE_VIDEO, handler, ICMODE_COMPRESS);
}

Codec::~Codec()
{
    if (hic_)
        ICClose(hic_);
}

LRESULT Codec::send(unsigned int message, const void* param1, LPARAM param2)
{
    return ICSendMessage(hic_, message, reinterpret_cast<DWORD_PTR>(param1),
                         static_cast<DWORD_PTR>(param2));
}

std::vector<std::uint8_t> Codec::state()
{
    // Asked without a buffer, the codec answers with the size of its state; the second call must
    // fill exactly that many bytes, or the result is empty.
    LRESULT size = send(ICM_GETSTATE);
    if (size <= 0)
        return {};
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size), 0);
    if (send(ICM_GETSTATE, block.data(), size) != size)
        return {};
    return block;
}

LRESULT Codec::setState(const std::vector<std::uint8_t>& block)
{
    return send(ICM_SETSTATE, block.data(), static_cast<LPARAM>(block.size()));
}

LRESULT Codec::applySettings(const Settings& settings)
{
    std::vector<std::uint8_t> block = state();
    // Byte 604 is the highest one written below, so the block needs at least 605 bytes. The error
    // is negative, which compress() takes as failure.
    if (block.size() < 605)
        return ICERR_BADSIZE;
    // Two bytes are changed in the block just read, so the rest of the codec's state goes back as
    // it was.
    block[604] = settings.fullRange ? 1 : 0;
    block[28] = settings.followCallerQuality ? 1 : 0;
    return setState(block);
}

std::vector<CompressedFrame> Codec::compress(InputKind kind, int width, int height, int count,
                                             const Settings& settings, Picture picture)
{
    if (!picture)
        picture = [&](int index, std::vector<std::uint8_t>& rgb) {
            screen_content::drawScreen(width, height, index, rgb);
        };
    std::vector<CompressedFrame> out;
    // A failure before the first frame returns an empty list, which a test sees as a wrong frame
    // count.
    if (applySettings(settings) <= 0)
        return out;
    const FrameFormat input = frameFormat(kind, width, height);
    BITMAPINFOHEADER output{};
    if (send(ICM_COMPRESS_GET_FORMAT, &input, reinterpret_cast<LPARAM>(&output)) != ICERR_OK)
        return out;
    const LRESULT maxBytes = send(ICM_COMPRESS_GET_SIZE, &input, reinterpret_cast<LPARAM>(&output));
    if (maxBytes <= 0)
        return out;

    ICCOMPRESSFRAMES info{};
    info.lpbiInput = &input.header;
    info.lpbiOutput = &output;
    info.lFrameCount = count;
    info.lQuality = static_cast<LONG>(settings.quality);
    info.lKeyRate = settings.keyRate;
    info.dwRate = 25;
    info.dwScale = 1;
    // The frame information goes in before the begin message, which is not sent if the information
    // is refused.
    if (send(ICM_COMPRESS_FRAMES_INFO, &info, sizeof info) != ICERR_OK ||
        send(ICM_COMPRESS_BEGIN, &input, reinterpret_cast<LPARAM>(&output)) != ICERR_OK)
        return out;

    std::vector<std::uint8_t> rgb, frame, buffer(static_cast<std::size_t>(maxBytes));
    for (int i = 0; i < count; ++i) {
        // The picture must leave width * height * 3 bytes in rgb, because packFrame() indexes it
        // without a check.
        picture(i, rgb);
        packFrame(rgb, kind, width, height, frame);
        // A fresh copy for each frame, since the codec reports the frame's size in biSizeImage.
        BITMAPINFOHEADER produced = output;
        DWORD flags = 0;
        ICCOMPRESS c{};
        // With a key rate of 5, frames 0, 5 and 10 are flagged. The test for a rate above 0 also
        // keeps the remainder from dividing by zero.
        const bool intervalKey = settings.flagEveryKeyRate && settings.keyRate > 0 &&
                                 i % settings.keyRate == 0;
        c.dwFlags = intervalKey || settings.forcedKeyFrames.count(i) ? ICCOMPRESS_KEYFRAME : 0;
        c.lpbiOutput = &produced;
        c.lpOutput = buffer.data();
        c.lpbiInput = &input.header;
        c.lpInput = frame.data();
        c.lpdwFlags = &flags;
        c.lFrameNum = i;
        c.dwQuality = settings.quality;
        const LRESULT result = send(ICM_COMPRESS, &c, sizeof c);
        if (result == ICERR_OK && produced.biSizeImage > buffer.size()) {
            // More than the codec promised with ICM_COMPRESS_GET_SIZE.
            out.push_back({ICERR_MEMORY, {}, false});
            break;
        }
        const std::size_t size = result == ICERR_OK ? produced.biSizeImage : 0;
        // The bytes are copied out because the next frame reuses the buffer. A failed frame is
        // listed with its error and no bytes, and ends the run.
        out.push_back({result, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size),
                       (flags & AVIIF_KEYFRAME) != 0});
        if (result != ICERR_OK)
            break;
    }
    // Reached after an early break as well, so a begun compression is also ended.
    send(ICM_COMPRESS_END);
    return out;
}

} // namespace codec_test
