/*
 * Runs a GLib main context on the calling thread until a condition holds, a time limit passes or
 * the caller's test asks to stop. callMethod starts an asynchronous bus call in a private context
 * and lets iterateUntil drive it; the reply callback fills a record on callMethod's stack. When
 * the wait ends early, the call is cancelled and the context driven on until that callback has
 * run.
 */
#include "platform/portal/bounded_wait.h"

#include "platform/portal/portal_request.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

namespace portal {

namespace {

// Does nothing itself: its dispatch makes the blocking iteration return, and staying attached lets
// it fire again for the next test.
gboolean onWake(gpointer)
{
    return G_SOURCE_CONTINUE;
}

gboolean onLimit(gpointer passed)
{
    *static_cast<bool*>(passed) = true;
    return G_SOURCE_REMOVE;
}

GSource* attach(GSource* source, GMainContext* context, GSourceFunc callback, gpointer data)
{
    g_source_set_callback(source, callback, data, nullptr);
    g_source_attach(source, context);
    return source;
}

// Attaching gave the context a reference of its own: destroying the source drops that one, the
// unref drops the creator's.
void detach(GSource* source)
{
    if (!source)
        return;
    g_source_destroy(source);
    g_source_unref(source);
}

struct PendingCall {
    bool finished = false;
    GVariant* reply = nullptr;
    GUnixFDList* fds = nullptr;
    GError* error = nullptr;
};

void onReply(GObject* bus, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<PendingCall*>(data);
    call->reply = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(bus),
                                                                  &call->fds, result, &call->error);
    call->finished = true;
}

} // namespace

WaitEnd iterateUntil(GMainContext* context, const std::function<bool()>& done,
                     std::chrono::milliseconds limit, const std::function<bool()>& stopped)
{
    bool passed = false;
    GSource* timer = attach(g_timeout_source_new(static_cast<guint>(limit.count())), context,
                            onLimit, &passed);
    // Wakes the loop to test stopped; the signals and replies waited for
    // wake it by themselves.
    GSource* poll = stopped ? attach(g_timeout_source_new(static_cast<guint>(kStopPoll.count())),
                                     context, onWake, nullptr)
                            : nullptr;
    WaitEnd end = WaitEnd::Done;
    // done is tested first, so a reply that lands in the same iteration as the time limit still
    // counts as Done.
    while (!done()) {
        if (passed) {
            end = WaitEnd::TimedOut;
            break;
        }
        if (stopped && stopped()) {
            end = WaitEnd::Stopped;
            break;
        }
        // Blocks until a source is ready; with a stop test given, the poll timer ends this after
        // about 100 ms.
        g_main_context_iteration(context, TRUE);
    }
    // The timer's data points at the local passed, so it must leave the context before this
    // function returns.
    detach(poll);
    detach(timer);
    return end;
}

GVariant* callMethod(GDBusConnection* bus, const char* path, const char* interface,
                     const char* method, GVariant* args, const GVariantType* replyType,
                     const WaitLimits& limits, std::string& error, bool* stoppedEarly,
                     GUnixFDList** fds)
{
    if (stoppedEarly)
        *stoppedEarly = false;
    GMainContext* context = g_main_context_new();
    // The bus call delivers its callback to the context that is the thread's default when it
    // starts, so the push comes first.
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    PendingCall call;
    // The bus's own time-out ends the call as well, a little after ours.
    g_dbus_connection_call_with_unix_fd_list(
        bus, kPortal, path, interface, method, args, replyType, G_DBUS_CALL_FLAGS_NONE,
        static_cast<int>(limits.reply.count()) + 1000, nullptr, cancellable, onReply, &call);
    const WaitEnd end = iterateUntil(context, [&] { return call.finished; }, limits.reply,
                                     limits.stopped);
    if (!call.finished) {
        // The callback comes once the cancellation has reached the call.
        g_cancellable_cancel(cancellable);
        // onReply writes into call on this stack frame, so returning before it has run would leave
        // it a dangling pointer.
        while (!call.finished)
            g_main_context_iteration(context, TRUE);
    }
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);

    if (end == WaitEnd::Done && call.reply) {
        if (fds)
            *fds = call.fds;
        else if (call.fds)
            g_object_unref(call.fds);
        return call.reply;
    }
    if (call.reply)
        g_variant_unref(call.reply);
    if (call.fds)
        g_object_unref(call.fds);
    if (end == WaitEnd::Done) {
        error = errorText(method, call.error);
        return nullptr;
    }
    // After the cancellation the error no longer tells why the wait ended, so the message is built
    // from end instead.
    if (call.error)
        g_error_free(call.error);
    if (stoppedEarly)
        *stoppedEarly = end == WaitEnd::Stopped;
    error = std::string(method) +
            (end == WaitEnd::Stopped ? ": stopped before the portal replied"
                                     : ": the portal did not reply in time");
    return nullptr;
}

// A failed delivery goes unnoticed here, as no callback is given.
void sendWithoutReply(GDBusConnection* bus, const char* path, const char* interface,
                      const char* method)
{
    // Without a callback no reply is asked for.
    g_dbus_connection_call(bus, kPortal, path, interface, method, nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

} // namespace portal
