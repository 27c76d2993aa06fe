#!/usr/bin/python3
"""The user at the GNOME test desktop (scripts/gnome-session.sh), for tests.

  gnome-user.py screenshot FILE   the monitor as a PNG file, taken by the
                                  shell (org.gnome.Shell.Screenshot)
  gnome-user.py click X Y         a left click at X,Y of the monitor through
                                  mutter's own remote desktop: the pointer
                                  the shell and its Wayland clients see
  gnome-user.py key COMBINATION   keys pressed and released the same way:
                                  "ctrl+F9", "Escape"
  gnome-user.py answer share|cancel [TEXT_FILE]
                                  waits up to a minute for a dialog of the
                                  portal's (the Share Screen or the Add
                                  Keyboard Shortcuts dialog: a header with
                                  Cancel on the left and the accent-coloured
                                  button on the right), writes the words it
                                  shows to TEXT_FILE (read by tesseract) and
                                  presses the button; status 1 when none
                                  shows

The shell lets only its own helpers take screenshots; on the desktop's
private bus the helper owns the name of GNOME's screenshot tool for that."""
import os
import subprocess
import sys
import tempfile
import time

import numpy
from gi.repository import Gio, GLib

from desktop_keys import press

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
BTN_LEFT = 0x110
# GNOME's accent colour, which fills a dialog's suggested button.
ACCENT = numpy.array([0x35, 0x84, 0xe4])


def call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 30000, None)


def screenshot(file):
    Gio.bus_own_name_on_connection(bus, "org.gnome.Screenshot", Gio.BusNameOwnerFlags.NONE, None, None)
    ok, written = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                       "org.gnome.Shell.Screenshot", "Screenshot",
                       GLib.Variant("(bbs)", (False, False, file)), "(bs)").unpack()
    if not ok:
        sys.exit(f"the shell took no screenshot into {file}")


def pixels(png):
    """The picture as rows of RGB."""
    size = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=width,height",
                           "-of", "csv=p=0:s=x", png], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.strip().split("x"))
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True).stdout
    return numpy.frombuffer(raw, numpy.uint8).reshape(height, width, 3)


def accent_button(picture):
    """The centre of the topmost accent-coloured button: a band at least 15
    rows high whose rows hold 20 or more pixels of the colour (a selected
    item's frame is a few rows of it, and columns of two pixels); None when
    the screen shows none."""
    close = numpy.all(numpy.abs(picture.astype(int) - ACCENT) <= 12, axis=2)
    rows = close.sum(axis=1) >= 20
    top = None
    for y in range(len(rows) + 1):
        inside = y < len(rows) and rows[y]
        if inside and top is None:
            top = y
        elif not inside and top is not None:
            if y - top >= 15:
                xs = numpy.nonzero(close[top:y].any(axis=0))[0]
                return (int(xs.min() + xs.max()) // 2, (top + y) // 2)
            top = None
    return None


def answer(choice, text_file):
    """Waits for a portal dialog and presses its button; the dialog is
    centred on the monitor, so Cancel lies opposite the accent button."""
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "screen.png")
        deadline = time.monotonic() + 60
        button = None
        while button is None and time.monotonic() < deadline:
            screenshot(shot)
            picture = pixels(shot)
            button = accent_button(picture)
            if button is None:
                time.sleep(0.5)
        if button is None:
            print("no dialog showed", file=sys.stderr)
            return 1
        if text_file:
            words = subprocess.run(["tesseract", shot, "-"], capture_output=True, text=True).stdout
            with open(text_file, "w") as out:
                out.write(words)
        x, y = button
        if choice == "cancel":
            x = picture.shape[1] - x
        # Answered once the dialog has gone; a press that came while it was
        # still being laid out is made again.
        for _ in range(3):
            desktop = RemoteDesktop()
            try:
                desktop.click(x, y)
            finally:
                desktop.stop()
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                screenshot(shot)
                if accent_button(pixels(shot)) != button:
                    return 0
                time.sleep(0.3)
        print("the dialog stayed after three presses", file=sys.stderr)
        return 1


class RemoteDesktop:
    """A remote desktop session of mutter with a stream of the monitor,
    which absolute pointer positions refer to."""

    def __init__(self):
        (self.session,) = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                               "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)").unpack()
        session_id = self._get(self.session, "org.gnome.Mutter.RemoteDesktop.Session", "SessionId")
        (screencast,) = call("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                             "org.gnome.Mutter.ScreenCast", "CreateSession",
                             GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                                       GLib.Variant("s", session_id)},)), "(o)").unpack()
        connector = self._monitor_connector()
        (self.stream,) = call("org.gnome.Mutter.ScreenCast", screencast,
                              "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                              GLib.Variant("(sa{sv})", (connector, {})), "(o)").unpack()
        # Pointer positions on the stream count once its PipeWire node is
        # there; before that mutter drops them.
        added = []
        subscription = bus.signal_subscribe(None, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded",
                                            self.stream, None, Gio.DBusSignalFlags.NONE,
                                            lambda *args: added.append(True))
        self._rd("Start")
        deadline = time.monotonic() + 20
        while not added and time.monotonic() < deadline:
            GLib.MainContext.default().iteration(False) or time.sleep(0.02)
        bus.signal_unsubscribe(subscription)
        if not added:
            sys.exit("mutter's remote desktop stream did not start")

    def _get(self, path, interface, prop):
        (value,) = call("org.gnome.Mutter.RemoteDesktop", path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (interface, prop)), "(v)").unpack()
        return value

    def _monitor_connector(self):
        state = call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                     "org.gnome.Mutter.DisplayConfig", "GetCurrentState", None,
                     "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})").unpack()
        return state[1][0][0][0]

    def _rd(self, method, signature=None, args=()):
        call("org.gnome.Mutter.RemoteDesktop", self.session, "org.gnome.Mutter.RemoteDesktop.Session",
             method, GLib.Variant(signature, args) if signature else None)

    def click(self, x, y):
        # Moved there in two steps: the button under the pointer lights up
        # on the motion and takes the press after it.
        self._rd("NotifyPointerMotionAbsolute", "(sdd)", (self.stream, float(x - 5), float(y)))
        GLib.usleep(100_000)
        self._rd("NotifyPointerMotionAbsolute", "(sdd)", (self.stream, float(x), float(y)))
        GLib.usleep(200_000)
        self._rd("NotifyPointerButton", "(ib)", (BTN_LEFT, True))
        GLib.usleep(50_000)
        self._rd("NotifyPointerButton", "(ib)", (BTN_LEFT, False))
        GLib.usleep(100_000)

    def keys(self, combination):
        press(combination, lambda code, pressed: self._rd("NotifyKeyboardKeycode", "(ub)", (code, pressed)))

    def stop(self):
        self._rd("Stop")


def main():
    command = sys.argv[1]
    if command == "screenshot":
        screenshot(sys.argv[2])
        return
    if command == "answer":
        sys.exit(answer(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None))
    desktop = RemoteDesktop()
    try:
        if command == "click":
            desktop.click(int(sys.argv[2]), int(sys.argv[3]))
        elif command == "key":
            desktop.keys(sys.argv[2])
        else:
            sys.exit(f"unknown command {command}")
    finally:
        desktop.stop()


if __name__ == "__main__":
    main()
