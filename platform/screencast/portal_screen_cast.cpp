#include "platform/screencast/portal_screen_cast.h"

#include "platform/screencast/cursor_mode.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <unistd.h>

namespace screencast {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";

// Source types, as the portal numbers them.
constexpr guint32 kSourceMonitor = 1;
// Remembered by the portal while this program runs.
constexpr guint32 kPersistWhileRunning = 1;

// A request's answer: 0 granted, 1 cancelled by the user, 2 other end.
constexpr guint32 kResponseCancelled = 1;
// The user may take a while over the dialog; a portal that never answers
// still ends the wait.
constexpr guint kAnswerTimeoutSeconds = 300;

struct Answer {
    bool arrived = false;
    bool timedOut = false;
    guint32 response = 2;
    GVariant* results = nullptr;
};

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data)
{
    auto* answer = static_cast<Answer*>(data);
    g_variant_get(parameters, "(u@a{sv})", &answer->response, &answer->results);
    answer->arrived = true;
}

gboolean onTimeout(gpointer data)
{
    static_cast<Answer*>(data)->timedOut = true;
    return G_SOURCE_REMOVE;
}

std::string errorText(const char* what, GError* error)
{
    std::string text = std::string(what) + ": " + (error ? error->message : "no reply");
    if (error)
        g_error_free(error);
    return text;
}

// The object path of a request this connection makes with the given token:
// the portal names it after the caller's unique name.
std::string requestPath(GDBusConnection* bus, const std::string& token)
{
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1; // without ':'
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// 0 when the portal does not say (versions before cursor modes).
guint32 availableCursorModes(GDBusConnection* bus)
{
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kScreenCast, "AvailableCursorModes"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply)
        return 0;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    guint32 modes = g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value)
                                                                      : 0;
    g_variant_unref(value);
    g_variant_unref(reply);
    return modes;
}

} // namespace

PortalScreenCast::~PortalScreenCast()
{
    close();
    if (bus_)
        g_object_unref(bus_);
}

// One portal method that answers through a Request object: the call, then
// its Response signal, awaited on a private main context. options must be a
// floating a{sv} builder result; the handle token is added here.
static bool callRequest(GDBusConnection* bus, unsigned& counter, const char* method,
                        GVariant* leadingArgs, GVariantBuilder* options, Answer& answer,
                        std::string& error)
{
    const std::string token = "trelvik" + std::to_string(++counter);
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const std::string path = requestPath(bus, token);
    guint subscription = g_dbus_connection_signal_subscribe(
        bus, kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &answer, nullptr);

    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE_TUPLE);
    if (leadingArgs) {
        GVariantIter iter;
        g_variant_iter_init(&iter, leadingArgs);
        while (GVariant* child = g_variant_iter_next_value(&iter)) {
            g_variant_builder_add_value(&args, child);
            g_variant_unref(child);
        }
        g_variant_unref(leadingArgs);
    }
    g_variant_builder_add_value(&args, g_variant_builder_end(options));
    GError* callError = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, kScreenCast, method,
                                                  g_variant_builder_end(&args),
                                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
                                                  -1, nullptr, &callError);
    bool ok = reply != nullptr;
    if (reply) {
        g_variant_unref(reply);
        GSource* timeout = g_timeout_source_new_seconds(kAnswerTimeoutSeconds);
        g_source_set_callback(timeout, onTimeout, &answer, nullptr);
        g_source_attach(timeout, context);
        while (!answer.arrived && !answer.timedOut)
            g_main_context_iteration(context, TRUE);
        g_source_destroy(timeout);
        g_source_unref(timeout);
        if (!answer.arrived) {
            ok = false;
            error = std::string(method) + ": the portal did not answer";
        }
    } else {
        error = errorText(method, callError);
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return ok;
}

static void readStream(GVariant* results, MonitorStream& stream)
{
    GVariant* streams = g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})"));
    if (!streams)
        return;
    if (g_variant_n_children(streams) > 0) {
        GVariant* properties = nullptr;
        g_variant_get_child(streams, 0, "(u@a{sv})", &stream.node, &properties);
        gint32 a = 0;
        gint32 b = 0;
        if (g_variant_lookup(properties, "position", "(ii)", &a, &b)) {
            stream.x = a;
            stream.y = b;
        }
        if (g_variant_lookup(properties, "size", "(ii)", &a, &b)) {
            stream.width = a;
            stream.height = b;
        }
        g_variant_unref(properties);
    }
    g_variant_unref(streams);
}

