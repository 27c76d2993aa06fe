// An AVI file as ffprobe and ffmpeg see it: stream values, packets with
// their key-frame flags, decoded video frames and the audio stream's bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace avi_test {

struct CommandResult {
    int exitCode;
    std::string out;     // standard output, bytes as they came
    std::string errors;  // standard error
};

CommandResult run(const std::string& command);

std::string quoted(const std::filesystem::path& path);

// ffprobe's values (key -> value) of one stream, e.g. "v:0" or "a:0".
std::map<std::string, std::string> streamValues(const std::filesystem::path& file,
                                                const std::string& stream);

struct Packet {
    long dts;   // AVI packets carry decoding times only
    long size;
    bool keyFrame;
};

// Packets of the first stream of a kind ("v" or "a"); demuxerOptions go
// before the input, e.g. "-use_odml 0" to read through the legacy index.
std::vector<Packet> packets(const std::filesystem::path& file, const std::string& stream,
                            const std::string& demuxerOptions = "");

struct DecodedVideo {
    std::string errors;               // what ffmpeg said at level "error"
    std::vector<long> pts;            // of every decoded frame
    std::vector<std::vector<std::uint8_t>> frames;  // R, G, B, top row first
};

// Decodes the first video stream, one picture per decoded frame; width and
// height are the pictures' size after the filter, when one is given (such
// as "crop=8:8:56:56").
DecodedVideo decodeVideo(const std::filesystem::path& file, int width, int height,
                         const std::string& inputOptions = "", const std::string& filter = "");

// The bytes of the first audio stream, copied out packet by packet.
std::string audioBytes(const std::filesystem::path& file);

// ffmpeg's error messages when decoding every stream of the file.
std::string decodeErrors(const std::filesystem::path& file);

} // namespace avi_test
