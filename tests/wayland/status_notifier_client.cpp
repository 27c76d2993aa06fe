/*
 * Reads the tray's side of status notifier items with blocking GDBus calls on the session bus.
 * Each request goes through call(); property reads wrap it in a Properties Get and unwrap the
 * variant that comes back. The public functions copy what they need into plain C++ values before
 * they unref the GLib ones. A failed call shows only as an empty result, -1 or false, because the
 * D-Bus error is dropped.
 */
#include "tests/wayland/status_notifier_client.h"

#include <gio/gio.h>

namespace sni_test {

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kItem = "org.kde.StatusNotifierItem";

GDBusConnection* sessionBus()
{
    // Connected on first use and kept until the process ends; a failed connection leaves a null
    // that is kept too.
    static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return bus;
}

// A call's reply, or null when it failed; the caller unrefs it.
GVariant* call(const char* name, const char* path, const char* interface, const char* method,
               GVariant* arguments, const char* replyType)
{
    // The call takes over the floating arguments, so callers build them fresh and never unref
    // them. A reply of another type than replyType fails the call, which lets callers unpack
    // without checking. The -1 is GDBus's default timeout.
    return g_dbus_connection_call_sync(sessionBus(), name, path, interface, method, arguments,
                                       replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
}

// A property's value, or null; the caller unrefs it.
GVariant* property(const char* name, const char* path, const char* interface, const char* property)
{
    GVariant* reply = call(name, path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", interface, property), "(v)");
    if (!reply)
        return nullptr;
    GVariant* value = nullptr;
    // The value gets a reference of its own and so outlives the reply.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

GVariant* itemProperty(const Item& item, const char* name)
{
    return property(item.name.c_str(), item.path.c_str(), kItem, name);
}

// One image of an (iiay) entry.
Pixmap pixmapOf(GVariant* entry)
{
    Pixmap pixmap;
    GVariant* bytes = nullptr;
    g_variant_get(entry, "(ii@ay)", &pixmap.width, &pixmap.height, &bytes);
    gsize size = 0;
    // The array belongs to the variant, so it is copied before the unref.
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
    pixmap.argb.assign(data, size);
    g_variant_unref(bytes);
    return pixmap;
}

} // namespace

std::vector<Item> registeredItems()
{
    std::vector<Item> items;
    GVariant* list = property(kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisteredStatusNotifierItems");
    if (!list)
        return items;
    GVariantIter iter;
    g_variant_iter_init(&iter, list);
    const gchar* entry = nullptr;
    // "&s" lends a pointer into the list, valid only until the list is unreffed.
    while (g_variant_iter_next(&iter, "&s", &entry)) {
        // "bus name/object path"
        const std::string text = entry;
        const std::size_t slash = text.find('/');
        // The slash stays with the path: ":1.42/Item" gives ":1.42" and "/Item". An entry without
        // one is skipped.
        if (slash != std::string::npos)
            items.push_back(Item{text.substr(0, slash), text.substr(slash)});
    }
    g_variant_unref(list);
    return items;
}

pid_t ownerPid(const std::string& name)
{
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()), "(u)");
    if (!reply)
        return -1;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return static_cast<pid_t>(pid);
}

std::string textProperty(const Item& item, const char* name)
{
    GVariant* value = itemProperty(item, name);
    if (!value)
        return {};
    // Get can return a value of any type, and a non-string one reads as "".
    std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
    g_variant_unref(value);
    return text;
}

std::string toolTipTitle(const Item& item)
{
    GVariant* value = itemProperty(item, "ToolTip");
    if (!value)
        return {};
    std::string title;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
        const gchar* text = nullptr;
        // Child 2 is the first string after the image array.
        g_variant_get_child(value, 2, "&s", &text);
        title = text;
    }
    g_variant_unref(value);
    return title;
}

std::vector<Pixmap> iconPixmaps(const Item& item)
{
    std::vector<Pixmap> pixmaps;
    GVariant* value = itemProperty(item, "IconPixmap");
    if (!value)
        return pixmaps;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("a(iiay)"))) {
        for (gsize i = 0; i < g_variant_n_children(value); ++i) {
            GVariant* entry = g_variant_get_child_value(value, i);
            pixmaps.push_back(pixmapOf(entry));
            g_variant_unref(entry);
        }
    }
    g_variant_unref(value);
    return pixmaps;
}

bool press(const Item& item, const char* method)
{
    // The position is always 0, 0, and the method must return nothing for the call to succeed.
    GVariant* reply = call(item.name.c_str(), item.path.c_str(), kItem, method, g_variant_new("(ii)", 0, 0), "()");
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

} // namespace sni_test
