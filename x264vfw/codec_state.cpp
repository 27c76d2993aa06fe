/*
 * Creates and checks the settings block that callers exchange with the codec, and translates its
 * speed field into an x264 preset name. checkCodecState is the gate before a caller's bytes are
 * taken over as state.
 */
#include "x264vfw/codec_state.h"

#include <algorithm>
#include <cstring>

namespace x264vfw {

namespace {

bool allZero(const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

} // namespace

CodecState defaultCodecState()
{
    // The empty braces zero the reserved bytes too, which checkCodecState insists on, so the
    // defaults pass that check.
    CodecState state{};
    state.size = sizeof(CodecState);
    state.version = kCodecStateVersion;
    state.rateFactorTenths = 190;
    state.speed = 1;
    state.followCallerQuality = 0;
    state.fullRange = 0;
    return state;
}

vfw::LRESULT checkCodecState(const void* block, std::size_t size)
{
    if (!block || size != sizeof(CodecState))
        return vfw::ICERR_BADSIZE;
    CodecState state;
    std::memcpy(&state, block, sizeof state);
    // Size and version come before the field ranges, because the ranges hold only for this layout.
    // A block with several errors reports the first.
    if (state.size != sizeof(CodecState))
        return vfw::ICERR_BADSIZE;
    if (state.version != kCodecStateVersion)
        return vfw::ICERR_BADFORMAT;
    bool inRange = state.rateFactorTenths >= 100 && state.rateFactorTenths <= 510 &&
                   state.speed < kSpeedCount && state.followCallerQuality <= 1 &&
                   state.fullRange <= 1;
    bool reservedClear = allZero(state.reserved0, sizeof state.reserved0) &&
                         allZero(state.reserved1, sizeof state.reserved1) &&
                         allZero(state.reserved2, sizeof state.reserved2);
    return inRange && reservedClear ? vfw::ICERR_OK : vfw::ICERR_BADPARAM;
}

const char* presetName(std::uint32_t speed)
{
    static const char* const names[kSpeedCount] = {"ultrafast", "superfast", "veryfast",
                                                   "faster",    "fast",      "medium"};
    // A speed beyond the table gives "superfast", the same preset as the default speed of 1,
    // instead of reading past the array.
    return speed < kSpeedCount ? names[speed] : names[1];
}

} // namespace x264vfw
