// Hears the portal's Closed signal of one ScreenCast session: the desktop
// ended the session (the user stopped sharing from the desktop's own
// indicator, or the compositor dropped the monitor). The signal arrives on a
// thread of the watch's own, which runs a main context for it only.
#pragma once

#include <atomic>
#include <string>
#include <thread>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GVariant GVariant;

namespace screencast {

class SessionClosedWatch {
public:
    SessionClosedWatch() = default;
    SessionClosedWatch(const SessionClosedWatch&) = delete;
    SessionClosedWatch& operator=(const SessionClosedWatch&) = delete;
    ~SessionClosedWatch();

    // Watches session (an object path of the portal) on bus, which must
    // outlive the watch; an earlier watch ends first.
    void start(GDBusConnection* bus, const std::string& session);

    // Ends the watch. Idempotent.
    void stop();

    // Whether the portal closed the watched session since start.
    bool closed() const { return closed_.load(std::memory_order_acquire); }

private:
    static void onClosed(GDBusConnection*, const char*, const char*, const char*, const char*,
                         GVariant*, void* watch);

    GDBusConnection* bus_ = nullptr;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    unsigned subscription_ = 0;
    std::thread thread_;
    std::atomic<bool> closed_{false};
};

} // namespace screencast
