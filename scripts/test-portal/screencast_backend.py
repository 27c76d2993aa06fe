#!/usr/bin/python3
"""A ScreenCast and GlobalShortcuts portal backend for tests only.

It stands where the desktop's own backend would, behind the real
xdg-desktop-portal, and answers without a dialog: Start grants the primary
monitor of the headless mutter by asking mutter's own screen-cast D-Bus
interface for a stream of it, as the desktop's backend does underneath.
BindShortcuts takes the shortcuts with their preferred triggers, once a
session, as GNOME's backend does; a second bind on a session is refused.

The cursor modes it offers are TRELVIK_TEST_CURSOR_MODES (the portal's bits,
all three unless set); xdg-desktop-portal reads them once, when it starts.

Tests steer it through files in the folder given as the first argument:
  answer       "cancel" makes the next Start answer as a cancelled dialog,
               "fail" as a dialog that failed (response 2), "stall" as a
               dialog that stays open and is never answered, "wait N" as
               a dialog the user answers (shares) after N milliseconds;
               "stall-session" makes the next CreateSession of a screen
               cast never answer (a backend that hangs)
  bind-answer  "cancel" makes the next bind a session would take answer as
               a cancelled dialog
  asked        one line per Start that would have shown the dialog
  cursor-mode  written by the backend: the cursor mode of the last Start
  keepalive    written by the backend: the PipeWire node of a stream of its
               own on the monitor, which the harness keeps reading (headless
               mutter renders a virtual monitor only while it is read)
  ready        written once the backend owns its bus name
  shortcuts    the shortcuts of the last accepted bind, one "id trigger" line
               each
  binds        one line per BindShortcuts: "bound", "refused" or "cancelled"

The test activates a shortcut with the Activate(s shortcut_id) method of the
test-only interface org.trelvik.Test on the backend's name and path: the
backend sends Activated and then Deactivated for the session that bound it.
StopSharing() of that interface does what the desktop does when the user
stops sharing the screen: it stops mutter's screen-cast of every started
portal session and sends Closed on the session, which then is gone.
"""
import os
import sys

from gi.repository import Gio, GLib

BUS_NAME = "org.freedesktop.impl.portal.desktop.trelviktest"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
MUTTER = "org.gnome.Mutter.ScreenCast"

IFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.impl.portal.ScreenCast">
    <method name="CreateSession">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="SelectSources">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="app_id" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <property name="AvailableSourceTypes" type="u" access="read"/>
    <property name="AvailableCursorModes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.impl.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <signal name="ShortcutsChanged">
      <arg type="o" name="session_handle"/>
      <arg type="a(sa{sv})" name="shortcuts"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.trelvik.Test">
    <method name="Activate">
      <arg type="s" name="shortcut_id" direction="in"/>
    </method>
    <method name="StopSharing"/>
  </interface>
  <interface name="org.freedesktop.impl.portal.Session">
    <method name="Close"/>
    <signal name="Closed"/>
    <property name="version" type="u" access="read"/>
  </interface>
