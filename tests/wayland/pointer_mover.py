#!/usr/bin/python3
"""Moves the pointer of the headless mutter, for the recording tests.

A remote-desktop session of mutter's own D-Bus interface, with a screen cast
of the primary monitor that gives the pointer's coordinates their meaning:
every line "X Y" on the standard input puts the pointer at that point of the
monitor, and "moved" is printed once mutter has taken it. Prints "ready"
first. Ends at the end of its input."""
import sys

from gi.repository import Gio, GLib

MUTTER = "org.gnome.Mutter"
bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, iface, method, args=None, reply=None):
    result = bus.call_sync(MUTTER + "." + iface.split(".")[0], path, MUTTER + "." + iface, method, args,
                           GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, -1, None)
    return result.unpack() if result else None


def session_id(path):
    value = bus.call_sync(MUTTER + ".RemoteDesktop", path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (MUTTER + ".RemoteDesktop.Session", "SessionId")),
                          GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, -1, None)
    return value.unpack()[0]


def main():
    desktop = call("/org/gnome/Mutter/RemoteDesktop", "RemoteDesktop", "CreateSession",
                   reply="(o)")[0]
    cast = call("/org/gnome/Mutter/ScreenCast", "ScreenCast", "CreateSession",
                GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                          GLib.Variant("s", session_id(desktop))},)),
                reply="(o)")[0]
    stream = call(cast, "ScreenCast.Session", "RecordMonitor",
                  GLib.Variant("(sa{sv})", ("", {})), reply="(o)")[0]
    call(desktop, "RemoteDesktop.Session", "Start")
    print("ready", flush=True)
    for line in sys.stdin:
        x, y = (float(v) for v in line.split())
        call(desktop, "RemoteDesktop.Session", "NotifyPointerMotionAbsolute",
             GLib.Variant("(sdd)", (stream, x, y)))
        print("moved", flush=True)
    call(desktop, "RemoteDesktop.Session", "Stop")


if __name__ == "__main__":
    main()
