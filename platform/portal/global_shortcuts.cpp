#include "platform/portal/global_shortcuts.h"

#include "platform/kernel/error_report.h"
#include "platform/portal/app_registry.h"
#include "platform/portal/portal_request.h"
#include "platform/portal/shortcut_table.h"

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace portal {

namespace {

constexpr const char* kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";

// The shortcuts as BindShortcuts takes them: (id, {description,
// preferred_trigger}). The combination is the description too: it is what
// the user chose on the panel.
GVariant* shortcutList(const std::vector<Shortcut>& shortcuts)
{
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    for (const Shortcut& s : shortcuts) {
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&properties, "{sv}", "description",
                              g_variant_new_string(s.trigger.c_str()));
        g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                              g_variant_new_string(s.trigger.c_str()));
        g_variant_builder_add(&list, "(s@a{sv})", s.id.c_str(), g_variant_builder_end(&properties));
    }
    return g_variant_builder_end(&list);
}

// The ids of the shortcuts that a BindShortcuts answer lists, or nothing
// where it has no list.
std::optional<std::vector<std::string>> listedShortcuts(GVariant* results)
{
    GVariant* list = results ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"))
                             : nullptr;
    if (!list)
        return std::nullopt;
    std::vector<std::string> ids;
    GVariantIter iter;
    g_variant_iter_init(&iter, list);
    const gchar* id = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, nullptr))
        ids.emplace_back(id);
    g_variant_unref(list);
    return ids;
}

// A session bus connection of the service's own. The portal names sessions
// and requests after the connection and the client's token, and the tokens
// of the screen-cast client on the shared connection run alike.
GDBusConnection* ownConnection(GError** error)
{
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error);
    if (!address)
        return nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error);
    g_free(address);
    return bus;
}

// Owns the bus connection's portal session and the thread that binds and
// hears activations. The table is shared with the registering thread under
// the mutex; the session lives on the portal thread only.
class ShortcutService {
public:
    // Null when the session bus cannot be reached or the thread cannot start.
    static ShortcutService* create()
    {
        GError* busError = nullptr;
        GDBusConnection* bus = ownConnection(&busError);
        if (!bus) {
            platform::reportError(platform::Service::Portal, "%s",
                                  errorText("global shortcuts: no D-Bus session bus", busError).c_str());
            return nullptr;
        }
        auto* service = new ShortcutService(bus);
        try {
            service->thread_ = std::thread(&ShortcutService::loop, service);
        } catch (const std::system_error&) {
            delete service;
            return nullptr;
        }
        return service;
    }

    void setHandler(ShortcutHandler handler)
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    BOOL registerKey(HWND window, int id, UINT modifiers, UINT virtualKey)
    {
        std::lock_guard lock(mutex_);
        return !ended_ && table_.add(window, id, modifiers, virtualKey);
    }

    BOOL unregisterKey(HWND window, int id)
    {
        std::lock_guard lock(mutex_);
        return table_.remove(window, id);
    }

    // One bind for any number of changes made before it runs.
    void queueBind()
    {
        if (!bindQueued_.exchange(true, std::memory_order_acq_rel))
            g_main_context_invoke(context_, onBindQueued, this);
    }

    void end()
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        handler_ = nullptr;
    }