</node>""")

SOURCE_MONITOR = 1
CURSOR_HIDDEN, CURSOR_EMBEDDED, CURSOR_METADATA = 1, 2, 4
OFFERED_CURSOR_MODES = int(os.environ.get("TRELVIK_TEST_CURSOR_MODES",
                                          CURSOR_HIDDEN | CURSOR_EMBEDDED | CURSOR_METADATA))
# Portal cursor modes to mutter's: hidden 0, embedded 1, metadata 2.
MUTTER_CURSOR = {CURSOR_HIDDEN: 0, CURSOR_EMBEDDED: 1, CURSOR_METADATA: 2}
RESPONSE_OK, RESPONSE_CANCELLED, RESPONSE_FAILED = 0, 1, 2

control = sys.argv[1]
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
loop = GLib.MainLoop()
sessions = {}  # portal session handle -> {"cursor": ..., "mutter": path, "registration": id}
stalled = []  # Start calls whose dialog is never answered
shortcut_sessions = {}  # portal session handle -> {"registration": id, "shortcuts": [(id, props)] or None}
GLOBAL_SHORTCUTS = "org.freedesktop.impl.portal.GlobalShortcuts"


def mutter_call(path, iface, method, args, reply="(o)"):
    return bus.call_sync(MUTTER, path, iface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, -1, None)


def record_primary_monitor(cursor_mode):
    """A started mutter screen-cast of the primary monitor: (session, node, size)."""
    session = mutter_call("/org/gnome/Mutter/ScreenCast", MUTTER, "CreateSession",
                          GLib.Variant("(a{sv})", ({},))).unpack()[0]
    stream = mutter_call(session, MUTTER + ".Session", "RecordMonitor",
                         GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", cursor_mode)}))
                         ).unpack()[0]
    node = []
    sub = bus.signal_subscribe(MUTTER, MUTTER + ".Stream", "PipeWireStreamAdded", stream, None,
                               Gio.DBusSignalFlags.NONE,
                               lambda *a: node.append(a[5].unpack()[0]))
    mutter_call(session, MUTTER + ".Session", "Start", None, reply=None)
    context = GLib.MainContext.default()
    deadline = GLib.get_monotonic_time() + 10_000_000
    while not node and GLib.get_monotonic_time() < deadline:
        context.iteration(True)
    bus.signal_unsubscribe(sub)
    params = bus.call_sync(MUTTER, stream, "org.freedesktop.DBus.Properties", "Get",
                           GLib.Variant("(ss)", (MUTTER + ".Stream", "Parameters")),
                           GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    if not node:
        raise RuntimeError("mutter gave no PipeWire stream")
    return session, node[0], params


def stop_mutter_session(path):
    try:
        mutter_call(path, MUTTER + ".Session", "Stop", None, reply=None)
    except GLib.Error:
        pass


def log_asked():
    with open(os.path.join(control, "asked"), "a") as f:
        f.write("asked\n")


def peek_answer(name="answer"):
    try:
        with open(os.path.join(control, name)) as f:
            return f.read().strip()
    except FileNotFoundError:
        return ""


def take_answer(name="answer"):
    path = os.path.join(control, name)
    try:
        with open(path) as f:
            answer = f.read().strip()
        os.remove(path)
        return answer
    except FileNotFoundError:
        return ""


def write_control_file(name, text):
    part = os.path.join(control, name + ".part")
    with open(part, "w") as f:
        f.write(text)
    os.rename(part, os.path.join(control, name))


def append_control_file(name, line):
    with open(os.path.join(control, name), "a") as f:
        f.write(line + "\n")


def on_session_call(conn, sender, path, iface, method, params, invocation):
    if method == "Close":
        close_session(path)
        invocation.return_value(None)


def register_session(session_handle):
    return bus.register_object(session_handle, IFACES.lookup_interface("org.freedesktop.impl.portal.Session"),
                               on_session_call, None, None)


def close_session(path):
    shortcuts = shortcut_sessions.pop(path, None)
    if shortcuts:
        bus.unregister_object(shortcuts["registration"])
    s = sessions.pop(path, None)
    if s:
        if s.get("mutter"):
            stop_mutter_session(s["mutter"])
        bus.unregister_object(s["registration"])


def stop_sharing():
    """The user's "stop sharing" on the desktop, for each started screen-cast."""
    for path in [p for p, s in sessions.items() if s.get("mutter")]:
        close_session(path)
        bus.emit_signal(None, path, "org.freedesktop.impl.portal.Session", "Closed", None)
def on_call(conn, sender, path, iface, method, params, invocation):
    args = params.unpack()
    if iface == GLOBAL_SHORTCUTS:
        on_shortcuts_call(method, args, invocation)
    elif iface == "org.trelvik.Test" and method == "StopSharing":
        stop_sharing()
        invocation.return_value(None)
    elif iface == "org.trelvik.Test":
        activate(args[0])
        invocation.return_value(None)
    elif method == "CreateSession":
        if peek_answer() == "stall-session":
            take_answer()
            stalled.append(invocation)
            return
        session_handle = args[1]
        sessions[session_handle] = {"cursor": CURSOR_HIDDEN, "registration": register_session(session_handle)}
        invocation.return_value(GLib.Variant("(ua{sv})", (RESPONSE_OK, {})))
    elif method == "SelectSources":
        options = args[3]
        s = sessions.get(args[1])
        if s is None:
            invocation.return_value(GLib.Variant("(ua{sv})", (2, {})))
            return
        s["cursor"] = options.get("cursor_mode", CURSOR_HIDDEN)
        s["restoring"] = "restore_data" in options
        invocation.return_value(GLib.Variant("(ua{sv})", (RESPONSE_OK, {})))
    elif method == "Start":
        s = sessions.get(args[1])
        if s is None:
            invocation.return_value(GLib.Variant("(ua{sv})", (2, {})))
            return
        if not s.get("restoring"):
            log_asked()
            answer = take_answer()
            if answer == "stall":
                stalled.append(invocation)
                return
            refusal = {"cancel": RESPONSE_CANCELLED, "fail": RESPONSE_FAILED}.get(answer)
            if refusal is not None:
                invocation.return_value(GLib.Variant("(ua{sv})", (refusal, {})))
                return
            if answer.startswith("wait "):
                GLib.timeout_add(int(answer.split()[1]), grant_later, s, invocation)
                return
        grant(s, invocation)


