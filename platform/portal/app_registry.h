// The program's application id for xdg-desktop-portal. A program outside a
// sandbox has none unless it registers one on its bus connection with the
// portal's host registry (xdg-desktop-portal 1.20 and later), before any
// other portal call on that connection. With it the desktop names the
// program in its dialogs, and GNOME binds global shortcuts only for a known
// id. The portal takes the id only when a desktop entry <id>.desktop is
// installed.
#pragma once

typedef struct _GDBusConnection GDBusConnection;

namespace portal {

// The name of the installed desktop entry, without ".desktop".
inline constexpr const char* kAppId = "org.trelvik.Trelvik";

// Registers kAppId on bus with the portal's registry, once a connection;
// later calls return at once. Where the portal has no registry nothing
// happens; where it refuses the id, that is said on standard error (once a
// process) and the portal treats the program as an unregistered one.
void registerAppId(GDBusConnection* bus);

} // namespace portal
