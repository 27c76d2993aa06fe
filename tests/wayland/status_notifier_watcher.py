#!/usr/bin/python3
"""The StatusNotifierWatcher of a desktop's tray, for tests only.

It owns org.kde.StatusNotifierWatcher on the session bus as the tray of
KDE (or GNOME's AppIndicator extension) does, says that a tray (a host)
shows the items, and keeps the list of registered items, each as
"bus name/object path", until its owner leaves the bus. It prints "ready"
once it owns its name.
"""
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM_PATH = "/StatusNotifierItem"

IFACE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem">
      <arg type="s" name="service" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg type="s" name="service" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>""").interfaces[0]

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
items = {}  # "name/path" -> name-owner watch id


def item_gone(item):
    watch = items.pop(item, None)
    if watch is not None:
        Gio.bus_unwatch_name(watch)
        bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemUnregistered",
                        GLib.Variant("(s)", (item,)))


def register_item(sender, service):
    # An object path names an item of the caller's own connection; a bus
    # name, the item at the usual path of that name.
    name, path = (sender, service) if service.startswith("/") else (service, ITEM_PATH)
    item = name + path
    if item in items:
        return
    items[item] = Gio.bus_watch_name_on_connection(bus, name, Gio.BusNameWatcherFlags.NONE, None,
                                                   lambda *a: item_gone(item))
    bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                    GLib.Variant("(s)", (item,)))


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        register_item(sender, params.unpack()[0])
    invocation.return_value(None)


def on_get_property(conn, sender, path, iface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", sorted(items))
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def main():
    loop = GLib.MainLoop()
    bus.register_object("/StatusNotifierWatcher", IFACE, on_call, on_get_property, None)

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, acquired,
                                   lambda *a: loop.quit())
    loop.run()
    return 1  # the name was lost or never had


if __name__ == "__main__":
    sys.exit(main())
