/*
 * Turns the portal's call-then-signal protocol into blocking calls. callRequest subscribes to the
 * Response signal, sends the method and runs a private main context until onResponse has filled
 * the caller's Answer or the wait ends. createSession builds on it and reads the session handle
 * from the results; closeSession only sends a message. A true result from callRequest means that
 * an answer came, not that it was granted, so callers still have to check answer.response.
 */
#include "platform/portal/portal_request.h"

#include "platform/portal/app_registry.h"

#include <gio/gio.h>

namespace portal {

namespace {

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data)
{
    auto* answer = static_cast<Answer*>(data);
    guint32 response = 2;
    // The @ in the format hands over a new reference to the dictionary, so results outlives the
    // signal's parameters and the holder of the Answer must unref it.
    g_variant_get(parameters, "(u@a{sv})", &response, &answer->results);
    answer->response = response;
    answer->arrived = true;
}

// The object path of a request this connection makes with the given token:
// the portal names it after the caller's unique name.
std::string requestPath(GDBusConnection* bus, const std::string& token)
{
    // A unique name of ":1.42" and the token "trelvik3" give a path ending in
    // "/request/1_42/trelvik3".
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1; // without ':'
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// leadingArgs' members, then the options, as one tuple.
GVariant* argumentsOf(GVariant* leadingArgs, GVariantBuilder* options)
{
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE_TUPLE);
    if (leadingArgs) {
        GVariantIter iter;
        g_variant_iter_init(&iter, leadingArgs);
        // Each child comes with its own reference and the builder takes another, so this one is
        // dropped on every round.
        while (GVariant* child = g_variant_iter_next_value(&iter)) {
            g_variant_builder_add_value(&args, child);
            g_variant_unref(child);
        }
        // Consumes the caller's tuple; a floating one is freed by this as well, since nothing here
        // has sunk it.
        g_variant_unref(leadingArgs);
    }
    g_variant_builder_add_value(&args, g_variant_builder_end(options));
    return g_variant_builder_end(&args);
}

} // namespace

std::string errorText(const char* what, GError* error)
{
    std::string text = std::string(what) + ": " + (error ? error->message : "no reply");
    if (error)
        g_error_free(error);
    return text;
}

bool callRequest(GDBusConnection* bus, unsigned& counter, const char* interface, const char* method,
                 GVariant* leadingArgs, GVariantBuilder* options, Answer& answer, std::string& error,
                 const WaitLimits& limits)
{
    registerAppId(bus);
    const std::string token = "trelvik" + std::to_string(++counter);
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    // GDBus delivers a signal to the context that was the thread's default when it was subscribed
    // to. The private context must therefore be pushed before subscribing, or onResponse would be
    // queued where the wait below never runs it.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const std::string path = requestPath(bus, token);
    // Subscribed before the call is sent, because a Response emitted right after the reply would
    // otherwise be missed. The token makes the path known in advance.
    guint subscription = g_dbus_connection_signal_subscribe(
        bus, kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &answer, nullptr);

    GVariant* reply = callMethod(bus, kPortalPath, interface, method,
                                 argumentsOf(leadingArgs, options), G_VARIANT_TYPE("(o)"), limits,
                                 error, &answer.stopped);
    bool ok = reply != nullptr;
    if (reply) {
        g_variant_unref(reply);
        const WaitEnd end = iterateUntil(context, [&] { return answer.arrived; }, limits.answer,
                                         limits.stopped);
        ok = end == WaitEnd::Done;
        answer.timedOut = end == WaitEnd::TimedOut;
        answer.stopped = end == WaitEnd::Stopped;
        if (!ok) {
            // The desktop takes its dialog down.
            sendWithoutReply(bus, path.c_str(), "org.freedesktop.portal.Request", "Close");
            error = std::string(method) + (answer.stopped ? ": stopped before the portal answered"
                                                          : ": the portal did not answer in time");
        }
    }
    // The subscription holds a pointer to the caller's answer, so it has to end before this
    // function returns. The pop matches the push above and comes before the context's last
    // reference is dropped.
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return ok;
}

bool createSession(GDBusConnection* bus, unsigned& counter, const char* interface,
                   std::string& session, std::string& error, const WaitLimits& limits)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // The counter rises twice for one session: from 4, the session token is trelvik5 and
    // callRequest then uses trelvik6 for the request.
    const std::string sessionToken = "trelvik" + std::to_string(++counter);
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(sessionToken.c_str()));
    Answer created;
    if (!callRequest(bus, counter, interface, "CreateSession", nullptr, &options, created, error,
                     limits))
        return false;
    // A string, or an object path from some portal versions.
    GVariant* handle = created.results
                           ? g_variant_lookup_value(created.results, "session_handle", nullptr)
                           : nullptr;
    // The lookup returned a reference of its own, so handle stays valid after the dictionary is
    // released.
    if (created.results)
        g_variant_unref(created.results);
    const bool opened = created.response == 0 && handle &&
                        (g_variant_is_of_type(handle, G_VARIANT_TYPE_STRING) ||
                         g_variant_is_of_type(handle, G_VARIANT_TYPE_OBJECT_PATH));
    // The string belongs to handle, so it is copied into session before handle is released.
    if (opened)
        session = g_variant_get_string(handle, nullptr);
    else
        error = "CreateSession: the portal opened no session";
    if (handle)
        g_variant_unref(handle);
    return opened;
}

// The session handle is itself the object path that Close is sent to. A null bus is accepted too,
// so cleanup can run when no connection was made.
void closeSession(GDBusConnection* bus, const std::string& session)
{
    if (bus && !session.empty())
        sendWithoutReply(bus, session.c_str(), "org.freedesktop.portal.Session", "Close");
}

} // namespace portal
