// The two streams of a recording, made and written through the AVIFile
// calls exactly as the recorder makes and writes them: an MP3 stream with
// byte samples whose write positions go in two-byte units, and a video
// stream compressed by the H.264 codec module from 32-bit bottom-up frames.
#pragma once

#include "platform/avifile/avifile.h"

#include <cstdint>
#include <vector>

namespace avi_test {

// MP3 of a 440 Hz stereo tone at 44100 Hz, 128 kbit/s, from LAME: one
// block of bytes per encoder call (blocks of samplesPerBlock frames), the
// flush output last. Some blocks may be empty, as LAME's output is.
std::vector<std::vector<std::uint8_t>> mp3Tone(int blocks, int samplesPerBlock);

class AudioStream {
public:
    HRESULT create(avifile::PAVIFILE file);
    HRESULT write(const std::vector<std::uint8_t>& bytes);
    HRESULT release();

private:
    avifile::PAVISTREAM stream_ = nullptr;
    DWORD position_ = 0;
};

class VideoStream {
public:
    // Installs the codec module, reads and edits its state, and makes the
    // compressed stream with a key frame every framesPerSecond frames.
    HRESULT create(avifile::PAVIFILE file, int width, int height, int framesPerSecond);
    // One frame of width x height x 4 bytes, bottom row first.
    HRESULT write(long position, const std::vector<std::uint8_t>& frame);
    HRESULT release();

private:
    avifile::PAVISTREAM plain_ = nullptr;
    avifile::PAVISTREAM compressed_ = nullptr;
    std::vector<std::uint8_t> state_;
};

// Frame n of the synthetic screen as 32-bit bottom-up rows, and the same
// picture as R, G, B top row first, as a decoder gives it back.
void screenFrame(int width, int height, int n, std::vector<std::uint8_t>& frame,
                 std::vector<std::uint8_t>& rgb);

} // namespace avi_test
