// Which key combinations are held on the display, seen from a connection of
// the test's own as another client sees them; typing through XTest. The
// grabs are checked request by request on a plain XCB connection, so the
// answer does not depend on the process's X error handler (Qt installs its
// own once something loads it). Kept apart from the Qt code of the tests:
// Xlib's macros clash with Qt's names.
#pragma once

#include "platform/types/win_types.h"
#include "tests/support/x11_fixture.h"

#include <vector>

struct xcb_connection_t;

namespace grabs {

// A combination of hotkey modifier flags (MOD_CONTROL, ...) and a virtual key.
struct Combination {
    UINT modifiers;
    UINT virtualKey;
};

class Probe {
public:
    Probe();
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Whether some client holds the combination on the root window: our own
    // grab of it is refused. Nothing is left grabbed.
    bool held(Combination combination);
    // Grabs the combination and keeps it until release or the end of the
    // probe; false when it is held already.
    bool hold(Combination combination);
    void release(Combination combination);
    // Presses and releases the keys (X key names such as "Home", "Up",
    // "Return"), one after the other.
    void type(const std::vector<const char*>& keys);

private:
    testx11::Connection keys_;     // key codes and typing
    xcb_connection_t* grabs_;      // grabs, each request checked on its own
    unsigned root_ = 0;
};

} // namespace grabs
