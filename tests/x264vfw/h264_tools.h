// Looking at compressed output from outside: NAL unit types, ffmpeg's
// decoding, ffprobe's view, and picture comparison.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace codec_test {

// A scratch folder, removed with everything in it at the end of its scope.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The nal_unit_type of every unit in an Annex B byte stream, in order.
std::vector<int> nalTypes(const std::vector<std::uint8_t>& stream);

struct Decoded {
    int exitCode;
    std::string messages;  // what ffmpeg said at level "error"
    std::vector<std::vector<std::uint8_t>> frames;  // R, G, B, top row first
};

// Decodes a raw H.264 file with ffmpeg into RGB frames.
Decoded decodeH264(const std::filesystem::path& file, int width, int height);

// ffprobe's value of one stream entry ("color_range", "profile", ...).
std::string probeStream(const std::filesystem::path& file, const std::string& entry);

// Peak signal-to-noise ratio in dB over all samples of two equal pictures;
// 100 for identical ones.
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace codec_test
