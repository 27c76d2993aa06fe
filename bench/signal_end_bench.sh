#!/usr/bin/env bash
# How long Trelvik takes to end on SIGTERM, SIGINT and SIGHUP: idle, in the
# middle of a recording, and right after Stop while the file is completed.
# Each run is a fresh Trelvik on a virtual display with sound on (the
# harness's tone), recording for --seconds before the signal.
#
#   bench/signal_end_bench.sh [--seconds N] [--build DIR]
#
# Prints, per signal and state, the milliseconds from the signal to the
# process's end, its exit status, and the duration ffprobe reads from the
# file (none while idle). Nothing here fails on a time.
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
seconds=3 build="$repo/build" inside=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --inside) inside=1 ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
  esac
  shift
done
bin="$build/bin"

if [ "$inside" = 0 ]; then
  for program in trelvik panel_point; do
    [ -x "$bin/$program" ] || { echo "signal_end_bench: $bin/$program is missing" >&2; exit 1; }
  done
  exec "$repo/scripts/harness.sh" --display --sound -- "$0" --inside --seconds "$seconds" --build "$build"
fi

now_ms() { date +%s%3N; }

recording_thread_lives() {
  grep -qx recording /proc/"$1"/task/*/comm 2>/dev/null
}

# One run: $1 the signal's name, $2 idle, recording or saving.
run() {
  local folder
  folder=$(mktemp -d "$HARNESS_DIR/run.XXXXXX")
  cd "$folder" || exit 1
  ln -s "$bin/x264vfw.dll" .
  "$bin/trelvik" >trelvik.log 2>&1 &
  local pid=$! points
  mapfile -t points < <("$bin/panel_point" 1000 1001) || true
  [ "${#points[@]}" = 2 ] || { echo "signal_end_bench: the panel did not show" >&2; exit 1; }
  if [ "$2" != idle ]; then
    xdotool mousemove ${points[0]} click 1
    sleep "$seconds"
    [ "$2" = saving ] && xdotool mousemove ${points[1]} click 1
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

for signal in TERM INT HUP; do
  for state in idle recording saving; do
    run "$signal" "$state"
  done
done
