/*
 * Lets tests examine an H.264 stream with tools outside the codec. A test writes the encoder's
 * bytes into a ScratchDir with writeBytes, then decodeH264 or probeStream runs ffmpeg or ffprobe
 * on that file through the shell. Their output goes to sibling files that differ only in extension
 * and is read back from there. nalTypes and psnr work purely on memory and need no files.
 */
#include "tests/x264vfw/h264_tools.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace codec_test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    char pattern[] = "/tmp/x264vfw-test.XXXXXX";
    const char* made = mkdtemp(pattern);
    // When mkdtemp fails, path_ becomes the shared temp folder, which is why the destructor
    // compares before it removes anything.
    path_ = made ? fs::path(made) : fs::temp_directory_path();
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    if (path_ != fs::temp_directory_path())
        fs::remove_all(path_, ignored);
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<int> nalTypes(const std::vector<std::uint8_t>& stream)
{
    std::vector<int> types;
    for (std::size_t i = 0; i + 3 < stream.size(); ++i) {
        // A four-byte start code 00 00 00 01 is found too, one position later. The low five bits
        // of the next byte are the type: 0x67 gives 7. The skip then moves past that header byte.
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            types.push_back(stream[i + 3] & 0x1F);
            i += 3;
        }
    }
    return types;
}

namespace {

std::string readText(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run(const std::string& command)
{
    // A command that was ended by a signal, or that could not be started, gives -1 instead of an
    // exit code.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

} // namespace

Decoded decodeH264(const fs::path& file, int width, int height)
{
    const fs::path raw = fs::path(file).replace_extension(".rgb");
    const fs::path log = fs::path(file).replace_extension(".log");
    Decoded decoded;
    decoded.exitCode = run("ffmpeg -nostdin -y -v error -f h264 -i " + quoted(file) +
                           " -f rawvideo -pix_fmt rgb24 " + quoted(raw) + " 2> " + quoted(log));
    decoded.messages = readText(log);
    const std::string pixels = readText(raw);
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    // Only whole frames are kept, so a cut-off tail is dropped. Width and height must be positive,
    // because the loop advances by frameBytes.
    for (std::size_t at = 0; at + frameBytes <= pixels.size(); at += frameBytes)
        decoded.frames.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                    pixels.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    return decoded;
}

std::string probeStream(const fs::path& file, const std::string& entry)
{
    const fs::path out = fs::path(file).replace_extension(".probe");
    // Error output is merged into the same file, so a failed probe returns ffprobe's message as
    // the text.
    run("ffprobe -v error -f h264 -select_streams v:0 -show_entries stream=" + entry +
        " -of default=noprint_wrappers=1:nokey=1 " + quoted(file) + " > " + quoted(out) + " 2>&1");
    std::string text = readText(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    // A mean squared error of 1 gives about 48.1 dB. Zero is handled apart because it would divide
    // by zero.
    return mse == 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace codec_test
