#!/usr/bin/python3
"""A stand-in for xdg-desktop-portal 1.20 on a private test bus.

It owns org.freedesktop.portal.Desktop and offers what the portal clients of
Trelvik call, without a desktop behind it:

  org.freedesktop.host.portal.Registry  Register, as xdg-desktop-portal 1.20
      takes it: at most once a connection, and only before any other portal
      call on it (else an error)
  org.freedesktop.portal.ScreenCast  CreateSession, SelectSources, Start
      (a stream of PipeWire node 7, 64x48, and an empty restore token, as
      some portals hand back), OpenPipeWireRemote (a descriptor of
      /dev/null); AvailableCursorModes
  org.freedesktop.portal.GlobalShortcuts  CreateSession; BindShortcuts
      answers as GNOME 48 does once the user accepted: response 2 with the
      shortcuts in its results; a second bind on a session is refused
      (response 2 without them)
  org.trelvik.Test.Activate(s shortcut_id)  sends Activated for every
      session that bound the shortcut

Every call is written to the file given as the first argument, one line
"<sender> <interface>.<method> <detail>", property reads as "<interface>.Get
<property>"; the detail of Register is the app id, that of SelectSources
whether a restore token came with it ("restore_token=<token>" or
"restore_token-"). The second argument, "ready", names a file written once
the name is owned.
"""
import os
import sys

from gi.repository import Gio, GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
REGISTRY = "org.freedesktop.host.portal.Registry"
SCREEN_CAST = "org.freedesktop.portal.ScreenCast"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"

NODE = Gio.DBusNodeInfo.new_for_xml(f"""
<node>
  <interface name="{REGISTRY}">
    <method name="Register">
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="{SCREEN_CAST}">
    <method name="CreateSession">
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SelectSources">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="OpenPipeWireRemote">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="h" name="fd" direction="out"/>
    </method>
    <property name="AvailableCursorModes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="{SHORTCUTS}">
    <method name="CreateSession">
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{{sv}})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{{sv}}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.trelvik.Test">
    <method name="Activate">
      <arg type="s" name="shortcut_id" direction="in"/>
    </method>
  </interface>
</node>""")
SESSION = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>""").interfaces[0]

log_path, ready_path = sys.argv[1], sys.argv[2]
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
loop = GLib.MainLoop()
registered = set()  # senders whose Register was taken
called = set()      # senders that made a portal call other than Register
sessions = {}       # session handle -> {"registration": id, "bound": [shortcut ids] or None}


def log(sender, what):
    with open(log_path, "a") as f:
        f.write(f"{sender} {what}\n")


def handle_path(sender, kind, token):
    return f"{PATH}/{kind}/{sender[1:].replace('.', '_')}/{token}"


def answer_later(sender, request, response, results):
    """The Request's Response, once the method has returned its handle."""
    def send():
        bus.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (response, results)))
        return GLib.SOURCE_REMOVE
    GLib.idle_add(send)


def on_session_call(conn, sender, path, iface, method, params, invocation):
    log(sender, f"{iface}.{method} {path}")
    s = sessions.pop(path, None)
    if s:
        bus.unregister_object(s["registration"])
    invocation.return_value(None)


def create_session(sender, options):
    path = handle_path(sender, "session", options["session_handle_token"])
    registration = bus.register_object(path, SESSION, on_session_call, None, None)
    sessions[path] = {"registration": registration, "bound": None}
    return path


def bound_list(shortcuts):
    return GLib.Variant("a(sa{sv})", [
        (sid, {"description": GLib.Variant("s", props.get("description", "")),
               "trigger_description": GLib.Variant("s", props.get("preferred_trigger", ""))})
        for sid, props in shortcuts])


def register(sender, app_id, invocation):
    if sender in registered or sender in called:
        invocation.return_dbus_error("org.freedesktop.portal.Error.Failed",
                                     "Connection already associated with an application ID")
        return
    registered.add(sender)
    invocation.return_value(None)


def on_call(conn, sender, path, iface, method, params, invocation):
    args = params.unpack()
    if iface == "org.trelvik.Test":
        activate(args[0])
        invocation.return_value(None)
        return
    detail = ""
    if iface == REGISTRY:
        detail = args[0]
    elif method == "SelectSources":
        token = args[1].get("restore_token")
        detail = "restore_token-" if token is None else f"restore_token={token}"
    log(sender, f"{iface}.{method} {detail}".rstrip())
    if iface == REGISTRY:
        register(sender, args[0], invocation)
        return
    called.add(sender)
    if method == "OpenPipeWireRemote":
        fds = Gio.UnixFDList.new_from_array([os.open("/dev/null", os.O_RDWR)])
        invocation.return_value_with_unix_fd_list(GLib.Variant("(h)", (0,)), fds)
        return
    options = args[-1]
    request = handle_path(sender, "request", options["handle_token"])
    invocation.return_value(GLib.Variant("(o)", (request,)))
    if method == "CreateSession":
        results = {"session_handle": GLib.Variant("s", create_session(sender, options))}
        answer_later(sender, request, 0, results)
    elif method == "SelectSources":
        answer_later(sender, request, 0, {})
    elif method == "Start":
        stream = {"position": GLib.Variant("(ii)", (0, 0)), "size": GLib.Variant("(ii)", (64, 48))}
        answer_later(sender, request, 0, {"streams": GLib.Variant("a(ua{sv})", [(7, stream)]),
                                          "restore_token": GLib.Variant("s", "")})
    elif method == "BindShortcuts":
        s = sessions.get(args[0])
        if s is None or s["bound"] is not None:
            answer_later(sender, request, 2, {})
            return
        s["bound"] = [sid for sid, _ in args[1]]
        answer_later(sender, request, 2, {"shortcuts": bound_list(args[1])})


def activate(shortcut_id):
    for path, s in sessions.items():
        if shortcut_id in (s["bound"] or []):
            bus.emit_signal(None, PATH, SHORTCUTS, "Activated",
                            GLib.Variant("(osta{sv})", (path, shortcut_id, 0, {})))


def on_get_property(conn, sender, path, iface, name):
    log(sender, f"{iface}.Get {name}")
    called.add(sender)
    if name == "AvailableCursorModes":
        return GLib.Variant("u", 1 | 2 | 4)
    return GLib.Variant("u", 1)


def main():
    for iface in NODE.interfaces:
        bus.register_object(PATH, iface, on_call, on_get_property, None)
    Gio.bus_own_name_on_connection(bus, PORTAL, Gio.BusNameOwnerFlags.NONE,
                                   lambda *a: open(ready_path, "w").close(),
                                   lambda *a: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
