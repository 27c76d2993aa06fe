#!/usr/bin/env bash
# A long recording through the panel with a sound input whose clock runs off
# the system's: drifting_input feeds the harness's pipe source at
# 44100 x FACTOR frames per second, with a tone burst and a flash of a square
# every 2 s. Prints where the bursts sound against their flashes, each
# minute and at the last one.
#
#   bench/drift_bench.sh [--minutes N] [--factor F] [--build DIR] [--keep DIR]
#
#   --minutes N   length of the recording (default 30)
#   --factor F    the input's clock against the system's (default 1.001)
#   --build DIR   build folder holding bin/ (default: build)
#   --keep DIR    copy the recording there (default: thrown away)
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
minutes=30 factor=1.001 build="$repo/build" keep= inside=0
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift ;;
    --factor) factor=$2; shift ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --keep) mkdir -p "$2" && keep=$(cd "$2" && pwd); shift ;;
    --inside) inside=1 ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
  esac
  shift
done
case "$minutes" in ''|*[!0-9]*|0) echo "drift_bench: --minutes takes a whole number > 0" >&2; exit 2 ;; esac
bin="$build/bin"

if [ "$inside" = 0 ]; then
  for program in trelvik panel_point drifting_input burst_offsets; do
    [ -x "$bin/$program" ] || { echo "drift_bench: $bin/$program is missing; build everything" >&2; exit 1; }
  done
  args=(--inside --minutes "$minutes" --factor "$factor" --build "$build")
  [ -n "$keep" ] && args+=(--keep "$keep")
  exec "$repo/scripts/harness.sh" --size 640x480 --pipe-source -- "$0" "${args[@]}"
fi

# ---- inside the harness: DISPLAY, PULSE_SERVER and the pipe are ours -------

started=()
finish() {
  local pid
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
}
trap finish EXIT

recording_thread_lives() { grep -qx recording /proc/"$1"/task/*/comm 2>/dev/null; }
wait_until() {  # seconds condition...
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
not() { ! "$@"; }

mkdir -p "$HARNESS_DIR/trelvik"
cd "$HARNESS_DIR/trelvik" || exit 1
ln -s "$bin/x264vfw.dll" .
"$bin/trelvik" >trelvik.log 2>&1 &
ours=$!
started+=("$ours")
mapfile -t points < <("$bin/panel_point" 1000 1001) || true
[ "${#points[@]}" = 2 ] || { echo "drift_bench: the panel did not show" >&2; cat trelvik.log >&2; exit 1; }

echo "drift_bench: $minutes min at 15 frames per second, the input's clock x $factor; load: $(uptime)"
xdotool mousemove ${points[0]} click 1
wait_until 60 recording_thread_lives "$ours" || { echo "drift_bench: Start began no recording" >&2; exit 1; }
# The square covers the panel's corner while the input runs.
"$bin/drifting_input" "$HARNESS_PIPE_SOURCE" "$factor" bursts $((minutes * 30)) 2000 2000 >input.log 2>&1 &
input=$!
started+=("$input")
wait "$input" || { echo "drift_bench: drifting_input failed:" >&2; cat input.log >&2; exit 1; }
xdotool mousemove ${points[1]} click 1
wait_until 120 not recording_thread_lives "$ours" || { echo "drift_bench: the recording did not finish" >&2; exit 1; }
echo "drift_bench: load at the end: $(uptime)"

file=$(ls ./*.avi)
"$bin/burst_offsets" "$file" 15
[ -n "$keep" ] && cp "$file" "$keep/"
exit 0
