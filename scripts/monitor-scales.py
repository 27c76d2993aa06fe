#!/usr/bin/python3
"""Gives the monitors of a running mutter the scales asked for, through
mutter's own display configuration D-Bus interface, as the desktop's display
settings do. The monitors are laid out from left to right in mutter's order,
the first one primary unless PRIMARY names another (0 the first). A scale
that the monitor's mode does not offer (a fractional one that does not
divide its size) becomes the nearest offered.

  monitor-scales.py SCALE[,SCALE...] [PRIMARY]"""
import sys

from gi.repository import Gio, GLib

CONFIG = "org.gnome.Mutter.DisplayConfig"
LAYOUT_LOGICAL = 1
TEMPORARY = 1

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(method, args, reply):
    return bus.call_sync(CONFIG, "/org/gnome/Mutter/DisplayConfig", CONFIG, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, -1, None)


def main():
    wanted = [float(s) for s in sys.argv[1].split(",")]
    primary = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    serial, monitors, _, properties = call(
        "GetCurrentState", None,
        "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})").unpack()
    logical = properties.get("layout-mode") == LAYOUT_LOGICAL
    x = 0
    layout = []
    for i, (spec, modes, _) in enumerate(monitors):
        mode = next(m for m in modes if m[6].get("is-current"))
        scale = min(mode[5], key=lambda s: abs(s - wanted[min(i, len(wanted) - 1)]))
        layout.append((x, 0, scale, 0, i == primary, [(spec[0], mode[0], {})]))
        # Side by side in the layout's units: logical pixels or the mode's.
        x += round(mode[1] / scale) if logical else mode[1]
    call("ApplyMonitorsConfig",
         GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, TEMPORARY, layout, {})), None)


if __name__ == "__main__":
    main()
