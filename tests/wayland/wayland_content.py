#!/usr/bin/python3
"""A native Wayland client (no X11) for the recording tests: a full-screen
window over the whole monitor that counts 30 times a second and shows the
count as a row of 16 blocks, bit 15 first, white for 1 and black for 0, each
BLOCK pixels square, starting at (BLOCK, BLOCK) of the window, on a mid-grey
background. Prints "ready" once its first picture is on the screen.

  wayland_content.py --hole LEFT TOP RIGHT BOTTOM
instead shows white with that rectangle black (no count): a recording of
exactly that rectangle is black to its edges."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

BLOCK = 40
BITS = 16
TICKS_PER_SECOND = 30

Gdk.set_allowed_backends("wayland")
Gtk.init(sys.argv)
if "Wayland" not in type(Gdk.Display.get_default()).__name__:
    sys.exit("wayland_content: not a Wayland connection")

hole = [int(v) for v in sys.argv[2:6]] if sys.argv[1:2] == ["--hole"] else None
count = 0
announced = False
window = Gtk.Window()
area = Gtk.DrawingArea()
window.add(area)


def draw_hole(cr):
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.set_source_rgb(0, 0, 0)
    cr.rectangle(hole[0], hole[1], hole[2] - hole[0], hole[3] - hole[1])
    cr.fill()


def draw_count(cr):
    cr.set_source_rgb(0.5, 0.5, 0.5)
    cr.paint()
    for bit in range(BITS):
        on = (count >> (BITS - 1 - bit)) & 1
        cr.set_source_rgb(on, on, on)
        cr.rectangle(BLOCK * (bit + 1), BLOCK, BLOCK, BLOCK)
        cr.fill()


def draw(_widget, cr):
    global announced
    if hole:
        draw_hole(cr)
    else:
        draw_count(cr)
    if not announced:
        announced = True
        GLib.timeout_add(300, lambda: print("ready", flush=True) and False)
    return False


def tick():
    global count
    count = (count + 1) & 0xFFFF
    area.queue_draw()
    return True


area.connect("draw", draw)
window.connect("destroy", Gtk.main_quit)
window.fullscreen()
window.show_all()
GLib.timeout_add(1000 // TICKS_PER_SECOND, tick)
Gtk.main()
