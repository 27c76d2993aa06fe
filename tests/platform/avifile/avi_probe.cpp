/*
 * Runs ffprobe and ffmpeg through the shell and parses what they print. Each query builds a
 * command line, puts the file name through quoted() and hands it to run(), which collects both
 * output streams. The queries don't check the exit code, so a failed command shows up as empty or
 * short results and in the error text.
 */
#include "tests/platform/avifile/avi_probe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace avi_test {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

CommandResult run(const std::string& command)
{
    // mkstemp fills in the X's and creates the file; only the name is needed, since the shell
    // reopens it for stderr.
    char errorsPath[] = "/tmp/avi-probe-errors.XXXXXX";
    int errorsFd = mkstemp(errorsPath);
    if (errorsFd >= 0)
        close(errorsFd);
    CommandResult result{-1, {}, {}};
    FILE* pipe = popen((command + " 2> " + errorsPath).c_str(), "r");
    if (pipe) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, n);
        int status = pclose(pipe);
        // A command ended by a signal gives -1, the same as one that could not be started.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Read only after pclose has waited for the command, so the messages are complete.
    std::ifstream errors(errorsPath);
    result.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    unlink(errorsPath);
    return result;
}

std::map<std::string, std::string> streamValues(const fs::path& file, const std::string& stream)
{
    CommandResult probe = run("ffprobe -v error -select_streams " + stream +
                              " -show_streams -of default=noprint_wrappers=1 " + quoted(file));
    std::map<std::string, std::string> values;
    std::istringstream lines(probe.out);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first '=', so a value may itself contain one.
        auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::vector<Packet> packets(const fs::path& file, const std::string& stream,
                            const std::string& demuxerOptions)
{
    CommandResult probe = run("ffprobe -v error " + demuxerOptions + " -select_streams " + stream +
                              ":0 -show_entries packet=dts,size,flags -of csv=p=0 " +
                              quoted(file));
    std::vector<Packet> result;
    std::istringstream lines(probe.out);
    std::string line;
    while (std::getline(lines, line)) {
        Packet packet{};
        char flags[8] = {};
        // A line such as "12,3456,K__" gives all three fields; one without a numeric dts is
        // dropped. %7s leaves room for the terminator in flags.
        if (std::sscanf(line.c_str(), "%ld,%ld,%7s", &packet.dts, &packet.size, flags) == 3) {
            packet.keyFrame = flags[0] == 'K';
            result.push_back(packet);
        }
    }
    return result;
}

DecodedVideo decodeVideo(const fs::path& file, int width, int height,
                         const std::string& inputOptions, const std::string& filter)
{
    DecodedVideo decoded;
    CommandResult times = run("ffprobe -v error " + inputOptions +
                              " -select_streams v:0 -show_entries frame=best_effort_timestamp"
                              " -of csv=p=0 " + quoted(file));
    // One line a frame; the first may carry a side-data section after it.
    std::istringstream lines(times.out);
    std::string line;
    while (std::getline(lines, line)) {
        // stol stops at the first non-digit, so text after the number does no harm; lines that
        // don't start with a digit are skipped.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            decoded.pts.push_back(std::stol(line));
    }

    // Passthrough keeps ffmpeg from repeating or dropping pictures to even out the rate, so
    // frames[i] belongs to pts[i].
    CommandResult pictures = run("ffmpeg -nostdin -v error " + inputOptions + " -i " +
                                 quoted(file) +
                                 " -map 0:v:0 -fps_mode passthrough " +
                                 (filter.empty() ? "" : "-vf " + filter + " ") +
                                 "-f rawvideo -pix_fmt rgb24 -");
    decoded.errors = times.errors + pictures.errors;
    // At 3 bytes a pixel, 320x240 takes 230400 bytes. The size must match ffmpeg's output or the
    // cuts drift; an incomplete last picture is left out.
    std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    const std::string& bytes = pictures.out;
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
        decoded.frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    return decoded;
}

std::string audioBytes(const fs::path& file)
{
    return run("ffmpeg -nostdin -v error -i " + quoted(file) + " -map 0:a:0 -c copy -f data -").out;
}

std::string decodeErrors(const fs::path& file)
{
    // The null output discards what was decoded, leaving just the messages.
    return run("ffmpeg -nostdin -v error -i " + quoted(file) + " -map 0 -f null -").errors;
}

} // namespace avi_test
