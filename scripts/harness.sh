#!/usr/bin/env bash
# Test harness: runs one command against a virtual display and, on request,
# a private PulseAudio server whose default source carries a steady tone
# (--tone 0: silence; what is played to the default sink is heard there too),
# or with --pipe-source is a pipe that the command feeds: a sound card whose
# clock is the writer's.
# Everything it starts is stopped again by process id, whatever the command's
# outcome. Nothing of the machine's own display or sound devices is touched.
#
#   scripts/harness.sh [--display] [--depth N] [--size WxH] [--sound]
#                      [--tone HZ] [--pipe-source]
#                      [--wayland WxH[@SCALE][,WxH[@SCALE]...]] [--sway WxH]
#                      [--no-global-shortcuts] [--gnome WxH] [--kde WxH] [--bus] -- command [args...]
#
# --tone sets the default source's tone (440 Hz unless given; implies --sound).
# --pipe-source makes the default source read 16-bit stereo at 44100 Hz from
# the fifo named by HARNESS_PIPE_SOURCE (implies --sound).
# --wayland starts a headless Wayland desktop with these virtual monitors
# instead of Xvfb (see wayland-session.sh); without mutter the command is
# skipped with exit status 77.
# --sway starts a headless sway with XWayland and one output of that size
# instead (see sway-session.sh); where sway cannot start, the command is
# skipped with exit status 77.
# --gnome starts a real GNOME desktop (gnome-shell 48 or later, headless,
# with GNOME's own portal backend; see gnome-session.sh) with one virtual
# monitor of that size; where it cannot start (no gnome-shell 48, as on
# Debian 12) the command is skipped with exit status 77.
# --kde starts a real KDE Plasma desktop (kwin_wayland 6, headless, with
# KDE's own portal backend; see kde-session.sh) with one output of that size;
# where it cannot start (no kwin 6, as on Debian 12) the command is skipped
# with exit status 77.
# --no-global-shortcuts leaves the GlobalShortcuts portal out of that desktop,
# as on desktops that do not offer it.
# --bus gives the command a private D-Bus session bus (DBUS_SESSION_BUS_ADDRESS);
# the desktop of --wayland has one of its own.
#
# The command sees DISPLAY (with --display, --wayland, --sway, --gnome or --kde) and PULSE_SERVER
# (with --sound);
# ALSA's "default" PCM reaches that server through the pulse plugin.
# HARNESS_SOUND_PID is the sound server's process id, for a test that ends it.
# HARNESS_DIR names a scratch folder that is removed afterwards.
set -u
original_args=("$@")

want_display=0 depth=24 size=1280x720 want_sound=0 tone=440 pipe_source=0 wayland='' sway='' gnome='' kde=''
global_shortcuts=1 want_bus=0
while [ $# -gt 0 ]; do
  case "$1" in
    --display) want_display=1 ;;
    --depth) want_display=1; depth=$2; shift ;;
    --size) want_display=1; size=$2; shift ;;
    --sound) want_sound=1 ;;
    --tone) want_sound=1; tone=$2; shift ;;
    --wayland) wayland=$2; shift ;;
    --sway) sway=$2; shift ;;
    --gnome) gnome=$2; shift ;;
    --kde) kde=$2; shift ;;
    --pipe-source) want_sound=1; pipe_source=1 ;;
    --no-global-shortcuts) global_shortcuts=0 ;;
    --bus) want_bus=1 ;;
    --) shift; break ;;
    *) echo "harness: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ $# -gt 0 ] || { echo "harness: no command given" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wayland-session.sh
. "$here/wayland-session.sh"
# shellcheck source=sway-session.sh
. "$here/sway-session.sh"
# shellcheck source=gnome-session.sh
. "$here/gnome-session.sh"
# shellcheck source=kde-session.sh
. "$here/kde-session.sh"
# The GNOME and KDE desktops run in a mount namespace of their own, with a
# private /tmp/.X11-unix and /run/systemd (see gnome-session.sh), where the
# system lets us; in a root made for the tests (a chroot, where no namespace
# can make its mounts private) they run in the root's own.
if [ -n "$gnome$kde" ] && [ -z "${HARNESS_PRIVATE_X11_UNIX:-}" ]; then
  [ -z "$gnome" ] || gnome_shell_usable || { echo "harness: skipped: no gnome-shell 48 or later" >&2; exit $HARNESS_SKIP; }
  [ -z "$kde" ] || kwin_usable || { echo "harness: skipped: no kwin_wayland 6 or later" >&2; exit $HARNESS_SKIP; }
  if unshare -m true 2>/dev/null; then
    HARNESS_PRIVATE_X11_UNIX=1 exec unshare -m sh -c \
      'mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 trelvik-x11 /tmp/.X11-unix &&
       { [ ! -d /run/systemd ] || mount -t tmpfs trelvik-systemd /run/systemd; } && exec "$@"' \
      sh "$0" "${original_args[@]}"
  fi
