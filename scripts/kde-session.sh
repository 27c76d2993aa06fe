# Sourced by harness.sh after gnome-session.sh, whose helpers it uses: a
# real KDE Plasma desktop for one test. kwin_wayland on a virtual
# framebuffer with one output and XWayland; a private system bus and
# session bus; PipeWire and WirePlumber; the real xdg-desktop-portal with
# KDE's own backend (xdg-desktop-portal-kde), whose dialogs the user
# answers.
# kde-user.py plays the user at this desktop: keys through kwin's fake
# input, windows read from kwin's own list. With no GPU kwin composites with
# QPainter and offers neither screenshots nor screencasts.
# The test command sees WAYLAND_DISPLAY, DISPLAY and XAUTHORITY,
# DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS and XDG_RUNTIME_DIR of
# that desktop. HOME and XDG_CONFIG_HOME are scratch folders, so that nothing
# a test grants (a shortcut, a restore token) stays for the next one.
#
# Where kwin_wayland or KDE's portal backend is missing (Debian 12 has
# kwin 5), the test is skipped.

kwin_usable() {
  command -v kwin_wayland >/dev/null || return 1
  local version
  version=$(kwin_wayland --version 2>/dev/null | sed -n 's/^kwin \([0-9]*\).*/\1/p')
  [ -n "$version" ] && [ "$version" -ge 6 ]
}

kde_portal_backend() {
  local file
  for file in /usr/lib/*/libexec/xdg-desktop-portal-kde /usr/libexec/xdg-desktop-portal-kde; do
    [ -x "$file" ] && { echo "$file"; return 0; }
  done
  return 1
}

# $1: the output, WxH. kwin starts XWayland itself and then the program
# given to it, which writes down the display kwin gave it.
start_kwin() {
  local width=${1%x*} height=${1#*x}
  local ready="$HARNESS_DIR/kwin-ready"
  cat >"$HARNESS_DIR/kwin-started.sh" <<SCRIPT
#!/bin/sh
printf '%s\n%s\n' "\$DISPLAY" "\${XAUTHORITY:-}" >"$ready.part" && mv "$ready.part" "$ready"
SCRIPT
  chmod +x "$HARNESS_DIR/kwin-started.sh"
  kwin_wayland --virtual --xwayland --no-lockscreen --width "$width" --height "$height" \
    --socket "trelvik-$$" "$HARNESS_DIR/kwin-started.sh" >"$HARNESS_DIR/kwin.log" 2>&1 &
  pids+=($!)
  local kwin=${pids[-1]}
  for _ in $(seq 1200); do
    [ -s "$ready" ] && break
    kill -0 "$kwin" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$ready" ]; then
    echo "harness: kwin_wayland did not start with XWayland:" >&2
    cat "$HARNESS_DIR/kwin.log" >&2
    exit 1
  fi
  export WAYLAND_DISPLAY="trelvik-$$" DISPLAY XAUTHORITY
  DISPLAY=$(sed -n 1p "$ready")
  XAUTHORITY=$(sed -n 2p "$ready")
  join_desktop kwin
}

start_kde_portal() {
  local backend
  backend=$(kde_portal_backend)
  QT_QPA_PLATFORM=wayland "$backend" >"$HARNESS_DIR/portal-kde.log" 2>&1 &
  pids+=($!)
  if ! wait_for_name org.freedesktop.impl.portal.desktop.kde "${pids[-1]}"; then
    echo "harness: xdg-desktop-portal-kde did not start:" >&2
    cat "$HARNESS_DIR/portal-kde.log" >&2
    exit 1
  fi
  start_desktop_portal
}

start_kde() {
  kwin_usable || {
    echo "harness: skipped: no kwin_wayland 6 or later" >&2
    exit $HARNESS_SKIP
  }
  kde_portal_backend >/dev/null || {
    echo "harness: skipped: xdg-desktop-portal-kde is not installed" >&2
    exit $HARNESS_SKIP
  }
  require_programs Xwayland pipewire wireplumber dbus-daemon xdpyinfo /usr/libexec/xdg-desktop-portal
  local started
  started=$(date +%s.%N)
  export XDG_RUNTIME_DIR="$HARNESS_DIR/run"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
  export XDG_CONFIG_HOME="$HARNESS_DIR/config" HOME="$HARNESS_DIR/home"
  mkdir -p "$XDG_CONFIG_HOME" "$HOME/.local/share/applications"
  # xdg-desktop-portal picks KDE's backend by the desktop's name. (Not
  # KDE_FULL_SESSION: with it kwin 6.3 on a virtual output ends in a
  # segmentation fault at start.)
  export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=6
  # kwin's permission checks off, so that the tests' helper, which no
  # desktop entry names, may use kwin's fake input.
  export KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
  start_system_bus
  # The portal and its backends are started by the harness, once, in
  # order, as on GNOME's desktop.
  start_gnome_session_bus
  start_pipewire
  start_kwin "$1"
  start_kde_portal
  write_start_seconds "$started" "$HARNESS_DIR/kde-start-seconds"
}
