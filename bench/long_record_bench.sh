#!/usr/bin/env bash
# Long recording: Trelvik records the whole virtual 1920x1080x24 display at
# 25 frames per second with sound for a long time (30 minutes unless told),
# through its panel, over moving content (bench/scrolling_editor). It shows
# whether anything grows with the frames or the sound blocks.
#
#   bench/long_record_bench.sh [--minutes N] [--build DIR] [--keep DIR]
#
#   --minutes N   length of the recording (default 30)
#   --build DIR   build folder holding bin/ (default: build)
#   --keep DIR    copy the recording there (default: thrown away)
#
# Printed: Trelvik's resident memory, open file descriptors and threads
# before Start, every minute while recording and after the file is
# complete; the X server's resident memory before and after (server-side
# resources a client leaks show there); frame numbers filled of those due
# and both streams' lengths, read from the file. Nothing fails on a time.
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
minutes=30 build="$repo/build" keep= inside=0
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --keep) mkdir -p "$2" && keep=$(cd "$2" && pwd); shift ;;
    --inside) inside=1 ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
  shift
done
case "$minutes" in ''|*[!0-9]*|0) echo "long_record_bench: --minutes takes a whole number > 0" >&2; exit 2 ;; esac

fps=25
bin="$build/bin"

if [ "$inside" = 0 ]; then
  for program in scrolling_editor avi_positions trelvik panel_point; do
    [ -x "$bin/$program" ] || { echo "long_record_bench: $bin/$program is missing; build the bench targets" >&2; exit 1; }
  done
  args=(--inside --minutes "$minutes" --build "$build")
  [ -n "$keep" ] && args+=(--keep "$keep")
  exec "$repo/scripts/harness.sh" --size 1920x1080 --sound -- "$0" "${args[@]}"
fi

# ---- inside the harness: DISPLAY and PULSE_SERVER are ours -----------------

started=()
finish() {
  local pid
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
}
trap finish EXIT

status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# "RSS-MiB FDS THREADS" of a process.
footprint() {
  echo "$(mib "$(status_kb "$1" VmRSS)") $(ls "/proc/$1/fd" | wc -l) $(status_kb "$1" Threads)"
}

xvfb_pid() {
  local pid
  for pid in $(pgrep -x Xvfb); do
    [ "$(readlink "/proc/$pid/fd/1" 2>/dev/null)" = "$HARNESS_DIR/xvfb.log" ] && { echo "$pid"; return; }
  done
}

recording_thread_lives() { grep -qx recording /proc/"$1"/task/*/comm 2>/dev/null; }
wait_until() {  # condition... ; up to two minutes
  for _ in $(seq 1200); do "$@" && return 0; sleep 0.1; done
  return 1
}
not() { ! "$@"; }

"$bin/scrolling_editor" >"$HARNESS_DIR/editor.out" &
started+=($!)
for _ in $(seq 100); do grep -q ready "$HARNESS_DIR/editor.out" && break; sleep 0.05; done
xserver=$(xvfb_pid)

mkdir -p "$HARNESS_DIR/trelvik"
cd "$HARNESS_DIR/trelvik" || exit 1
ln -s "$bin/x264vfw.dll" .
"$bin/trelvik" >trelvik.log 2>&1 &
ours=$!
started+=("$ours")
mapfile -t points < <("$bin/panel_point" 1008 1000 1001) || true
[ "${#points[@]}" = 3 ] || { echo "long_record_bench: the panel did not show" >&2; cat trelvik.log >&2; exit 1; }
# The frame-rate list opens at 15; one step down is 25.
xdotool mousemove ${points[0]} click 1
sleep 0.5
xdotool key Down Return
sleep 2

load_before=$(uptime)
x_before=$(status_kb "$xserver" VmRSS)
before=$(footprint "$ours")
xdotool mousemove ${points[1]} click 1
wait_until recording_thread_lives "$ours" || { echo "long_record_bench: Start began no recording" >&2; exit 1; }
samples=()
for minute in $(seq "$minutes"); do
  sleep 60
  samples+=("$minute $(footprint "$ours")")
done
xdotool mousemove ${points[2]} click 1
wait_until not recording_thread_lives "$ours" || { echo "long_record_bench: the recording did not finish" >&2; exit 1; }
sleep 2
after=$(footprint "$ours")
x_after=$(status_kb "$xserver" VmRSS)
load_after=$(uptime)
kill -TERM "$ours"; wait "$ours"
ours_status=$?

file=$(ls "$HARNESS_DIR"/trelvik/*.avi 2>/dev/null | head -n1)
[ -n "$file" ] || { echo "long_record_bench: Trelvik wrote no file" >&2; exit 1; }
video=$(ffprobe -v error -select_streams v:0 -show_entries stream=index -of csv=p=0 "$file")
positions=$("$bin/avi_positions" "$file" "$video")
value() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$positions"; }
# A stream's length in seconds: the video's from its header, the sound's
# from the end of its last packet (the MP3 stream's header gives none).
video_seconds() {
  ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 "$file"
}
sound_seconds() {
  ffprobe -v error -select_streams a:0 -show_entries packet=pts_time,duration_time -of csv=p=0 "$file" |
    awk -F, 'END { printf "%.2f", $1 + $2 }'
}
[ -n "$keep" ] && cp "$file" "$keep/trelvik-long.avi"

echo
echo "Recording ${minutes} min of 1920x1080x24 at ${fps} fps with sound, through the panel, on $(nproc) cores"
printf '%-16s %9s %5s %8s\n' "" "RSS MiB" "fds" "threads"
line() { local label=$1; shift; printf '%-16s %9s %5s %8s\n' "$label" "$@"; }
read -r -a b <<<"$before"; line "before Start" "${b[@]}"
for sample in "${samples[@]}"; do
  read -r -a s <<<"$sample"; line "minute ${s[0]}" "${s[@]:1}"
done
read -r -a a <<<"$after"; line "after the file" "${a[@]}"
echo "X server RSS MiB before / after: $(mib "$x_before") / $(mib "$x_after")"
echo "frame numbers filled / due: $(value filled) / $(value positions); empty: $(value empty) at $(value empty_at | cut -c1-120)"
echo "video s: $(video_seconds); sound s: $(sound_seconds); file MiB: $(mib $(($(stat -c %s "$file") / 1024)))"
echo "Trelvik's exit status after SIGTERM: $ours_status"
echo "load before: $load_before"
echo "load after:  $load_after"