fi
# XWayland needs a world-writable /tmp/.X11-unix: where the machine's is not,
# run again in a mount namespace with a private one, if the system lets us.
# A machine where no X server ran yet may have no such folder at all.
xwayland=$wayland$sway
[ -n "$xwayland$gnome$kde" ] && [ ! -e /tmp/.X11-unix ] && mkdir -m 1777 /tmp/.X11-unix 2>/dev/null
if [ -n "$xwayland" ] && ! x11_unix_ready && [ -z "${HARNESS_PRIVATE_X11_UNIX:-}" ]; then
  if unshare -m true 2>/dev/null; then
    HARNESS_PRIVATE_X11_UNIX=1 exec unshare -m sh -c \
      'mount -t tmpfs -o mode=1777 trelvik-x11 /tmp/.X11-unix && exec "$@"' sh "$0" "${original_args[@]}"
  fi
  echo "harness: skipped: /tmp/.X11-unix is not world-writable and no mount namespace is allowed" >&2
  exit $HARNESS_SKIP
fi

HARNESS_DIR=$(mktemp -d /tmp/trelvik-harness.XXXXXX)
export HARNESS_DIR
pids=()

stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$HARNESS_DIR"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

start_display() {
  # Xvfb picks a free display number itself and writes it to the fd once it
  # accepts connections.
  local numfile="$HARNESS_DIR/display"
  Xvfb -displayfd 5 -screen 0 "${size}x${depth}" -nolisten tcp -noreset \
       5>"$numfile" >"$HARNESS_DIR/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    if [ -s "$numfile" ]; then
      export DISPLAY=":$(head -n1 "$numfile")"
      return 0
    fi
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "harness: Xvfb did not start:" >&2
  cat "$HARNESS_DIR/xvfb.log" >&2
  exit 1
}

start_sound() {
  local rt="$HARNESS_DIR/pulse"
  mkdir -p "$rt/state"
  local sine=
  [ "$tone" != 0 ] && sine="load-module module-sine sink=harness_sink frequency=$tone"
  local source=harness_sink.monitor pipe=
  if [ "$pipe_source" = 1 ]; then
    export HARNESS_PIPE_SOURCE="$rt/input.fifo"
    source=harness_pipe
    pipe="load-module module-pipe-source source_name=harness_pipe file=$HARNESS_PIPE_SOURCE format=s16le rate=44100 channels=2"
  fi
  # The default source is the monitor of a null sink. Left alone, a null sink
  # renders up to two seconds ahead of its clock, so that a recorder that
  # connects later hears nothing for up to two seconds. A listener that asks
  # for a short latency (a loopback into a second null sink), and a restart
  # of the sink's clock once it listens, make the monitor deliver the sound
  # as it is played, the way a live input does.
  cat >"$rt/default.pa" <<PA
load-module module-native-protocol-unix socket=$rt/native auth-anonymous=1
load-module module-null-sink sink_name=harness_sink rate=44100 channels=2
load-module module-null-sink sink_name=harness_drain rate=44100 channels=2
load-module module-loopback source=harness_sink.monitor sink=harness_drain latency_msec=30
$sine
$pipe
suspend-sink harness_sink 1
suspend-sink harness_sink 0
set-default-sink harness_sink
set-default-source $source
PA
  XDG_RUNTIME_DIR="$rt" PULSE_STATE_PATH="$rt/state" HOME="$rt" \
    pulseaudio -n -F "$rt/default.pa" --daemonize=no --exit-idle-time=-1 \
      --disallow-exit=yes --use-pid-file=no --system=no \
      >"$rt/pulse.log" 2>&1 &
  pids+=($!)
  export HARNESS_SOUND_PID=$!
  export PULSE_SERVER="unix:$rt/native"
  for _ in $(seq 200); do
    [ -S "$rt/native" ] && { [ "$pipe_source" = 0 ] || [ -p "$HARNESS_PIPE_SOURCE" ]; } && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "harness: PulseAudio did not start:" >&2
  cat "$rt/pulse.log" >&2
  exit 1
}

if [ -n "$gnome" ]; then
  start_gnome "$gnome"
elif [ -n "$kde" ]; then
  start_kde "$kde"
elif [ -n "$wayland" ]; then
  start_wayland "$wayland"
elif [ -n "$sway" ]; then
  start_sway "$sway"
elif [ "$want_display" = 1 ]; then
  start_display
fi
if [ "$want_bus" = 1 ] && [ -z "$wayland" ]; then
  export XDG_RUNTIME_DIR="$HARNESS_DIR/run"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  start_session_bus
fi
[ "$want_sound" = 1 ] && start_sound

"$@"
rc=$?
exit $rc
