// Where each tone burst of a recording made with drifting_input sounds
// against its flash in the picture:
//
//   burst_offsets <file.avi> <frames-per-second>
//
// Prints one line per minute of bursts and one for the last: the burst's
// onset in the decoded sound less the middle of the two frames around its
// flash (the last dark one and the first light one), in milliseconds.
#include "tests/audio/recorded_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: burst_offsets <file.avi> <frames-per-second>\n");
        return 2;
    }
    const sound_test::fs::path file = argv[1];
    const int framesPerSecond = std::atoi(argv[2]);
    const auto seen = sound_test::flashes(file, framesPerSecond);
    const auto heard = sound_test::burstOnsets(sound_test::decodedSound(file));
    std::printf("%zu flashes, %zu bursts\n", seen.size(), heard.size());
    const std::size_t count = std::min(seen.size(), heard.size());
    if (count == 0)
        return 1;
    for (std::size_t k = 0; k < count; ++k) {
        if (k % 30 != 0 && k + 1 != count)
            continue;
        const double flash = (seen[k].lastDark + seen[k].firstLight) / 2;
        std::printf("%s burst %4zu: flash at %8.3f s (+-%.0f ms), sound at %8.3f s: offset %+6.0f ms\n",
                    k + 1 == count ? "last " : "     ", k, flash, 500.0 / framesPerSecond, heard[k],
                    (heard[k] - flash) * 1000);
    }
    return 0;
}
