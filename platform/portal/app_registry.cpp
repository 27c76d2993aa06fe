#include "platform/portal/app_registry.h"

#include "platform/kernel/error_report.h"
#include "platform/portal/portal_request.h"

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <string>

namespace portal {

namespace {

constexpr const char* kRegistry = "org.freedesktop.host.portal.Registry";
// Set on a connection once its registration is under way. The program and
// the screen module each hold a copy of this code and may share the session
// bus connection: the mark lives on the connection, where both see it.
constexpr const char* kTriedKey = "trelvik-app-id-registration";

// Held through the registration: the first portal call of another thread
// of this module on the connection waits until the portal has answered it.
std::mutex registering;

std::atomic<bool> refusalTold{false};

// Portals before 1.20, or none at all.
bool registryMissing(const GError* error)
{
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

void tellRefusal(GError* error)
{
    if (refusalTold.exchange(true, std::memory_order_acq_rel)) {
        g_error_free(error);
        return;
    }
    const std::string what = std::string("desktop portal: the app id ") + kAppId +
                             " was not registered (is " + kAppId + ".desktop installed?)";
    platform::reportError(platform::Service::Portal, "%s", errorText(what.c_str(), error).c_str());
}

} // namespace

void registerAppId(GDBusConnection* bus)
{
    if (!bus)
        return;
    std::lock_guard lock(registering);
    if (!g_object_replace_data(G_OBJECT(bus), kTriedKey, nullptr, GINT_TO_POINTER(1), nullptr,
                               nullptr))
        return;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, kRegistry, "Register",
                                                  g_variant_new("(sa{sv})", kAppId, nullptr),
                                                  G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NONE,
                                                  static_cast<int>(WaitLimits{}.reply.count()),
                                                  nullptr, &error);
    if (reply)
        g_variant_unref(reply);
    else if (registryMissing(error))
        g_error_free(error);
    else
        tellRefusal(error);
}

} // namespace portal
