#!/usr/bin/python3
"""Asks the ScreenCast portal of the session for the primary monitor as an
application does: CreateSession, SelectSources, Start, OpenPipeWireRemote.
Prints what it got, one fact a line, and ends with status 0 when granted."""
import os
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SC = "org.freedesktop.portal.ScreenCast"
sender = bus.get_unique_name()[1:].replace(".", "_")
counter = [0]


def request(method, args):
    counter[0] += 1
    token = f"probe{counter[0]}"
    handle = f"/org/freedesktop/portal/desktop/request/{sender}/{token}"
    answer = []
    sub = bus.signal_subscribe(PORTAL, "org.freedesktop.portal.Request", "Response", handle, None,
                               Gio.DBusSignalFlags.NONE, lambda *a: answer.append(a[5].unpack()))
    args = list(args)
    args[-1]["handle_token"] = GLib.Variant("s", token)
    sig = "(" + {"CreateSession": "a{sv}", "SelectSources": "oa{sv}", "Start": "osa{sv}"}[method] + ")"
    bus.call_sync(PORTAL, PATH, SC, method, GLib.Variant(sig, tuple(args)), None,
                  Gio.DBusCallFlags.NONE, -1, None)
    deadline = GLib.get_monotonic_time() + 20_000_000
    while not answer and GLib.get_monotonic_time() < deadline:
        GLib.MainContext.default().iteration(True)
    bus.signal_unsubscribe(sub)
    return answer[0] if answer else (99, {})


code, res = request("CreateSession", [{"session_handle_token": GLib.Variant("s", "probe")}])
print("CreateSession", code)
session = res["session_handle"]
code, _ = request("SelectSources", [session, {"types": GLib.Variant("u", 1),
                                              "cursor_mode": GLib.Variant("u", 2),
                                              "persist_mode": GLib.Variant("u", 1)}])
print("SelectSources", code)
code, res = request("Start", [session, "", {}])
print("Start", code)
if code != 0:
    sys.exit(1)
for node, props in res["streams"]:
    print("stream node", node, "size", props.get("size"))
print("restore_token", "yes" if res.get("restore_token") else "no")
reply, fds = bus.call_with_unix_fd_list_sync(PORTAL, PATH, SC, "OpenPipeWireRemote",
                                             GLib.Variant("(oa{sv})", (session, {})),
                                             GLib.VariantType("(h)"), Gio.DBusCallFlags.NONE, -1,
                                             None, None)
print("pipewire fd", "yes" if fds and fds.get_length() == 1 else "no")
