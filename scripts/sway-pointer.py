#!/usr/bin/python3
"""Gives a headless sway a pointer: a virtual pointer device
(zwlr_virtual_pointer_v1) on its default seat, held as long as this runs.
A seat without input devices has no pointer at all, so no client would get
pointer events; with this one, `swaymsg seat seat0 cursor ...` moves and
clicks. Speaks the Wayland wire protocol itself (no bindings needed).
Prints "ready" once the device exists; ends when the compositor goes.

  sway-pointer.py   (WAYLAND_DISPLAY, and XDG_RUNTIME_DIR for a relative one)"""
import os
import socket
import struct
import sys

DISPLAY_ID = 1


class Connection:
    def __init__(self):
        name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.last_id = DISPLAY_ID
        self.pending = b""

    def new_id(self):
        self.last_id += 1
        return self.last_id

    def send(self, target, opcode, payload=b""):
        self.sock.sendall(struct.pack("<IHH", target, opcode, 8 + len(payload)) + payload)

    def event(self):
        while len(self.pending) < 8 or len(self.pending) < struct.unpack("<IHH", self.pending[:8])[2]:
            data = self.sock.recv(65536)
            if not data:
                return None
            self.pending += data
        target, opcode, size = struct.unpack("<IHH", self.pending[:8])
        payload, self.pending = self.pending[8:size], self.pending[size:]
        return target, opcode, payload

    def roundtrip(self, handle=lambda *_: None):
        done = self.new_id()
        self.send(DISPLAY_ID, 0, struct.pack("<I", done))  # wl_display.sync
        while True:
            message = self.event()
            if message is None:
                sys.exit("sway-pointer: the compositor closed the connection")
            target, opcode, payload = message
            if target == done:
                return
            if target == DISPLAY_ID and opcode == 0:
                sys.exit("sway-pointer: protocol error")
            handle(target, opcode, payload)


def string_arg(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def main():
    wl = Connection()
    registry = wl.new_id()
    wl.send(DISPLAY_ID, 1, struct.pack("<I", registry))  # wl_display.get_registry
    globals_ = {}

    def on_global(target, opcode, payload):
        if target == registry and opcode == 0:
            name, length = struct.unpack("<II", payload[:8])
            globals_[payload[8:8 + length - 1].decode()] = name

    wl.roundtrip(on_global)
    interface = "zwlr_virtual_pointer_manager_v1"
    if interface not in globals_:
        sys.exit("sway-pointer: the compositor offers no virtual pointers")
    manager = wl.new_id()
    wl.send(registry, 0, struct.pack("<I", globals_[interface]) + string_arg(interface) +
            struct.pack("<II", 1, manager))  # wl_registry.bind
    pointer = wl.new_id()
    wl.send(manager, 0, struct.pack("<II", 0, pointer))  # create_virtual_pointer, default seat
    wl.roundtrip()
    print("ready", flush=True)
    while wl.event() is not None:
        pass


main()
