"""Keys as a keyboard sends them, for the users of the test desktops
(gnome-user.py, kde-user.py): by their evdev codes
(linux/input-event-codes.h), which mutter's remote desktop and kwin's fake
input pass on as a keyboard would (mutter's keysym path did not reach
XWayland's windows)."""
import time

KEYCODES = {"ctrl": 29, "shift": 42, "alt": 56, "Escape": 1, "Return": 28, "Tab": 15, "space": 57,
            **{f"F{n}": 59 + n - 1 for n in range(1, 11)}, "F11": 87, "F12": 88}


def press(combination, send):
    """Presses the keys of a combination ("ctrl+F9") in order and releases
    them in reverse; send(code, pressed) hands one key to the desktop."""
    codes = [KEYCODES[name] for name in combination.split("+")]
    for code in codes:
        send(code, True)
        time.sleep(0.03)
    for code in reversed(codes):
        send(code, False)
        time.sleep(0.03)
