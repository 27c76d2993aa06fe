// The X11 connection of the Qt application, for the few requests that Qt
// does not make itself (WM_CLASS, window commands). User-interface thread
// only. Qt headers must come before any Xlib header in a source file,
// so this one only names the connection type.
#pragma once

typedef struct _XDisplay Display;

namespace platform {

// Null when the application does not run on X11.
Display* qtDisplay();

} // namespace platform
