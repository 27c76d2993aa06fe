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
                                  button on the right) to show with the
                                  focus, writes the words it shows to
                                  TEXT_FILE (read by tesseract) and presses
                                  the button; status 1, with what the screen
                                  showed, when none does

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
# GNOME's accent colour, which fills the suggested button of the dialog
# that has the focus; a dialog without it draws the button paler.
ACCENT = numpy.array([0x35, 0x84, 0xe4])
BACKDROP_ACCENT = numpy.array([0x97, 0xbf, 0xef])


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


def accent_button(picture, colour=ACCENT):
    """The centre of the topmost button filled with the colour: a band at
    least 15 rows high whose rows hold 20 or more pixels of it (a selected
    item's frame is a few rows of it, and columns of two pixels); None when
    the screen shows none."""
    close = numpy.all(numpy.abs(picture.astype(int) - colour) <= 12, axis=2)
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


def button_at(picture, place):
    """Whether a dialog's button, with the focus or without, is at place."""
    return place in (accent_button(picture), accent_button(picture, BACKDROP_ACCENT))


def answer(choice, text_file):
    """Waits for a portal dialog and presses its button; the dialog is
    centred on the monitor, so Cancel lies opposite the accent button."""
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "screen.png")
        deadline = time.monotonic() + 60
        button = seen = unfocused = None
        # Read and pressed once the button stays where the screenshot before
        # had it, so that a dialog still being laid out is not pressed.
        while button is None and time.monotonic() < deadline:
            screenshot(shot)
            picture = pixels(shot)
            found = accent_button(picture)
            if found is not None and found == seen:
                button = found
                break
            seen = found
            unfocused = accent_button(picture, BACKDROP_ACCENT) if found is None else None
            time.sleep(0.5 if found is None else 0.1)
        if button is None:
            if unfocused is not None:
                print(f"a dialog showed without the focus (its button at {unfocused[0]},{unfocused[1]} "
                      "is drawn pale): a click or window after it took the focus", file=sys.stderr)
            elif seen is not None:
                print(f"the dialog's button did not stay put (last at {seen[0]},{seen[1]})", file=sys.stderr)
            else:
                print("no dialog showed: no button in the accent colour on the screen", file=sys.stderr)
            return 1
        if text_file:
            words = subprocess.run(["tesseract", shot, "-"], capture_output=True, text=True).stdout
            with open(text_file, "w") as out:
                out.write(words)
        x, y = button
        if choice == "cancel":
            x = picture.shape[1] - x
        # Answered once the dialog's button is no longer there, with the
        # focus or without; a press that came while the dialog was still
        # being laid out is made again.
        for _ in range(3):
            desktop = RemoteDesktop()
            try:
                desktop.click(x, y)
            finally:
                desktop.stop()
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                screenshot(shot)
                if not button_at(pixels(shot), button):
                    return 0
                time.sleep(0.3)
        print(f"the dialog stayed after three presses at {x},{y}", file=sys.stderr)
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
