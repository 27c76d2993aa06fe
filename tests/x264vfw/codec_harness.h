// Drives the codec module as its callers do: x264vfw.dll loaded with the
// platform loader from the folder of the test program, installed with the
// compressor manager as "vidc"/"X264" and opened under "H264".
#pragma once

#include "platform/vfw/compressor_manager.h"
#include "platform/vfw/driver_protocol.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace codec_test {

constexpr vfw::DWORD kX264 = vfw::fourCC('X', '2', '6', '4');
constexpr vfw::DWORD kH264 = vfw::fourCC('H', '2', '6', '4');

// The module's DriverProc, or null when it cannot be loaded.
vfw::DriverProcFn driverProc();

// A frame description with room for the three masks of BI_BITFIELDS.
#pragma pack(push, 1)
struct FrameFormat {
    vfw::BITMAPINFOHEADER header;
    std::uint32_t masks[3];
};
#pragma pack(pop)

enum class InputKind { Bgrx32, Bgr24Packed, Bgr24Dib, Rgb565, Rgb565Bitfields, Rgb555Bitfields };

FrameFormat frameFormat(InputKind kind, int width, int height);

// The bytes of an input frame (bottom-up, in the kind's layout and row
// distance) that shows the top-down RGB picture.
void packFrame(const std::vector<std::uint8_t>& rgb, InputKind kind, int width, int height,
               std::vector<std::uint8_t>& frame);

// The picture as the input can carry it: 16-bit layouts drop the low bits
// of each channel, which come back as copies of the high bits.
std::vector<std::uint8_t> carriedPicture(const std::vector<std::uint8_t>& rgb, InputKind kind);

struct CompressedFrame {
    vfw::LRESULT result;
    std::vector<std::uint8_t> bytes;
    bool keyFrame;
};

// How a sequence is compressed.
struct Settings {
    vfw::LONG keyRate = 0;               // ICM_COMPRESS_FRAMES_INFO lKeyRate
    vfw::DWORD quality = 7500;
    bool followCallerQuality = true;     // state byte 28
    bool fullRange = false;              // state byte 604
    bool flagEveryKeyRate = false;       // ICCOMPRESS_KEYFRAME on every keyRate-th frame
    std::set<int> forcedKeyFrames;       // ICCOMPRESS_KEYFRAME on these frames
};

class Codec {
public:
    explicit Codec(vfw::DWORD handler = kH264);
    ~Codec();
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    bool isOpen() const { return hic_ != nullptr; }
    vfw::LRESULT send(unsigned int message, const void* param1 = nullptr, vfw::LPARAM param2 = 0);

    std::vector<std::uint8_t> state();
    vfw::LRESULT setState(const std::vector<std::uint8_t>& block);

    // The state as a recorder sets it: defaults, byte 28 and byte 604 as given.
    vfw::LRESULT applySettings(const Settings& settings);

    // Draws picture number index as top-down R, G, B.
    using Picture = std::function<void(int index, std::vector<std::uint8_t>& rgb)>;

    // Compresses pictures 0..count-1 (by default the synthetic screen) from
    // the state block to ICM_COMPRESS_END, as a recorder does. Stops at the
    // first frame that fails or overruns the size from ICM_COMPRESS_GET_SIZE.
    std::vector<CompressedFrame> compress(InputKind kind, int width, int height, int count,
                                          const Settings& settings, Picture picture = {});

private:
    vfw::HIC hic_ = nullptr;
};

} // namespace codec_test
