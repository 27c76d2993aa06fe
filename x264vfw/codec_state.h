// The settings block that callers read with ICM_GETSTATE, edit and hand back
// with ICM_SETSTATE. It is a plain little-endian record so that a caller can
// keep it as bytes and change single fields by their offsets.
//
//   offset  size  field
//        0     4  size: sizeof(CodecState), 608
//        4     4  version: kCodecStateVersion
//        8     4  rateFactorTenths: the codec's own rate factor times ten
//                 (100..510, default 190); used whenever the caller's quality
//                 is not followed
//       12     4  speed: the x264 preset, 0 ultrafast, 1 superfast,
//                 2 veryfast, 3 faster, 4 fast, 5 medium (default 1)
//    16-27        reserved, zero
//       28     1  followCallerQuality: 1 = the quality the application asks
//                 for (ICM_COMPRESS_FRAMES_INFO, ICM_SETQUALITY, ICCOMPRESS)
//                 sets the rate factor; 0 = the application's quality is
//                 ignored and rateFactorTenths applies (default 0, because
//                 many applications pass a quality nobody chose)
//   29-603        reserved, zero
//      604     1  fullRange: 0 = limited-range (16..235) BT.601 luma and
//                 chroma, what every player assumes; 1 = full range
//                 (0..255), marked in the stream but shown too dark and too
//                 bright by players that ignore the mark (default 0)
//  605-607        reserved, zero
//
// A recorder that sets byte 28 to 1 and byte 604 to 0 therefore gets its own
// quality setting honoured and colours that look right in every player.
#pragma once

#include "platform/vfw/driver_protocol.h"

#include <cstddef>
#include <cstdint>

namespace x264vfw {

constexpr std::uint32_t kCodecStateVersion = 1;
constexpr std::uint32_t kSpeedCount = 6;

#pragma pack(push, 1)
struct CodecState {
    std::uint32_t size;
    std::uint32_t version;
    std::uint32_t rateFactorTenths;
    std::uint32_t speed;
    std::uint8_t reserved0[12];
    std::uint8_t followCallerQuality;
    std::uint8_t reserved1[575];
    std::uint8_t fullRange;
    std::uint8_t reserved2[3];
};
#pragma pack(pop)
static_assert(offsetof(CodecState, rateFactorTenths) == 8);
static_assert(offsetof(CodecState, speed) == 12);
static_assert(offsetof(CodecState, followCallerQuality) == 28);
static_assert(offsetof(CodecState, fullRange) == 604);
static_assert(sizeof(CodecState) == 608);

CodecState defaultCodecState();

// Checks a block handed in by a caller: ICERR_OK when it can be taken as it
// is, ICERR_BADSIZE when the size is not ours, ICERR_BADFORMAT for another
// version, ICERR_BADPARAM for a field out of its range or a reserved byte
// that is not zero.
vfw::LRESULT checkCodecState(const void* block, std::size_t size);

// The x264 preset name of a valid speed value.
const char* presetName(std::uint32_t speed);

} // namespace x264vfw
