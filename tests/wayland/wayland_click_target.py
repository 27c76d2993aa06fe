#!/usr/bin/python3
"""A native Wayland client (no X11) that lies beneath the windows under test:
a full-screen window of one colour that prints "press X Y" (in its own
coordinates) for every left-button press it gets. Prints "ready" once its
first picture is on the screen.

  wayland_click_target.py RRGGBB"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

Gdk.set_allowed_backends("wayland")
Gtk.init(sys.argv)
if "Wayland" not in type(Gdk.Display.get_default()).__name__:
    sys.exit("wayland_click_target: not a Wayland connection")

colour = int(sys.argv[1], 16)
announced = False
window = Gtk.Window()
area = Gtk.DrawingArea()
window.add(area)


def draw(_widget, cr):
    global announced
    cr.set_source_rgb(((colour >> 16) & 0xFF) / 255, ((colour >> 8) & 0xFF) / 255, (colour & 0xFF) / 255)
    cr.paint()
    if not announced:
        announced = True
        GLib.timeout_add(300, lambda: print("ready", flush=True) and False)
    return False


def press(_widget, event):
    if event.button == 1 and event.type == Gdk.EventType.BUTTON_PRESS:
        print("press %d %d" % (event.x, event.y), flush=True)
    return True


area.connect("draw", draw)
window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)
window.connect("button-press-event", press)
window.connect("destroy", Gtk.main_quit)
window.fullscreen()
window.show_all()
Gtk.main()
