# Sourced by harness.sh: a headless Wayland desktop for one test. A private
# D-Bus session bus; PipeWire and WirePlumber; mutter as a headless Wayland
# compositor with the given virtual monitors and XWayland; a ScreenCast
# and GlobalShortcuts portal backend for tests (test-portal/) behind the real
# xdg-desktop-portal; with global_shortcuts=0 the portal does not offer
# GlobalShortcuts.
# The test command sees WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (XWayland
# refuses clients without its cookie), DBUS_SESSION_BUS_ADDRESS and
# XDG_RUNTIME_DIR of that desktop, PORTAL_CONTROL, the folder through
# which it steers the test backend (see screencast_backend.py), and
# HARNESS_PIPEWIRE_PID and HARNESS_PORTAL_PID, the process ids of PipeWire
# and xdg-desktop-portal, for a test that ends them.
#
# PulseAudio stays the sound server (--sound); PipeWire carries only the
# screen here.
#
# XWayland insists on a world-writable, sticky /tmp/.X11-unix. Where the
# machine's is not, the harness runs in a mount namespace of its own with a
# private one (see harness.sh).

# Exit status that ctest counts as a skipped test.
readonly HARNESS_SKIP=77

x11_unix_ready() {
  local mode
  mode=$(stat -c %a /tmp/.X11-unix 2>/dev/null) || return 1
  [ "$mode" = 1777 ]
}

