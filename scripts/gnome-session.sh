# Sourced by harness.sh after wayland-session.sh: a real GNOME desktop for
# one test. gnome-shell as a headless Wayland compositor with one virtual
# monitor and XWayland; a private system bus and session bus; PipeWire and
# WirePlumber; the real xdg-desktop-portal with GNOME's own backend
# (xdg-desktop-portal-gnome), whose dialogs the user answers.
# gnome-user.py plays the user at this desktop: screenshots, clicks and keys
# through mutter's own remote desktop, answers to the portal's dialogs.
# The test command sees WAYLAND_DISPLAY, DISPLAY and XAUTHORITY,
# DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS and XDG_RUNTIME_DIR of
# that desktop. Settings live in a keyfile of the desktop's own
# (GSETTINGS_BACKEND=keyfile under XDG_CONFIG_HOME) and HOME is a scratch
# folder, so that nothing a test grants stays for the next one.
#
# The harness runs this in a mount namespace of its own: /tmp/.X11-unix is
# a private tmpfs there, and so is /run/systemd, since gnome-shell takes a
# /run/systemd/seats left by a package's set-up for a running logind and
# goes looking for a session that is not there.
#
# Where gnome-shell is missing or older than 48 (Debian 12 has 43), the test
# is skipped.

gnome_shell_usable() {
  command -v gnome-shell >/dev/null || return 1
  local version
  version=$(gnome-shell --version 2>/dev/null | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
  [ -n "$version" ] && [ "$version" -ge 48 ]
}

# A bus of the system's kind that lets everything through; gnome-shell and
# the portal ask it for logind, accounts and the like, and go on without
# them.
start_system_bus() {
  local conf="$HARNESS_DIR/system-bus.conf" socket="$HARNESS_DIR/system_bus_socket"
  cat >"$conf" <<CONF
<busconfig><type>system</type><listen>unix:path=$socket</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow receive_sender="*"/>
<allow own="*"/><allow user="*"/></policy></busconfig>
CONF
  dbus-daemon --config-file="$conf" --nofork --nopidfile >"$HARNESS_DIR/system-bus.log" 2>&1 &
  pids+=($!)
  if ! wait_for_file "$socket" "${pids[-1]}"; then
    echo "harness: the system bus did not start:" >&2
    cat "$HARNESS_DIR/system-bus.log" >&2
    exit 1
  fi
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$socket"
}

# The settings every process of this desktop reads: no welcome tour, and no
# animations, which only slow a software-rendered monitor down.
write_gnome_settings() {
  export XDG_CONFIG_HOME="$HARNESS_DIR/config" HOME="$HARNESS_DIR/home" GSETTINGS_BACKEND=keyfile
  # The user's applications folder is there from the start: the portal
  # watches it for desktop entries that a test installs later, as it does
  # on a desktop where it exists.
  mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" "$HOME/.local/share/applications"
  cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<'SETTINGS'
[org/gnome/shell]
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false
SETTINGS
}

# The desktop's session bus. It starts on demand what the shell and the
# portal ask for (the permission store, dconf, gvfs), but not the portal and
# its backends: left to the bus, the first portal call of the shell starts
# them before the shell takes Wayland clients, and a second copy of
# xdg-desktop-portal-gnome takes mutter's service channel from the first.
# The harness starts them itself, once, in their order.
start_gnome_session_bus() {
  local services="$HARNESS_DIR/dbus-services" file
  mkdir -p "$services"
  for file in /usr/share/dbus-1/services/*.service; do
    case "$(basename "$file")" in
      org.freedesktop.portal.Desktop.service | org.freedesktop.impl.portal.desktop.*.service) ;;
      *) ln -s "$file" "$services/" ;;
    esac
  done
  local conf="$HARNESS_DIR/session-bus.conf"
  cat >"$conf" <<CONF
<busconfig><type>session</type><listen>unix:path=$XDG_RUNTIME_DIR/bus</listen>
<servicedir>$services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
CONF
  start_session_bus --config-file="$conf"
}

# Whether a name has an owner on the session bus.
session_name_owned() {
  dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q "boolean true"
}

# Waits up to 60 s for a name on the session bus while the given process
# lives.
wait_for_name() {
  local name=$1 pid=$2
  for _ in $(seq 1200); do
    session_name_owned "$name" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# $1: the virtual monitor, WxH. gnome-shell starts XWayland itself; its
# display and cookie are read from the XWayland command line.
start_gnome_shell() {
  gnome-shell --headless --wayland --wayland-display="trelvik-$$" --virtual-monitor "$1" \
    >"$HARNESS_DIR/gnome-shell.log" 2>&1 &
  pids+=($!)
  local shell=${pids[-1]}
  if ! wait_for_name org.gnome.Shell "$shell" || ! wait_for_name org.gnome.Mutter.RemoteDesktop "$shell"; then
    echo "harness: gnome-shell did not start:" >&2
    cat "$HARNESS_DIR/gnome-shell.log" >&2
    exit 1
  fi
  local xwayland= args=()
  for _ in $(seq 600); do
    xwayland=$(pgrep -P "$shell" -x Xwayland | head -n1)
    [ -n "$xwayland" ] && [ -n "$(ls /tmp/.X11-unix 2>/dev/null)" ] && break
    sleep 0.05
  done
  if [ -z "$xwayland" ]; then
    echo "harness: gnome-shell started no XWayland:" >&2
    cat "$HARNESS_DIR/gnome-shell.log" >&2
    exit 1
  fi
  mapfile -d '' -t args <"/proc/$xwayland/cmdline"
  export WAYLAND_DISPLAY="trelvik-$$" DISPLAY="${args[1]}" XAUTHORITY=
  local i
  for i in "${!args[@]}"; do
    [ "${args[$i]}" = -auth ] && XAUTHORITY=${args[$((i + 1))]}
  done
  # XWayland answers once the shell has set up its X11 side.
  join_desktop gnome-shell
}

# What the bus starts on demand (the portal's helpers) joins the desktop of
# WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (passed on only when set: kwin's
# XWayland takes no cookie); then waits for XWayland of the compositor $1
# to answer.
join_desktop() {
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call /org/freedesktop/DBus \
    org.freedesktop.DBus.UpdateActivationEnvironment \
    "dict:string:string:WAYLAND_DISPLAY,$WAYLAND_DISPLAY,DISPLAY,$DISPLAY${XAUTHORITY:+,XAUTHORITY,$XAUTHORITY}"
  for _ in $(seq 600); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "harness: XWayland of $1 did not answer on $DISPLAY" >&2
  exit 1
}

# xdg-desktop-portal-gnome draws its dialogs as a Wayland client of the
# shell (as an X client it offers no ScreenCast), so it starts after the
# shell.
start_gnome_portal() {
  /usr/libexec/xdg-desktop-portal-gnome \
    >"$HARNESS_DIR/portal-gnome.log" 2>&1 &
  pids+=($!)
  if ! wait_for_name org.freedesktop.impl.portal.desktop.gnome "${pids[-1]}"; then
    echo "harness: xdg-desktop-portal-gnome did not start:" >&2
    cat "$HARNESS_DIR/portal-gnome.log" >&2
    echo "harness: gnome-shell's log:" >&2
    tail -n 30 "$HARNESS_DIR/gnome-shell.log" >&2
    exit 1
  fi
  start_desktop_portal
}

# xdg-desktop-portal itself, once the desktop's backend runs (GNOME's here,
# KDE's in kde-session.sh).
start_desktop_portal() {
  /usr/libexec/xdg-desktop-portal -r >"$HARNESS_DIR/portal.log" 2>&1 &
  pids+=($!)
  if ! wait_for_name org.freedesktop.portal.Desktop "${pids[-1]}"; then
    echo "harness: xdg-desktop-portal did not start:" >&2
    cat "$HARNESS_DIR/portal.log" >&2
    exit 1
  fi
}

# Skips the test where one of the given programs is missing.
require_programs() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "harness: skipped: $tool is not installed" >&2
      exit $HARNESS_SKIP
    }
  done
}

# The seconds from $1 (date +%s.%N) to now, into the file $2, which bench/
# reads.
write_start_seconds() {
  awk -v from="$1" -v to="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", to - from }' >"$2"
}

start_gnome() {
  gnome_shell_usable || {
    echo "harness: skipped: no gnome-shell 48 or later" >&2
    exit $HARNESS_SKIP
  }
  require_programs Xwayland pipewire wireplumber dbus-daemon xdpyinfo /usr/libexec/xdg-desktop-portal \
                   /usr/libexec/xdg-desktop-portal-gnome
  local started
  started=$(date +%s.%N)
  export XDG_RUNTIME_DIR="$HARNESS_DIR/run"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
  # xdg-desktop-portal-gnome offers its dialogs only in a Wayland session;
  # xdg-desktop-portal picks GNOME's backend by the desktop's name.
  export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
  write_gnome_settings
  start_system_bus
  start_gnome_session_bus
  start_pipewire
  start_gnome_shell "$1"
  start_gnome_portal
  # The shell opens its overview at log-in; the user closes it.
  /usr/bin/python3 "$here/gnome-user.py" key Escape
  # Up to here: the desktop's start time, which bench/ reads.
  write_start_seconds "$started" "$HARNESS_DIR/gnome-start-seconds"
}
