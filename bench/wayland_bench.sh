#!/usr/bin/env bash
# The portal path beside the X11 path: the recording engine (bench/
# record_engine, video only, 25 frames per second, cursor on) records a
# 1920x1080 monitor of the headless Wayland test desktop through the
# ScreenCast portal and PipeWire while a native Wayland client counts on it,
# then the same length on a 1920x1080 Xvfb through the X11 path while
# bench/scrolling_editor scrolls. Printed for each: frame numbers filled of
# those due, and the engine's CPU seconds (all threads) per recorded second.
# The compositor's and the X server's own CPU time is printed beside. Nothing
# here fails on a time.
#
#   bench/wayland_bench.sh [--seconds N] [--build DIR]
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
seconds=20 build="$repo/build" inside=
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --inside) inside=$2; shift ;;
    *) sed -n '2,13p' "$0" >&2; exit 2 ;;
  esac
  shift
done
bin="$build/bin"
export TRELVIK_BIN_DIR="$bin"

if [ -z "$inside" ]; then
  for program in record_engine scrolling_editor avi_positions monitor_reader; do
    [ -x "$bin/$program" ] || { echo "wayland_bench: $bin/$program is missing; build it" >&2; exit 1; }
  done
  echo "load before: $(uptime)"
  "$repo/scripts/harness.sh" --wayland 1920x1080 -- "$0" --inside wayland --seconds "$seconds" --build "$build"
  "$repo/scripts/harness.sh" --size 1920x1080 -- "$0" --inside x11 --seconds "$seconds" --build "$build"
  echo "load after: $(uptime)"
  exit 0
fi

clock_ticks=$(getconf CLK_TCK)
cpu_seconds() {
  local stat
  stat=$(<"/proc/$1/stat") || return 1
  set -- ${stat##*) }
  awk -v u="${12}" -v s="${13}" -v hz="$clock_ticks" 'BEGIN { printf "%.2f", (u + s) / hz }'
}
# The process of the harness's display server: mutter or Xvfb.
server_pid() {
  local pid
  for pid in $(pgrep -x "$1"); do
    [ "$(readlink "/proc/$pid/fd/1" 2>/dev/null)" = "$HARNESS_DIR/$2" ] && { echo "$pid"; return; }
  done
}

content=
if [ "$inside" = wayland ]; then
  /usr/bin/python3 "$repo/tests/wayland/wayland_content.py" >"$HARNESS_DIR/content.out" &
  content=$!
  server=$(server_pid mutter mutter.log)
else
  "$bin/scrolling_editor" >"$HARNESS_DIR/content.out" &
  content=$!
  server=$(server_pid Xvfb xvfb.log)
fi
trap 'kill "$content" 2>/dev/null; wait "$content" 2>/dev/null' EXIT
for _ in $(seq 600); do grep -q ready "$HARNESS_DIR/content.out" && break; sleep 0.05; done

mkdir -p "$HARNESS_DIR/rec" && cd "$HARNESS_DIR/rec" || exit 1
coproc ENGINE { exec "$bin/record_engine" --fps 25 --sound 0 --cursor 1; }
engine=$ENGINE_PID
read -r -t 30 -u "${ENGINE[0]}" word && [ "$word" = ready ] || { echo "wayland_bench: no engine" >&2; exit 1; }
cpu0=$(cpu_seconds "$engine")
server0=$(cpu_seconds "$server")
echo start >&"${ENGINE[1]}"
read -r -t 120 -u "${ENGINE[0]}" word
sleep "$seconds"
echo stop >&"${ENGINE[1]}"
read -r -t 120 -u "${ENGINE[0]}" word
cpu1=$(cpu_seconds "$engine")
server1=$(cpu_seconds "$server")
eval "exec ${ENGINE[1]}>&-"
wait "$engine" 2>/dev/null

file=$(ls "$HARNESS_DIR"/rec/*.avi | head -n1)
stream=$(ffprobe -v error -select_streams v:0 -show_entries stream=index -of csv=p=0 "$file")
line=$("$bin/avi_positions" "$file" "$stream")
due=$(sed -n 's/.*\bpositions=\([^ ]*\).*/\1/p' <<<"$line")
filled=$(sed -n 's/.*\bfilled=\([^ ]*\).*/\1/p' <<<"$line")
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$file")
awk -v path="$inside" -v size="$size" -v due="$due" -v filled="$filled" -v c0="$cpu0" -v c1="$cpu1" \
    -v s0="$server0" -v s1="$server1" 'BEGIN {
  secs = due / 25
  printf "%-8s %s: %d of %d frame numbers filled; engine %.2f CPU s per recorded s; %s %.2f CPU s per recorded s\n",
    path, size, filled, due, (c1 - c0) / secs, path == "wayland" ? "mutter" : "Xvfb", (s1 - s0) / secs }'
