// Where to click Trelvik's panel: waits for the panel on the display and
// prints the screen position "X Y" of each control id given, one line each,
// for xdotool to click.
//
//   panel_point ID...
#include "tests/e2e/e2e_driver.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: panel_point ID...\n");
        return 2;
    }
    e2e::Screen screen;
    const HWND panel = screen.waitForPanel();
    if (!panel) {
        std::fprintf(stderr, "panel_point: the panel did not show\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const POINT at = screen.controlCentre(panel, std::atoi(argv[i]));
        if (at.x < 0) {
            std::fprintf(stderr, "panel_point: the panel has no control %s\n", argv[i]);
            return 1;
        }
        std::printf("%ld %ld\n", static_cast<long>(at.x), static_cast<long>(at.y));
    }
    return 0;
}
