#include "platform/screencast/session_closed_watch.h"

#include "platform/kernel/error_report.h"
#include "platform/portal/portal_request.h"

#include <gio/gio.h>

namespace screencast {

namespace {

gboolean quitLoop(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

SessionClosedWatch::~SessionClosedWatch()
{
    stop();
}

void SessionClosedWatch::onClosed(GDBusConnection*, const char*, const char*, const char*,
                                  const char*, GVariant*, void* watch)
{
    auto* self = static_cast<SessionClosedWatch*>(watch);
    if (!self->closed_.exchange(true, std::memory_order_acq_rel))
        platform::reportError(platform::Service::Screen, "the portal closed the screen-cast session");
}

void SessionClosedWatch::start(GDBusConnection* bus, const std::string& session)
{
    stop();
    closed_.store(false, std::memory_order_release);
    bus_ = bus;
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // The signal is delivered to the main context that was the thread's
    // default when subscribing: the watch's own, run by its thread. The
    // subscription is made here, so that no signal sent after start returns
    // is missed.
    g_main_context_push_thread_default(context_);
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, portal::kPortal, "org.freedesktop.portal.Session", "Closed", session.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onClosed, this, nullptr);
    g_main_context_pop_thread_default(context_);
    thread_ = std::thread([context = context_, loop = loop_] {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
}

void SessionClosedWatch::stop()
{
    if (!context_)
        return;
    // A quit asked for before the loop runs is kept as a source of its
    // context, so the thread ends either way.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(quit, quitLoop, loop_, nullptr);
    g_source_attach(quit, context_);
    g_source_unref(quit);
    thread_.join();
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    subscription_ = 0;
    loop_ = nullptr;
    context_ = nullptr;
    bus_ = nullptr;
}

} // namespace screencast
