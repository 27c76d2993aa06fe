// Where each tone burst of a recording made with drifting_input sounds
// against its flash in the picture:
//
//   burst_offsets <file.avi> <frames-per-second> [every]
//
// Prints a line for every 30th burst (or every `every`th) and one for the
// last, which bursts 2 s apart make one a minute: the burst's
// onset in the decoded sound less the middle of the two frames around its
// flash (the last dark one and the first light one), in milliseconds.
#include "tests/audio/recorded_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: burst_offsets <file.avi> <frames-per-second> [every]\n");
        return 2;
    }
    const sound_test::fs::path file = argv[1];
    const int framesPerSecond = std::atoi(argv[2]);
    const std::size_t kEvery = argc == 4 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[3]))) : 30;
    const auto seen = sound_test::flashes(file, framesPerSecond);
    const auto heard = sound_test::burstOnsets(sound_test::decodedSound(file));
    std::printf("%zu flashes, %zu bursts\n", seen.size(), heard.size());
    const std::size_t count = std::min(seen.size(), heard.size());
    if (count == 0)
        return 1;
    for (std::size_t k = 0; k < count; ++k) {
        if (k % kEvery != 0 && k + 1 != count)
            continue;
        const double flash = (seen[k].lastDark + seen[k].firstLight) / 2;
        std::printf("%s burst %4zu: flash at %8.3f s (+-%.0f ms), sound at %8.3f s: offset %+6.0f ms\n",
                    k + 1 == count ? "last " : "     ", k, flash, 500.0 / framesPerSecond, heard[k],
                    (heard[k] - flash) * 1000);
    }
    return 0;
}
