// The compressed side: the handlers this codec answers to and the format of
// what it produces.
#pragma once

#include "platform/vfw/driver_protocol.h"
#include "x264vfw/input_format.h"

namespace x264vfw {

// Output FourCC: "H264" is the code players look for to pick an H.264
// decoder for an AVI video stream (the frames are Annex B byte streams).
constexpr vfw::DWORD kOutputFourCC = vfw::fourCC('H', '2', '6', '4');

// The codec opens under "X264" and "H264", in any case.
bool isOurHandler(vfw::DWORD fccHandler);

// The compressed format for an accepted input.
vfw::BITMAPINFOHEADER compressedFormat(const InputLayout& input);

// An upper bound on the bytes of one compressed frame: four bytes a pixel
// (x264's own first guess for its bit-stream buffer, well above what a
// rate factor of 10 or more produces) plus room for the parameter sets and
// the encoder's information message.
vfw::DWORD maxCompressedBytes(const InputLayout& input);

// True when a requested output format is one this codec can produce from
// the input: our FourCC (any case), the input's size, bottom-up.
bool acceptsOutput(const vfw::BITMAPINFOHEADER& output, const InputLayout& input);

} // namespace x264vfw
