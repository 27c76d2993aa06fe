// The shortcuts side of the test portal backend (scripts/test-portal/) on
// the headless Wayland desktop: what it was asked to bind, and activating a
// shortcut as the desktop does when the user presses it.
#pragma once

#include "tests/capture/run_command.h"
#include "tests/e2e/e2e_driver.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace wayland_test {

// The folder through which the test steers the backend.
inline e2e::fs::path portalControl()
{
    const char* folder = std::getenv("PORTAL_CONTROL");
    return folder ? e2e::fs::path(folder) : e2e::fs::path();
}

// The shortcuts of the backend's last accepted bind: trigger -> shortcut id.
inline std::map<std::string, std::string> boundShortcuts()
{
    std::map<std::string, std::string> bound;
    std::ifstream in(portalControl() / "shortcuts");
    for (std::string id, trigger; in >> id >> trigger;)
        bound[trigger] = id;
    return bound;
}

// The backend's line a BindShortcuts: "bound", "refused" or "cancelled".
inline std::string bindLog()
{
    std::ifstream log(portalControl() / "binds");
    return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

// Waits until the last bind holds exactly these triggers: their ids, or
// nothing when no such bind came (bindLog() tells what came).
inline std::map<std::string, std::string> waitForBind(const std::string& a, const std::string& b)
{
    std::map<std::string, std::string> bound;
    const bool came = e2e::pollUntil([&] {
        bound = boundShortcuts();
        return bound.size() == 2 && bound.count(a) && bound.count(b);
    });
    return came ? bound : std::map<std::string, std::string>();
}

// What the desktop does when the user presses the shortcut.
inline void activate(const std::string& shortcutId)
{
    runCommand("dbus-send --session --print-reply --dest=org.freedesktop.impl.portal.desktop.trelviktest "
               "/org/freedesktop/portal/desktop org.trelvik.Test.Activate string:" + shortcutId);
}

} // namespace wayland_test