# Waits up to 10 s for a file to appear, while the given process lives.
wait_for_file() {
  local file=$1 pid=$2
  for _ in $(seq 200); do
    [ -e "$file" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# With arguments, they configure the bus instead of the session bus's own
# configuration at $XDG_RUNTIME_DIR/bus.
start_session_bus() {
  local addrfile="$HARNESS_DIR/bus-address" config=("$@")
  [ ${#config[@]} -gt 0 ] || config=(--session --address="unix:path=$XDG_RUNTIME_DIR/bus")
  dbus-daemon "${config[@]}" --nofork --nopidfile \
    --print-address=6 6>"$addrfile" >"$HARNESS_DIR/dbus.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    if [ -s "$addrfile" ]; then
      export DBUS_SESSION_BUS_ADDRESS
      DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$addrfile")
      return 0
    fi
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "harness: the D-Bus session bus did not start:" >&2
  cat "$HARNESS_DIR/dbus.log" >&2
  exit 1
}

# $1: the virtual monitors, WxH[@SCALE][,WxH[@SCALE]...], the first one
# primary. A scale (2, 1.5) makes the monitor's pictures that many pixels a
# coordinate of its X windows, as GNOME lays out scaled monitors with
# fractional scaling on: X windows see the monitor at its size divided by
# the scale, and the compositor scales them up.
start_mutter() {
  local monitors=() size scales=() scaled=0 settings=()
  IFS=, read -r -a sizes <<<"$1"
  for size in "${sizes[@]}"; do
    monitors+=(--virtual-monitor "${size%@*}")
    case "$size" in
      *@*) scales+=("${size#*@}"); scaled=1 ;;
      *) scales+=(1) ;;
    esac
  done
  if [ "$scaled" = 1 ]; then
    # That layout is mutter's experimental feature, switched on in a
    # settings file of this desktop's own.
    mkdir -p "$HARNESS_DIR/config/glib-2.0/settings"
    printf "[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n" \
      >"$HARNESS_DIR/config/glib-2.0/settings/keyfile"
    settings=(env GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$HARNESS_DIR/config")
  fi
  local envfile="$HARNESS_DIR/wayland.env"
  # mutter starts its command once XWayland is up, with the desktop's
  # variables set; the command writes them down and stays until the harness
  # ends, since mutter ends with it.
  "${settings[@]}" mutter --headless --wayland-display="trelvik-$$" "${monitors[@]}" -- \
    sh -c 'env | grep -E "^(DISPLAY|WAYLAND_DISPLAY|XAUTHORITY)=" >"$1.part" &&
           mv "$1.part" "$1" && exec tail --pid="$2" -f /dev/null' sh "$envfile" "$$" \
    >"$HARNESS_DIR/mutter.log" 2>&1 &
  pids+=($!)
  if ! wait_for_file "$envfile" "${pids[-1]}"; then
    echo "harness: mutter did not start:" >&2
    cat "$HARNESS_DIR/mutter.log" >&2
    exit 1
  fi
  set -a
  # shellcheck disable=SC1090
  . "$envfile"
  set +a
  [ "$scaled" = 1 ] && scale_monitors "$(IFS=,; echo "${scales[*]}")"
  return 0
}

# $1: SCALE[,SCALE...] in the monitors' order. Waits until XWayland shows
# the monitors at their new sizes.
scale_monitors() {
  local before
  before=$(xrandr --listmonitors 2>/dev/null)
  if ! /usr/bin/python3 "$here/monitor-scales.py" "$1" >"$HARNESS_DIR/scales.log" 2>&1; then
    echo "harness: mutter refused the monitor scales $1:" >&2
    cat "$HARNESS_DIR/scales.log" >&2
    exit 1
  fi
  for _ in $(seq 200); do
    [ "$(xrandr --listmonitors 2>/dev/null)" != "$before" ] && return 0
    sleep 0.05
  done
}

start_pipewire() {
  pipewire >"$HARNESS_DIR/pipewire.log" 2>&1 &
  pids+=($!)
  export HARNESS_PIPEWIRE_PID=$!
  if ! wait_for_file "$XDG_RUNTIME_DIR/pipewire-0" "${pids[-1]}"; then
    echo "harness: PipeWire did not start:" >&2
    cat "$HARNESS_DIR/pipewire.log" >&2
    exit 1
  fi
  wireplumber >"$HARNESS_DIR/wireplumber.log" 2>&1 &
  pids+=($!)
}

# Headless mutter 43 never flushes its software rendering of a virtual
# monitor until something reads the monitor back: client pictures pile up in
# its memory and a recording gets almost none of them. The harness reads the
# monitor itself, through a stream of the test backend.
start_monitor_reader() {
  local reader="${TRELVIK_BIN_DIR:-}/monitor_reader"
  if [ ! -x "$reader" ]; then
    echo "harness: warning: no $reader; the monitor is not kept rendered" >&2
    return 0
  fi
  "$reader" "$1" >"$HARNESS_DIR/reader.log" 2>&1 &
  pids+=($!)
}

start_portal() {
  export PORTAL_CONTROL="$HARNESS_DIR/portal"
  mkdir -p "$PORTAL_CONTROL"
  /usr/bin/python3 "$here/test-portal/screencast_backend.py" "$PORTAL_CONTROL" \
    >"$HARNESS_DIR/backend.log" 2>&1 &
  pids+=($!)
  if ! wait_for_file "$PORTAL_CONTROL/ready" "${pids[-1]}"; then
    echo "harness: the test ScreenCast backend did not start:" >&2
    cat "$HARNESS_DIR/backend.log" >&2
    exit 1
  fi
  start_monitor_reader "$(cat "$PORTAL_CONTROL/keepalive")"
  # xdg-desktop-portal 1.16 takes backends only from this folder or its own,
  # and picks them by the desktop's name and the interfaces they list.
  local portals="$here/test-portal"
  if [ "${global_shortcuts:-1}" = 0 ]; then
    portals="$HARNESS_DIR/portals"
    mkdir -p "$portals"
    sed 's/org\.freedesktop\.impl\.portal\.GlobalShortcuts;//' "$here/test-portal/trelvik-test.portal" \
      >"$portals/trelvik-test.portal"
  fi
  XDG_DESKTOP_PORTAL_DIR="$portals" XDG_CURRENT_DESKTOP=GNOME \
    /usr/libexec/xdg-desktop-portal -r >"$HARNESS_DIR/portal.log" 2>&1 &
  pids+=($!)
  export HARNESS_PORTAL_PID=$!
  for _ in $(seq 200); do
    dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.portal.Desktop 2>/dev/null |
      grep -q "boolean true" && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "harness: xdg-desktop-portal did not start:" >&2
  cat "$HARNESS_DIR/portal.log" >&2
  exit 1
}

start_wayland() {
  local tool
  for tool in mutter Xwayland pipewire wireplumber /usr/libexec/xdg-desktop-portal; do
    command -v "$tool" >/dev/null || {
      echo "harness: skipped: $tool is not installed" >&2
      exit $HARNESS_SKIP
    }
  done
  export XDG_RUNTIME_DIR="$HARNESS_DIR/run"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  unset DISPLAY
  start_session_bus
  start_pipewire
  start_mutter "$1"
  start_portal
}
