/*
 * Takes the portal through one grant of a monitor: a session, the choice of sources, the user's
 * dialog, then the PipeWire connection. start runs these steps in order, since the later ones name
 * the session that the first one created, and a failing step ends it early with a Grant value and
 * an error text. The bus connection, the request counter and the session's path live in the object
 * between calls, and the watch for the session's end listens on the same bus. A session whose
 * start fails further on stays open until close, the next start or the destructor.
 */
#include "platform/screencast/portal_screen_cast.h"

#include "platform/screencast/cursor_mode.h"
#include "platform/portal/portal_request.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <unistd.h>

namespace screencast {

namespace {

using portal::Answer;
using portal::errorText;
using portal::kPortal;
using portal::kPortalPath;

constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";

// Source types, as the portal numbers them.
constexpr guint32 kSourceMonitor = 1;
// Remembered by the portal while this program runs.
constexpr guint32 kPersistWhileRunning = 1;

// A request's answer: 0 granted, 1 cancelled by the user, 2 other end.
constexpr guint32 kResponseCancelled = 1;

// The answer of a request that shows no dialog.
constexpr std::chrono::seconds kQuickAnswer{10};

// A wait that did not end well: ended by the caller, or the portal failed.
Grant failedOrStopped(const std::function<bool()>& stopped)
{
    // stopped is asked afresh here, so a portal failure that coincides with a stop counts as
    // Stopped too. An empty function means there is no stop test.
    return stopped && stopped() ? Grant::Stopped : Grant::Failed;
}

// 0 when the portal does not say (versions before cursor modes).
guint32 availableCursorModes(GDBusConnection* bus, const portal::WaitLimits& limits)
{
    // The error text stays local: a failed query does not fail start, which goes on with 0 as the
    // offered modes.
    std::string error;
    GVariant* reply = portal::callMethod(bus, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                         g_variant_new("(ss)", kScreenCast, "AvailableCursorModes"),
                                         G_VARIANT_TYPE("(v)"), limits, error);
    if (!reply)
        return 0;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // The property arrives wrapped in a variant, and its type is tested first because
    // g_variant_get_uint32 may be called on that type only.
    guint32 modes = g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value)
                                                                      : 0;
    g_variant_unref(value);
    g_variant_unref(reply);
    return modes;
}

} // namespace

PortalScreenCast::~PortalScreenCast()
{
    // Ending the watch and closing the session both use the bus, so they come before its reference
    // is dropped.
    close();
    if (bus_)
        g_object_unref(bus_);
}

// One ScreenCast method that answers through a Request object.
static bool callRequest(GDBusConnection* bus, unsigned& counter, const char* method,
                        GVariant* leadingArgs, GVariantBuilder* options, Answer& answer,
                        std::string& error, const portal::WaitLimits& limits)
{
    return portal::callRequest(bus, counter, kScreenCast, method, leadingArgs, options, answer,
                               error, limits);
}

// Fills stream from the first entry of the Start results. Whatever the portal leaves out keeps the
// value the caller passed in, so start's later test for node 0 counts on a freshly made
// MonitorStream.
static void readStream(GVariant* results, MonitorStream& stream)
{
    GVariant* streams = g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})"));
    if (!streams)
        return;
    if (g_variant_n_children(streams) > 0) {
        GVariant* properties = nullptr;
        g_variant_get_child(streams, 0, "(u@a{sv})", &stream.node, &properties);
        // g_variant_lookup leaves a and b alone when the key is missing or has another type, so
        // they are copied into stream only on success.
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
                              std::string& error, const std::function<bool()>& stopped)
{
    close();
    // Only the Start request shows the desktop's dialog; the other calls
    // and requests are answered at once by a portal that works.
    portal::WaitLimits quick;
    // dialog keeps the default answer limit, since a person choosing a monitor needs longer than
    // these ten seconds.
    quick.answer = kQuickAnswer;
    quick.stopped = stopped;
    portal::WaitLimits dialog;
    dialog.stopped = stopped;

    GError* busError = nullptr;
    if (!bus_)
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &busError);
    if (!bus_) {
        error = errorText("no D-Bus session bus", busError);
        return Grant::Failed;
    }

    if (!portal::createSession(bus_, requests_, kScreenCast, session_, error, quick))
        return failedOrStopped(stopped);
    // Watching begins before the dialog, so a session that the portal closes while the user is
    // still choosing is noticed as well.
    closedWatch_.start(bus_, session_);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kSourceMonitor));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
    // The portal refuses a mode it does not offer.
    stream.cursorMode = chooseCursorMode(withCursor, availableCursorModes(bus_, quick));
    // A mode of 0 leaves the option out instead of sending a zero.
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
                     error, quick))
        return failedOrStopped(stopped);
    // Nothing in these results is used, so they are released before the response is tested, which
    // covers both outcomes.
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
                     started, error, dialog))
        return failedOrStopped(stopped);
    if (started.response != 0) {
        if (started.results)
            g_variant_unref(started.results);
        error = "the screen was not shared";
        return started.response == kResponseCancelled ? Grant::Refused : Grant::Failed;
    }
    readStream(started.results, stream);
    // The "&s" format lends a pointer into the results, so the token is copied before they are
    // released. When no new token comes, the old one stays.
    const gchar* token = nullptr;
    if (g_variant_lookup(started.results, "restore_token", "&s", &token))
        restoreToken = token;
    g_variant_unref(started.results);
    if (stream.node == 0) {
        error = "the portal granted no monitor";
        return Grant::Failed;
    }

    // The null stands for an empty options dictionary. The descriptor itself travels beside the
    // reply in fds, and the reply holds only its index there: index 0 means the first descriptor
    // of the list.
    GUnixFDList* fds = nullptr;
    GVariant* reply = portal::callMethod(bus_, kPortalPath, kScreenCast, "OpenPipeWireRemote",
                                         g_variant_new("(oa{sv})", session_.c_str(), nullptr),
                                         G_VARIANT_TYPE("(h)"), quick, error, nullptr, &fds);
    if (!reply)
        return failedOrStopped(stopped);
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    // g_unix_fd_list_get returns a duplicate, which then belongs to the caller of start. Releasing
    // the list closes only the list's own descriptor.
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
    // The watch ends first and its thread is joined, so a Closed signal that follows the call
    // below is neither recorded nor reported. closed() keeps its last value until the next watch
    // starts.
    closedWatch_.stop();
    portal::closeSession(bus_, session_);
    session_.clear();
}

} // namespace screencast
