#!/usr/bin/python3
"""The user at the KDE Plasma test desktop (scripts/kde-session.sh), for tests.

  kde-user.py key COMBINATION   keys pressed and released through kwin's
                                fake input, as a keyboard would: "ctrl+F9",
                                "Escape"; they reach the focused window,
                                X11 or Wayland, and kwin's global shortcuts
  kde-user.py wait-window CAPTION [SECONDS]
                                waits (60 s unless given) for a window of
                                that caption in kwin's list of windows, X11
                                or Wayland (the portal's dialogs are Wayland
                                windows); status 1 when none shows

kwin grants fake input to this helper because the harness starts it with
its permission checks off. Screenshots it does not grant here: on a virtual
output without a GPU kwin composites with QPainter, and both its screenshot
interface (org.kde.KWin.ScreenShot2) and its screencast want OpenGL."""
import os
import sys
import tempfile
import time

from gi.repository import Gio, GLib

from desktop_keys import press

FAKE_INPUT_XML = "/usr/share/plasma-wayland-protocols/fake-input.xml"


class FakeInput:
    """kwin's org_kde_kwin_fake_input, bound through pywayland with the
    protocol's classes made from its description."""

    def __init__(self):
        folder = os.path.join(os.environ.get("HARNESS_DIR", "/tmp"), "kde-protocols")
        if not os.path.exists(os.path.join(folder, "fake_input", "__init__.py")):
            from pywayland.scanner.protocol import Protocol
            os.makedirs(folder, exist_ok=True)
            protocol = Protocol.parse_file(FAKE_INPUT_XML)
            protocol.output(folder, {i.name: protocol.name for i in protocol.interface})
        sys.path.insert(0, folder)
        from fake_input import OrgKdeKwinFakeInput
        from pywayland.client import Display

        self.display = Display()
        self.display.connect()
        registry = self.display.get_registry()
        found = []

        def on_global(registry, name, interface, version):
            if interface == OrgKdeKwinFakeInput.name:
                found.append(registry.bind(name, OrgKdeKwinFakeInput, min(version, 5)))

        registry.dispatcher["global"] = on_global
        self.display.roundtrip()
        if not found:
            sys.exit("kwin offers no fake input")
        self.input = found[0]
        self.input.authenticate("Trelvik tests", "plays the user of the test desktop")
        self.display.roundtrip()

    def keys(self, combination):
        def send(code, pressed):
            self.input.keyboard_key(code, int(pressed))
            self.display.roundtrip()

        press(combination, send)

    def close(self):
        self.display.disconnect()


def window_captions():
    """The captions of kwin's windows, as a KWin script prints them into
    kwin's log (the harness's kwin.log)."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    log = os.path.join(os.environ["HARNESS_DIR"], "kwin.log")
    marker = f"trelvik-window-{os.getpid()}-{time.monotonic_ns()}"
    with tempfile.NamedTemporaryFile("w", suffix=".js") as script:
        script.write(f"workspace.windowList().forEach(w => print('{marker} ' + w.caption));\n")
        script.flush()
        (number,) = bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                  GLib.Variant("(ss)", (script.name, marker)), GLib.VariantType("(i)"),
                                  Gio.DBusCallFlags.NONE, 30000, None).unpack()
        bus.call_sync("org.kde.KWin", f"/Scripting/Script{number}", "org.kde.kwin.Script", "run", None, None,
                      Gio.DBusCallFlags.NONE, 30000, None)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            with open(log, errors="replace") as lines:
                found = [line.split(marker + " ", 1)[1].rstrip("\n") for line in lines if marker + " " in line]
            # The script prints at least the window of the test's own panel
            # or none at all; a second look after a pause takes the rest.
            if found:
                time.sleep(0.2)
                with open(log, errors="replace") as lines:
                    return [line.split(marker + " ", 1)[1].rstrip("\n") for line in lines if marker + " " in line]
            time.sleep(0.1)
        return []


def wait_window(caption, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if caption in window_captions():
            return 0
        time.sleep(0.5)
    print(f"no window {caption!r} showed", file=sys.stderr)
    return 1


def main():
    command = sys.argv[1]
    if command == "wait-window":
        sys.exit(wait_window(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 60))
    user = FakeInput()
    try:
        if command == "key":
            user.keys(sys.argv[2])
        else:
            sys.exit(f"unknown command {command}")
    finally:
        user.close()


if __name__ == "__main__":
    main()