Grant PortalScreenCast::start(bool withCursor, std::string& restoreToken, MonitorStream& stream,
                              std::string& error)
{
    close();
    GError* busError = nullptr;
    if (!bus_)
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &busError);
    if (!bus_) {
        error = errorText("no D-Bus session bus", busError);
        return Grant::Failed;
    }

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    const std::string sessionToken = "trelvik" + std::to_string(++requests_);
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(sessionToken.c_str()));
    Answer created;
    if (!callRequest(bus_, requests_, "CreateSession", nullptr, &options, created, error))
        return Grant::Failed;
    // A string, or an object path from some portal versions.
    GVariant* session = created.results
                            ? g_variant_lookup_value(created.results, "session_handle", nullptr)
                            : nullptr;
    if (created.results)
        g_variant_unref(created.results);
    if (created.response != 0 || !session ||
        !(g_variant_is_of_type(session, G_VARIANT_TYPE_STRING) ||
          g_variant_is_of_type(session, G_VARIANT_TYPE_OBJECT_PATH))) {
        if (session)
            g_variant_unref(session);
        error = "CreateSession: the portal opened no session";
        return Grant::Failed;
    }
    session_ = g_variant_get_string(session, nullptr);
    g_variant_unref(session);

    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kSourceMonitor));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
    // The portal refuses a mode it does not offer.
    stream.cursorMode = chooseCursorMode(withCursor, availableCursorModes(bus_));
    if (stream.cursorMode != 0)
        g_variant_builder_add(&options, "{sv}", "cursor_mode",
                              g_variant_new_uint32(stream.cursorMode));
    g_variant_builder_add(&options, "{sv}", "persist_mode",
                          g_variant_new_uint32(kPersistWhileRunning));
    if (!restoreToken.empty())
        g_variant_builder_add(&options, "{sv}", "restore_token",
                              g_variant_new_string(restoreToken.c_str()));
    Answer selected;
    if (!callRequest(bus_, requests_, "SelectSources",
                     g_variant_ref_sink(g_variant_new("(o)", session_.c_str())), &options, selected,
                     error))
        return Grant::Failed;
    if (selected.results)
        g_variant_unref(selected.results);
    if (selected.response != 0) {
        error = "SelectSources was refused";
        return selected.response == kResponseCancelled ? Grant::Refused : Grant::Failed;
    }

    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    Answer started;
    if (!callRequest(bus_, requests_, "Start",
                     g_variant_ref_sink(g_variant_new("(os)", session_.c_str(), "")), &options,
                     started, error))
        return Grant::Failed;
    if (started.response != 0) {
        if (started.results)
            g_variant_unref(started.results);
        error = "the screen was not shared";
        return started.response == kResponseCancelled ? Grant::Refused : Grant::Failed;
    }
    readStream(started.results, stream);
    const gchar* token = nullptr;
    if (g_variant_lookup(started.results, "restore_token", "&s", &token))
        restoreToken = token;
    g_variant_unref(started.results);
    if (stream.node == 0) {
        error = "the portal granted no monitor";
        return Grant::Failed;
    }

    GUnixFDList* fds = nullptr;
    GError* openError = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus_, kPortal, kPortalPath, kScreenCast, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", session_.c_str(), nullptr), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &fds, nullptr, &openError);
    if (!reply) {
        error = errorText("OpenPipeWireRemote", openError);
        return Grant::Failed;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    stream.pipewireFd = fds ? g_unix_fd_list_get(fds, index, nullptr) : -1;
    if (fds)
        g_object_unref(fds);
    if (stream.pipewireFd < 0) {
        error = "OpenPipeWireRemote gave no connection";
        return Grant::Failed;
    }
    return Grant::Granted;
}

void PortalScreenCast::close()
{
    if (bus_ && !session_.empty())
        g_dbus_connection_call_sync(bus_, kPortal, session_.c_str(),
                                    "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    session_.clear();
}

} // namespace screencast
