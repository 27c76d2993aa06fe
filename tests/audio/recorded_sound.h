// A recording's sound and picture as ffprobe and ffmpeg read them back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sound_test {

namespace fs = std::filesystem;

constexpr unsigned kRate = 44100;

// Index, type, codec, rate and channels of every stream, one line each.
std::string streamList(const fs::path& file);

// The streams of a recording with sound: MP3 first, then H.264.
inline const char* const kStreamsWithSound = "0,mp3,audio,44100,2\n1,h264,video\n";

// The picture's length: the video stream's samples over its rate.
double pictureSeconds(const fs::path& file, int framesPerSecond);

// The file's sound decoded to 16-bit stereo at 44100 Hz, interleaved.
std::vector<std::int16_t> decodedSound(const fs::path& file);

inline double soundSeconds(const std::vector<std::int16_t>& stereo)
{
    return static_cast<double>(stereo.size() / 2) / kRate;
}

// The level and pitch of the sound's left channel in [from, to) seconds;
// 0, 0 when the sound is shorter.
struct Stretch {
    double level;
    double frequency;
};
Stretch stretch(const std::vector<std::int16_t>& sound, double from, double to);

// A valid file with MP3 sound and H.264 picture whose sound lasts as long
// as its picture (within 0.1 s: the last MP3 frame is padded).
void expectSoundAsLongAsPicture(const fs::path& file, int framesPerSecond);

// A recording's tone of 440 Hz, as the harness plays it, from the picture's
// first moment to its last: after the decoder's first 25 ms (silence) the
// tone follows at once and goes on to the picture's end, where it stops
// short; the pitch is measured clear of the two edges.
void expectToneThroughout(const fs::path& file, int framesPerSecond);

// A flash of the square in the top-left corner of the picture (flash_burst,
// drifting_input) as the picture shows it: it came after the last frame
// that shows the square dark and by the first frame that shows it light.
// Times in seconds.
struct Flash {
    double lastDark;
    double firstLight;
};
std::vector<Flash> flashes(const fs::path& file, int framesPerSecond);

// Seconds at which the decoded sound's left channel rises from silence to
// a tone burst of level 16000: the first millisecond whose level passes a
// quarter of the burst's, after at least 100 ms below it.
std::vector<double> burstOnsets(const std::vector<std::int16_t>& stereo);

} // namespace sound_test
