// Trelvik's panel on the Wayland test desktop, where mutter frames it (the
// panel is the client window in its frame) and places it after it maps.
#pragma once

#include "platform/x11/window_lookup.h"
#include "tests/e2e/e2e_driver.h"

#include <chrono>
#include <thread>

namespace wayland_test {

// The panel once it stays where it is; 0 if it does not show.
inline HWND placedPanel(e2e::Screen& screen)
{
    HWND panel = 0;
    POINT last{-1, -1};
    e2e::pollUntil([&] {
        panel = x11::findTopLevelWindow(screen.display(), "#32770", "Trelvikv1.0");
        if (!panel)
            return false;
        const POINT now = screen.origin(panel);
        const bool still = now.x == last.x && now.y == last.y;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return still;
    });
    return panel;
}

} // namespace wayland_test
