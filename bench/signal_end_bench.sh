#!/usr/bin/env bash
# How long Trelvik takes to end on SIGTERM, SIGINT and SIGHUP: idle, in the
# middle of a recording, and right after Stop while the file is completed.
# Each run is a fresh Trelvik on a virtual display with sound on (the
# harness's tone), recording for --seconds before the signal. With
# --wayland, on the harness's headless Wayland desktop, and also while the
# desktop's screen-sharing dialog is open and never answered (the test
# portal backend's "stall").
#
#   bench/signal_end_bench.sh [--seconds N] [--build DIR] [--wayland]
#
# Prints, per signal and state, the milliseconds from the signal to the
# process's end, its exit status, and the duration ffprobe reads from the
# file (none while idle). Nothing here fails on a time.
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
seconds=3 build="$repo/build" inside=0 wayland=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --inside) inside=1 ;;
    --wayland) wayland=1 ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
  esac
  shift
done
bin="$build/bin"

if [ "$inside" = 0 ]; then
  for program in trelvik panel_point; do
    [ -x "$bin/$program" ] || { echo "signal_end_bench: $bin/$program is missing" >&2; exit 1; }
  done
  desktop=(--display)
  [ "$wayland" = 1 ] && desktop=(--wayland 1280x720)
  args=(--inside --seconds "$seconds" --build "$build")
  [ "$wayland" = 1 ] && args+=(--wayland)
  TRELVIK_BIN_DIR="$bin" exec "$repo/scripts/harness.sh" "${desktop[@]}" --sound -- "$0" "${args[@]}"
fi

now_ms() { date +%s%3N; }

recording_thread_lives() {
  grep -qx recording /proc/"$1"/task/*/comm 2>/dev/null
}

# On the Wayland desktop Start and Stop are the hotkeys, pressed through the
# test portal backend (the panel lies in mutter's frame there).
shortcut() {
  local id
  id=$(awk -v t="$1" '$2 == t { print $1 }' "$PORTAL_CONTROL/shortcuts" 2>/dev/null)
  [ -n "$id" ] || { echo "signal_end_bench: no shortcut for $1" >&2; exit 1; }
  dbus-send --session --print-reply --dest=org.freedesktop.impl.portal.desktop.trelviktest \
    /org/freedesktop/portal/desktop org.trelvik.Test.Activate string:"$id" >/dev/null
}

press() {
  if [ "$wayland" = 1 ]; then
    shortcut "$2"
  else
    xdotool mousemove $1 click 1
  fi
}

asked() {
  cat "$PORTAL_CONTROL/asked" 2>/dev/null | wc -l
}

# One run: $1 the signal's name, $2 idle, recording, saving or dialog (the
# desktop's dialog open).
run() {
  local folder
  folder=$(mktemp -d "$HARNESS_DIR/run.XXXXXX")
  cd "$folder" || exit 1
  ln -s "$bin/x264vfw.dll" .
  "$bin/trelvik" >trelvik.log 2>&1 &
  local pid=$! points=("" "")
  if [ "$wayland" = 1 ]; then
    rm -f "$PORTAL_CONTROL/shortcuts"
    for _ in $(seq 200); do [ -s "$PORTAL_CONTROL/shortcuts" ] && break; sleep 0.05; done
  else
    mapfile -t points < <("$bin/panel_point" 1000 1001) || true
    [ "${#points[@]}" = 2 ] || { echo "signal_end_bench: the panel did not show" >&2; exit 1; }
  fi
  if [ "$2" = dialog ]; then
    local before
    before=$(asked)
    echo stall >"$PORTAL_CONTROL/answer"
    press "${points[0]}" CTRL+F9
    for _ in $(seq 200); do [ "$(asked)" -gt "$before" ] && break; sleep 0.05; done
  elif [ "$2" != idle ]; then
    press "${points[0]}" CTRL+F9
    sleep "$seconds"
    [ "$2" = saving ] && press "${points[1]}" CTRL+F10
  fi
  local t0 t1 status
  t0=$(now_ms)
  kill -"$1" "$pid"
  wait "$pid"
  status=$?
  t1=$(now_ms)
  local file duration=-
  file=$(ls -- *.avi 2>/dev/null | head -n1)
  [ -n "$file" ] && duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
  printf "%-5s %-10s %6d ms  status %3d  file %s s\n" "$1" "$2" $((t1 - t0)) "$status" "$duration"
  recording_thread_lives "$pid" && echo "  (still recording?)"
  cd "$HARNESS_DIR" || exit 1
}

states=(idle recording saving)
[ "$wayland" = 1 ] && states+=(dialog)
for signal in TERM INT HUP; do
  for state in "${states[@]}"; do
    run "$signal" "$state"
  done
done
