// Which frame numbers of a recording got a picture, read from the file's
// own index, which holds one chunk per position, empty where no frame came:
// the video stream's OpenDML standard indexes, or, in a file without them,
// the legacy idx1 (files of ffmpeg's AVI writer under 1 GiB).
//
//   avi_positions FILE STREAM
//
// STREAM is the number of the video stream in the file (0 without sound, 1
// with sound, whose stream comes first). Prints one line of key=value pairs:
// positions, filled (chunks with data), empty, the empty positions as
// ranges, and the key frames.
#include "tests/platform/avifile/avi_index_reader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: avi_positions FILE STREAM\n");
        return 2;
    }
    const int stream = std::atoi(argv[2]);
    auto index = avi_test::standardIndex(argv[1], stream);
    if (index.empty()) {
        char chunkId[8];
        std::snprintf(chunkId, sizeof chunkId, "%02ddc", stream % 100);
        index = avi_test::legacyIndex(argv[1], chunkId);
    }
    if (index.empty()) {
        std::fprintf(stderr, "avi_positions: no index for stream %s in %s\n", argv[2], argv[1]);
        return 1;
    }
    std::size_t filled = 0;
    std::size_t keyFrames = 0;
    std::string gaps;
    for (std::size_t p = 0; p < index.size(); ++p) {
        if (index[p].size > 0) {
            ++filled;
            keyFrames += index[p].keyFrame ? 1 : 0;
            continue;
        }
        if (p > 0 && index[p - 1].size == 0)
            continue;  // inside a range already written
        std::size_t last = p;
        while (last + 1 < index.size() && index[last + 1].size == 0)
            ++last;
        if (!gaps.empty())
            gaps += ',';
        gaps += std::to_string(p);
        if (last != p)
            gaps += '-' + std::to_string(last);
    }
    std::printf("positions=%zu filled=%zu empty=%zu empty_at=%s key_frames=%zu\n", index.size(),
                filled, index.size() - filled, gaps.empty() ? "none" : gaps.c_str(), keyFrames);
    return 0;
}