def grant_later(s, invocation):
    grant(s, invocation)
    return GLib.SOURCE_REMOVE


def grant(s, invocation):
    """Shares the primary monitor, as the user's OK in the dialog does."""
    with open(os.path.join(control, "cursor-mode"), "w") as f:
        f.write(f"{s['cursor']}\n")
    mutter_session, node, params = record_primary_monitor(MUTTER_CURSOR.get(s["cursor"], 0))
    s["mutter"] = mutter_session
    stream = {"source_type": GLib.Variant("u", SOURCE_MONITOR)}
    for key in ("position", "size"):
        if key in params:
            stream[key] = GLib.Variant("(ii)", params[key])
    results = {
        "streams": GLib.Variant("a(ua{sv})", [(node, stream)]),
        "persist_mode": GLib.Variant("u", 1),
        "restore_data": GLib.Variant("(suv)", ("trelvik-test", 1, GLib.Variant("s", "primary"))),
    }
    invocation.return_value(GLib.Variant("(ua{sv})", (RESPONSE_OK, results)))


def bound_list(shortcuts):
    """The shortcuts as the portal reports them back, with their triggers."""
    return GLib.Variant("a(sa{sv})", [
        (sid, {"description": GLib.Variant("s", props.get("description", "")),
               "trigger_description": GLib.Variant("s", props.get("preferred_trigger", ""))})
        for sid, props in shortcuts])


def on_shortcuts_call(method, args, invocation):
    if method == "CreateSession":
        session_handle = args[1]
        shortcut_sessions[session_handle] = {"registration": register_session(session_handle), "shortcuts": None}
        invocation.return_value(GLib.Variant("(ua{sv})", (RESPONSE_OK, {"shortcuts": bound_list([])})))
        return
    s = shortcut_sessions.get(args[1])
    if method == "ListShortcuts":
        listed = bound_list(s["shortcuts"] or []) if s else bound_list([])
        invocation.return_value(GLib.Variant("(ua{sv})", (RESPONSE_OK if s else 2, {"shortcuts": listed})))
        return
    # BindShortcuts: once a session.
    if s is None or s["shortcuts"] is not None:
        append_control_file("binds", "refused")
        invocation.return_value(GLib.Variant("(ua{sv})", (2, {})))
        return
    if take_answer("bind-answer") == "cancel":
        append_control_file("binds", "cancelled")
        invocation.return_value(GLib.Variant("(ua{sv})", (RESPONSE_CANCELLED, {})))
        return
    s["shortcuts"] = args[2]
    write_control_file("shortcuts", "".join(f"{sid} {props.get('preferred_trigger', '')}\n" for sid, props in args[2]))
    append_control_file("binds", "bound")
    invocation.return_value(GLib.Variant("(ua{sv})", (RESPONSE_OK, {"shortcuts": bound_list(args[2])})))


def activate(shortcut_id):
    """A press and release of the shortcut, for each session that bound it."""
    for session_handle, s in shortcut_sessions.items():
        if any(sid == shortcut_id for sid, _ in s["shortcuts"] or []):
            for signal in ("Activated", "Deactivated"):
                bus.emit_signal(None, PORTAL_PATH, GLOBAL_SHORTCUTS, signal,
                                GLib.Variant("(osta{sv})", (session_handle, shortcut_id,
                                                            GLib.get_monotonic_time() // 1000, {})))


def on_get_property(conn, sender, path, iface, name):
    if name == "AvailableSourceTypes":
        return GLib.Variant("u", SOURCE_MONITOR)
    if name == "AvailableCursorModes":
        return GLib.Variant("u", OFFERED_CURSOR_MODES)
    return GLib.Variant("u", 4 if iface.endswith("ScreenCast") else 1)


def register_portal_interface(name):
    bus.register_object(PORTAL_PATH, IFACES.lookup_interface(name), on_call, on_get_property, None)


def main():
    for name in ("org.freedesktop.impl.portal.ScreenCast", GLOBAL_SHORTCUTS, "org.trelvik.Test"):
        register_portal_interface(name)
    # The harness's own reader keeps the monitor rendered.
    _, node, _ = record_primary_monitor(0)
    with open(os.path.join(control, "keepalive.part"), "w") as f:
        f.write(f"{node}\n")
    os.rename(os.path.join(control, "keepalive.part"), os.path.join(control, "keepalive"))
    Gio.bus_own_name_on_connection(bus, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
                                   lambda *a: open(os.path.join(control, "ready"), "w").close(),
                                   lambda *a: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