private:
    explicit ShortcutService(GDBusConnection* bus) : bus_(bus), context_(g_main_context_new()) {}

    ~ShortcutService()
    {
        g_main_context_unref(context_);
        g_object_unref(bus_);
    }

    // The thread hears the portal's signals through its own main context.
    void loop()
    {
        g_main_context_push_thread_default(context_);
        g_dbus_connection_signal_subscribe(bus_, kPortal, kGlobalShortcuts, "Activated", kPortalPath,
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onActivated, this,
                                           nullptr);
        GMainLoop* mainLoop = g_main_loop_new(context_, FALSE);
        g_main_loop_run(mainLoop);
    }

    static gboolean onBindQueued(gpointer data)
    {
        static_cast<ShortcutService*>(data)->bindCurrentSet();
        return G_SOURCE_REMOVE;
    }

    void bindCurrentSet()
    {
        bindQueued_.store(false, std::memory_order_release);
        std::vector<Shortcut> shortcuts;
        {
            std::lock_guard lock(mutex_);
            shortcuts = table_.shortcuts();
        }
        std::string error;
        // The user turning the desktop's dialog down is an answer too: it is
        // not put to them again until the next change.
        if (!session_.empty() && !shortcuts.empty() && bind(shortcuts, error) != BindOutcome::Refused)
            return;
        // The first bind, or a desktop that takes one bind a session. Every
        // run binds afresh: some desktops (KDE Plasma 6.7.4 and later) fire
        // the shortcuts remembered from an earlier run only after that.
        closeSession(bus_, session_);
        session_.clear();
        if (shortcuts.empty())
            return;
        if (!createSession(bus_, requests_, kGlobalShortcuts, session_, error) ||
            bind(shortcuts, error) == BindOutcome::Refused)
            platform::reportError(platform::Service::Portal, "global shortcuts: %s", error.c_str());
    }

    BindOutcome bind(const std::vector<Shortcut>& shortcuts, std::string& error)
    {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        Answer answer;
        GVariant* leading =
            g_variant_ref_sink(g_variant_new("(o@a(sa{sv})s)", session_.c_str(), shortcutList(shortcuts), ""));
        if (!callRequest(bus_, requests_, kGlobalShortcuts, "BindShortcuts", leading, &options, answer, error))
            return BindOutcome::Refused;
        const BindOutcome outcome = judgeBind(answer.response, listedShortcuts(answer.results), shortcuts);
        if (answer.results)
            g_variant_unref(answer.results);
        if (outcome == BindOutcome::Refused)
            error = "BindShortcuts was refused (response " + std::to_string(answer.response) + ")";
        return outcome;
    }

    static void onActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer data)
    {
        auto* service = static_cast<ShortcutService*>(data);
        const gchar* session = nullptr;
        const gchar* shortcut = nullptr;
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})")))
            return;
        g_variant_get(parameters, "(&o&sta{sv})", &session, &shortcut, nullptr, nullptr);
        if (service->session_ != session)
            return;
        std::lock_guard lock(service->mutex_);
        if (const auto found = service->table_.find(shortcut); found && service->handler_)
            service->handler_(found->window, found->hotKeyId);
    }

    GDBusConnection* bus_;
    GMainContext* context_;
    std::thread thread_;
    std::atomic<bool> bindQueued_{false};
    std::mutex mutex_;
    ShortcutTable table_;     // under mutex_
    ShortcutHandler handler_; // under mutex_
    bool ended_ = false;      // under mutex_
    std::string session_;     // portal thread only
    unsigned requests_ = 0;   // portal thread only
};

std::mutex serviceMutex;
ShortcutService* theService = nullptr;
bool serviceTried = false;

// Made at the first use; it lives until the process ends, so that its
// thread never meets freed memory.
ShortcutService* shortcutService()
{
    std::lock_guard lock(serviceMutex);
    if (!serviceTried) {
        serviceTried = true;
        theService = ShortcutService::create();
    }
    return theService;
}

} // namespace

bool globalShortcutsOffered()
{
    static const bool offered = [] {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus)
            return false;
        // The first portal call of the process on the shared connection.
        registerAppId(bus);
        GVariant* reply = g_dbus_connection_call_sync(
            bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", kGlobalShortcuts, "version"), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        g_object_unref(bus);
        if (!reply)
            return false;
        g_variant_unref(reply);
        return true;
    }();
    return offered;
}

void setShortcutHandler(ShortcutHandler handler)
{
    if (auto* service = shortcutService())
        service->setHandler(std::move(handler));
}

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    auto* service = shortcutService();
    return service ? service->registerKey(window, id, modifiers, virtualKey) : FALSE;
}

BOOL UnregisterHotKey(HWND window, int id)
{
    auto* service = shortcutService();
    return service ? service->unregisterKey(window, id) : FALSE;
}

void bindShortcuts()
{
    if (auto* service = shortcutService())
        service->queueBind();
}

void endGlobalShortcuts()
{
    std::lock_guard lock(serviceMutex);
    serviceTried = true;
    if (theService)
        theService->end();
}

} // namespace portal
