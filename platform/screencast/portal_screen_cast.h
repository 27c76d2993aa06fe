// The ScreenCast interface of xdg-desktop-portal over D-Bus: asks the user
// (through the desktop's dialog) for one monitor and hands back a PipeWire
// connection and the node that carries that monitor's pictures.
//
// Every call blocks the calling thread, which must not be the thread of a
// GLib main loop of its own: replies are awaited on a private main context.
#pragma once

#include "platform/screencast/session_closed_watch.h"

#include <cstdint>
#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace screencast {

struct MonitorStream {
    int pipewireFd = -1; // a PipeWire connection that sees only the granted node
    std::uint32_t node = 0;
    int x = 0; // the monitor's place on the desktop, when the portal says
    int y = 0;
    int width = 0; // the monitor's size in pixels, 0 when the portal does not say
    int height = 0;
    std::uint32_t cursorMode = 0; // the cursor mode asked for (see cursor_mode.h)
};

// Stopped: the caller's stop test ended a wait before the portal answered.
enum class Grant { Granted, Refused, Failed, Stopped };

class PortalScreenCast {
public:
    PortalScreenCast() = default;
    PortalScreenCast(const PortalScreenCast&) = delete;
    PortalScreenCast& operator=(const PortalScreenCast&) = delete;
    ~PortalScreenCast();

    // Opens a session and asks for one monitor, with the cursor (drawn in by
    // the compositor, or sent beside the pictures where it cannot) or
    // without. restoreToken: a token from an earlier grant
    // in this run (the portal then need not ask again), replaced by the new
    // one. On Failed, error says what went wrong. Every wait on the portal
    // has its time limit (the one for the user's dialog is minutes), and
    // ends as well, within a tenth of a second, once stopped() holds.
    Grant start(bool withCursor, std::string& restoreToken, MonitorStream& stream,
                std::string& error, const std::function<bool()>& stopped = {});

    // Ends the session: the compositor stops sending. Does not wait for the
    // portal. Idempotent.
    void close();

    // Whether the portal closed the session granted by the last start (the
    // desktop stopped sharing the monitor).
    bool closed() const { return closedWatch_.closed(); }

private:
    // Kept for the whole run: the portal remembers a grant "while the
    // program runs" by its bus connection.
    GDBusConnection* bus_ = nullptr;
    std::string session_;
    unsigned requests_ = 0;
    SessionClosedWatch closedWatch_;
};

} // namespace screencast
