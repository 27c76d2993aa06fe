#!/usr/bin/env bash
# Recording benchmark: Trelvik beside ffmpeg's x11grab, one after the other
# on the same virtual display (depth 24) with the same moving content
# (bench/scrolling_editor, a text editor scrolling over the whole screen,
# redrawn 60 times a second).
#
#   bench/record_bench.sh [--size WxH] [--load N] [--seconds N] [--build DIR]
#                         [--no-sound] [--engine] [--keep DIR]
#
#   --size WxH    size of the virtual screen, recorded whole (default 1920x1080)
#   --load N      N processes that each keep a core busy, started before the
#                 first recording and stopped after the last (default 0)
#   --seconds N   length of each recording (default 60)
#   --build DIR   build folder holding bin/ (default: build)
#   --no-sound    video only, for both recorders (default: with sound, as
#                 the panel starts; the harness's PulseAudio tone is the input)
#   --engine      record with the recording engine alone (bench/record_engine)
#                 instead of the program through its panel
#   --keep DIR    copy both recordings there (default: thrown away)
#
# Measured for each recorder: frame numbers filled of those due, frames
# distinct from the one before (a frame that repeats the picture before it
# was grabbed late or not at all), CPU seconds
# (user + system, the whole process with all its threads, from
# /proc/PID/stat) per recorded second, resident memory at the start, at the
# end and at its peak, and the CPU time the X server spent meanwhile (it
# copies the screen for both); for Trelvik also the codec's effort levels
# and the time spent at each. SimpleScreenRecorder has no command line to
# record without its window; where it is installed the report says so and
# leaves it out. Nothing here fails on a time.
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
seconds=60 build="$repo/build" sound=1 engine=0 keep= inside=0 size=1920x1080 load=0
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift ;;
    --load) load=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --no-sound) sound=0 ;;
    --engine) engine=1 ;;
    --keep) mkdir -p "$2" && keep=$(cd "$2" && pwd); shift ;;
    --inside) inside=1 ;;
    *) sed -n '2,25p' "$0" >&2; exit 2 ;;
  esac
  shift
done
case "$seconds" in ''|*[!0-9]*|0) echo "record_bench: --seconds takes a whole number > 0" >&2; exit 2 ;; esac
case "$load" in ''|*[!0-9]*) echo "record_bench: --load takes a whole number" >&2; exit 2 ;; esac
[[ "$size" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "record_bench: --size takes WxH, e.g. 3840x2160" >&2; exit 2; }

fps=25
bin="$build/bin"

if [ "$inside" = 0 ]; then
  programs=(scrolling_editor avi_positions)
  if [ "$engine" = 1 ]; then programs+=(record_engine); else programs+=(trelvik panel_point); fi
  for program in "${programs[@]}"; do
    [ -x "$bin/$program" ] || { echo "record_bench: $bin/$program is missing; build the bench targets" >&2; exit 1; }
  done
  harness=(--size "$size")
  [ "$sound" = 1 ] && harness+=(--sound)
  args=(--inside --seconds "$seconds" --build "$build" --size "$size" --load "$load")
  [ "$sound" = 0 ] && args+=(--no-sound)
  [ "$engine" = 1 ] && args+=(--engine)
  [ -n "$keep" ] && args+=(--keep "$keep")
  exec "$repo/scripts/harness.sh" "${harness[@]}" -- "$0" "${args[@]}"
fi

# ---- inside the harness: DISPLAY (and PULSE_SERVER) are ours --------------

clock_ticks=$(getconf CLK_TCK)
started=()

finish() {
  local pid
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
}
trap finish EXIT

# CPU seconds (user + system) of a process and all its threads, ended ones
# included.
cpu_seconds() {
  local stat
  stat=$(<"/proc/$1/stat") || return 1
  set -- ${stat##*) }
  awk -v u="${12}" -v s="${13}" -v hz="$clock_ticks" 'BEGIN { printf "%.2f", (u + s) / hz }'
}

# "TID NAME TICKS" for every living thread of a process, then "all - TICKS"
# for the process as a whole (ended threads included).
thread_ticks() {
  local task stat
  for task in /proc/"$1"/task/*; do
    # A thread may end between the listing and the reading.
    { stat=$(<"$task/stat"); } 2>/dev/null || continue
    set -- ${stat##*) }
    echo "${task##*/} $(sed 's/^[^(]*(\(.*\)).*/\1/; s/ /_/g' <<<"$stat") $((${12} + ${13}))"
  done
  stat=$(<"/proc/$ours/stat")
  set -- ${stat##*) }
  echo "all - $((${12} + ${13}))"
}

# Where the CPU time between two thread_ticks went: each thread that ran,
# by its CPU seconds, and the threads that ended meanwhile (the frame
# writers, which compress and write each frame).
thread_report() {
  awk -v hz="$clock_ticks" '
    FNR == NR { before[$1] = $3; next }
    $1 == "all" { total = $3 - before["all"]; next }
    { used = $3 - before[$1]; living += used
      if (used > 0) line[++n] = sprintf("%.2f %s (%s)", used / hz, $2, $1) }
    END {
      printf "%.2f ended threads (frame writers)\n", (total - living) / hz
      for (i = 1; i <= n; ++i) print line[i]
    }' "$1" "$2" | sort -rn | head -n 8 | sed 's/^/    /'
}

# A value in kB from /proc/PID/status: VmRSS or VmHWM.
memory_kb() {
  awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"
}

# Writes the resident size of PID to FILE once a second, until stopped.
sample_rss() {
  local pid=$1 file=$2
  while kill -0 "$pid" 2>/dev/null; do
    memory_kb "$pid" VmRSS >>"$file" 2>/dev/null
    sleep 1
  done
}

. "$here/bench_lib.sh"

mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
difference() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# Sets PREFIX_due, _filled, _empty, _empty_at and _recorded (seconds) from
# the video index of an AVI file: both recorders write an empty chunk for
# every frame number that got no picture.
read_positions() {
  local prefix=$1 file=$2 stream line key
  stream=$(ffprobe -v error -select_streams v:0 -show_entries stream=index -of csv=p=0 "$file")
  line=$("$bin/avi_positions" "$file" "$stream") || exit 1
  for key in positions filled empty empty_at; do
    printf -v "${prefix}_${key/positions/due}" '%s' "$(sed -n "s/.*\\b$key=\\([^ ]*\\).*/\\1/p" <<<"$line")"
  done
  local due_name="${prefix}_due"
  printf -v "${prefix}_recorded" '%s' "$(awk -v n="${!due_name}" -v f="$fps" 'BEGIN { printf "%.2f", n / f }')"
}

# Frames whose picture differs from the one before, of the decoded frames:
# each picture shrunk to a quarter of its width and height in grey, and the
# largest difference to the one before above 40 grey levels. The moving text
# changes some pixels by 80 or more even shrunk; a repeated grab decodes to
# the same picture, or at a key frame to within coding noise (up to 17 grey
# levels, measured on a still 3840x2160 screen coded at the same quality).
# A fixed small width instead (480 pixels) washes the thin text out at
# 3840x2160, so that every frame of either recorder looks like a repeat.
distinct_frames() {
  ffmpeg -nostdin -v error -i "$1" -map 0:v:0 -fps_mode passthrough \
    -vf "scale=iw/4:-2:flags=area,format=gray,tblend=all_mode=difference,signalstats,metadata=print:key=lavfi.signalstats.YMAX:file=-" \
    -f null - 2>/dev/null |
    awk -F= '/YMAX/ { ++n; if ($2 > 40) ++d } END { printf "%d", (n > 0 ? d + 1 : 0) }'
}

xserver=$(xvfb_pid)

editor_rate=60
"$bin/scrolling_editor" --rate "$editor_rate" >"$HARNESS_DIR/editor.out" &
editor=$!
started+=("$editor")
for _ in $(seq 100); do grep -q ready "$HARNESS_DIR/editor.out" && break; sleep 0.05; done

# Other work on the machine: N processes that each keep a core busy, from
# before the first recording until the end (stopped by finish).
for _ in $(seq "$load"); do
  bash -c 'while :; do :; done' &
  started+=("$!")
done

load_before=$(uptime)

# ---- Trelvik ---------------------------------------------------------------

# The codec appends the frames it coded at each effort level to this file
# when a compression ends.
export TRELVIK_CODEC_EFFORT_LOG="$HARNESS_DIR/effort.log"
: >"$TRELVIK_CODEC_EFFORT_LOG"

# True while the process has its recording thread: from Start until the file
# is complete and the captions are back.
recording_thread_lives() {
  grep -qx recording /proc/"$1"/task/*/comm 2>/dev/null
}

wait_until() {  # condition... ; up to a minute
  for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
  return 1
}
not() { ! "$@"; }

# Trelvik as a user runs it: started from a folder holding the codec
# library, 25 frames per second chosen in the panel's list, Start and Stop
# clicked. The other boxes keep their defaults (cursor and sound on) unless
# --no-sound unticks the sound.
record_with_panel() {
  ln -s "$bin/x264vfw.dll" .
  "$bin/trelvik" >trelvik.log 2>&1 &
  ours=$!
  started+=("$ours")
  local points
  mapfile -t points < <("$bin/panel_point" 1008 1000 1001 1009) || true
  [ "${#points[@]}" = 4 ] || { echo "record_bench: the panel did not show" >&2; cat trelvik.log >&2; exit 1; }
  # The frame-rate list opens at 15; one step down is 25.
  xdotool mousemove ${points[0]} click 1
  sleep 0.5
  xdotool key Down Return
  [ "$sound" = 0 ] && xdotool mousemove ${points[3]} click 1
  sleep 0.5

  ours_t0=$(cpu_seconds "$ours")
  thread_ticks "$ours" >"$HARNESS_DIR/threads.start"
  xdotool mousemove ${points[1]} click 1
  wait_until recording_thread_lives "$ours" || { echo "record_bench: Start began no recording" >&2; exit 1; }
  sample_rss "$ours" "$HARNESS_DIR/trelvik.rss" &
  sampler=$!
  sleep "$seconds"
  ours_rss_end=$(memory_kb "$ours" VmRSS)
  thread_ticks "$ours" >"$HARNESS_DIR/threads.stop"
  xdotool mousemove ${points[2]} click 1
  wait_until not recording_thread_lives "$ours" || { echo "record_bench: the recording did not finish" >&2; exit 1; }
  ours_t1=$(cpu_seconds "$ours")
  ours_peak=$(memory_kb "$ours" VmHWM)
  kill "$sampler" 2>/dev/null; wait "$sampler" 2>/dev/null
  kill -TERM "$ours"; wait "$ours"
}

# The recording engine without the panel (bench/record_engine), steered
# over a pipe: the same recording with the panel's share of the process
# left out.
record_with_engine() {
  coproc ENGINE { exec "$bin/record_engine" --fps "$fps" --sound "$sound" --cursor 1; }
  ours=$ENGINE_PID
  local to=${ENGINE[1]} from=${ENGINE[0]} word
  read -r -t 30 -u "$from" word && [ "$word" = ready ] || { echo "record_bench: the engine did not start" >&2; exit 1; }
  ours_t0=$(cpu_seconds "$ours")
  thread_ticks "$ours" >"$HARNESS_DIR/threads.start"
  echo start >&"$to"
  read -r -t 30 -u "$from" word && [ "$word" = recording ] || { echo "record_bench: the recording did not start" >&2; exit 1; }
  sample_rss "$ours" "$HARNESS_DIR/trelvik.rss" &
  sampler=$!
  sleep "$seconds"
  ours_rss_end=$(memory_kb "$ours" VmRSS)
  thread_ticks "$ours" >"$HARNESS_DIR/threads.stop"
  echo stop >&"$to"
  read -r -t 120 -u "$from" word && [ "$word" = finished ] || { echo "record_bench: the recording did not finish" >&2; exit 1; }
  ours_t1=$(cpu_seconds "$ours")
  ours_peak=$(memory_kb "$ours" VmHWM)
  kill "$sampler" 2>/dev/null; wait "$sampler" 2>/dev/null
  eval "exec $to>&-"
  wait "$ours"
}

mkdir -p "$HARNESS_DIR/trelvik"
cd "$HARNESS_DIR/trelvik" || exit 1
: >"$HARNESS_DIR/trelvik.rss"
t_editor0=$(cpu_seconds "$editor")
t_x0=$(cpu_seconds "$xserver")
if [ "$engine" = 1 ]; then record_with_engine; else record_with_panel; fi
t_x1=$(cpu_seconds "$xserver")
t_editor1=$(cpu_seconds "$editor")

ours_file=$(ls "$HARNESS_DIR"/trelvik/*.avi 2>/dev/null | head -n1)
[ -n "$ours_file" ] || { echo "record_bench: Trelvik wrote no file" >&2; exit 1; }
ours_rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 "$ours_file")
[ "$ours_rate" = "$fps/1" ] || { echo "record_bench: Trelvik recorded at $ours_rate, not $fps/1" >&2; exit 1; }
read_positions ours "$ours_file"
ours_cpu=$(difference "$ours_t0" "$ours_t1")
ours_x=$(difference "$t_x0" "$t_x1")
ours_editor=$(difference "$t_editor0" "$t_editor1")
ours_rss_start=$(sed -n 2p "$HARNESS_DIR/trelvik.rss")  # after one second
ours_bytes=$(stat -c %s "$ours_file")
ours_distinct=$(distinct_frames "$ours_file")

# ---- ffmpeg x11grab --------------------------------------------------------
# libx264 as the codec module sets it up: the same preset and tuning (one
# frame in, one frame out, sliced threads), rate factor 19 (quality 7500),
# a key frame exactly every 25 frames and no others, no B-frames, 4:2:0.
mkdir -p "$HARNESS_DIR/ffmpeg"
cd "$HARNESS_DIR/ffmpeg" || exit 1
audio_in=() audio_out=()
if [ "$sound" = 1 ]; then
  audio_in=(-thread_queue_size 1024 -f alsa -ac 2 -ar 44100 -t "$seconds" -i default)
  audio_out=(-c:a libmp3lame -b:a 128k)
fi
theirs_file="$HARNESS_DIR/ffmpeg/x11grab.avi"
t_editor0=$(cpu_seconds "$editor")
t_x0=$(cpu_seconds "$xserver")
/usr/bin/time -o "$HARNESS_DIR/ffmpeg.time" -f "%U %S %M" \
  ffmpeg -nostdin -hide_banner -loglevel error -progress "$HARNESS_DIR/ffmpeg.progress" \
    -f x11grab -framerate "$fps" -video_size "$size" -t "$seconds" -i "$DISPLAY" \
    "${audio_in[@]}" \
    -c:v libx264 -preset superfast -tune zerolatency -crf 19 -g "$fps" -keyint_min "$fps" \
    -sc_threshold 0 -bf 0 -pix_fmt yuv420p -profile:v high "${audio_out[@]}" \
    -y "$theirs_file" &
timer=$!
started+=("$timer")
ffmpeg_pid=
for _ in $(seq 100); do ffmpeg_pid=$(pgrep -P "$timer" -x ffmpeg) && break; sleep 0.05; done
: >"$HARNESS_DIR/ffmpeg.rss"
[ -n "$ffmpeg_pid" ] && { sample_rss "$ffmpeg_pid" "$HARNESS_DIR/ffmpeg.rss" & sampler=$!; }
wait "$timer"
theirs_status=$?
t_x1=$(cpu_seconds "$xserver")
t_editor1=$(cpu_seconds "$editor")
[ "$theirs_status" = 0 ] || { echo "record_bench: ffmpeg failed ($theirs_status)" >&2; exit 1; }
read -r user system theirs_peak <"$HARNESS_DIR/ffmpeg.time"
theirs_cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
theirs_x=$(difference "$t_x0" "$t_x1")
theirs_editor=$(difference "$t_editor0" "$t_editor1")
progress() { grep "^$1=" "$HARNESS_DIR/ffmpeg.progress" | tail -n1 | cut -d= -f2; }
read_positions theirs "$theirs_file"
theirs_dup=$(progress dup_frames) theirs_drop=$(progress drop_frames)
theirs_rss_start=$(sed -n 2p "$HARNESS_DIR/ffmpeg.rss")
theirs_rss_last=$(tail -n1 "$HARNESS_DIR/ffmpeg.rss")
theirs_bytes=$(stat -c %s "$theirs_file")
theirs_distinct=$(distinct_frames "$theirs_file")

load_after=$(uptime)

if [ -n "$keep" ]; then
  cp "$ours_file" "$keep/trelvik.avi"
  cp "$theirs_file" "$keep/ffmpeg-x11grab.avi"
fi

# ---- report ----------------------------------------------------------------
row() { printf '%-34s %-22s %s\n' "$@"; }
echo
echo "Recording ${seconds} s of ${size}x24 at ${fps} fps, sound $([ "$sound" = 1 ] && echo on || echo off), on $(nproc) cores, $load busy processes beside"
echo "Trelvik $([ "$engine" = 1 ] && echo "by its recording engine alone" || echo "through its panel"), ffmpeg $(ffmpeg -version | sed -n '1s/ffmpeg version \([^ ]*\).*/\1/p')"
row "" "Trelvik" "ffmpeg x11grab"
row "recorded seconds (frames / $fps)" "$ours_recorded" "$theirs_recorded"
row "frame numbers filled / due" "$ours_filled / $ours_due" "$theirs_filled / $theirs_due"
row "frames distinct from the last" "$ours_distinct / $ours_due" "$theirs_distinct / $theirs_due"
row "skipped numbers (empty chunks)" "$ours_empty" "$theirs_empty"
# The first of them; a long list says no more than its length.
first_gaps() { awk -F, '{ for (i = 1; i <= NF && i <= 12; ++i) printf "%s%s", (i > 1 ? "," : ""), $i; if (NF > 12) printf ",..." }' <<<"$1"; }
echo "  Trelvik's at: $(first_gaps "$ours_empty_at")"
echo "  ffmpeg's at:  $(first_gaps "$theirs_empty_at")"
row "  ffmpeg's own count" "" "${theirs_dup:-?} duplicated, ${theirs_drop:-?} dropped"
row "CPU seconds, whole process" "$ours_cpu" "$theirs_cpu"
row "CPU s per recorded second" "$(ratio "$ours_cpu" "$ours_recorded")" "$(ratio "$theirs_cpu" "$theirs_recorded")"
row "X server CPU s meanwhile" "$ours_x" "$theirs_x"
row "content client CPU s meanwhile" "$ours_editor" "$theirs_editor"
# The kernel's peak counter lags the current one by a little; the peak is
# never below a size seen.
peak() { awk -v h="$1" '{ if ($1 > h) h = $1 } END { print h }' "$2" <(echo "${3:-0}"); }
ours_peak=$(peak "$ours_peak" "$HARNESS_DIR/trelvik.rss" "$ours_rss_end")
theirs_peak=$(peak "$theirs_peak" "$HARNESS_DIR/ffmpeg.rss")
row "RSS MiB at 1 s / at end / peak" \
  "$(mib "${ours_rss_start:-0}") / $(mib "${ours_rss_end:-0}") / $(mib "$ours_peak")" \
  "$(mib "${theirs_rss_start:-0}") / $(mib "${theirs_rss_last:-0}") / $(mib "$theirs_peak")"
# Every tenth sample: one a second.
every_ten() { awk 'NR % 10 == 2 { printf "%s%.0f", sep, $1 / 1024; sep = " " }' "$1"; }
row "RSS MiB at 1 s, 11 s, 21 s, ..." "$(every_ten "$HARNESS_DIR/trelvik.rss")" "$(every_ten "$HARNESS_DIR/ffmpeg.rss")"
row "file MiB (Mbit/s)" \
  "$(mib $((ours_bytes / 1024))) ($(awk -v b="$ours_bytes" -v s="$ours_recorded" 'BEGIN { printf "%.1f", b * 8 / s / 1e6 }'))" \
  "$(mib $((theirs_bytes / 1024))) ($(awk -v b="$theirs_bytes" -v s="$theirs_recorded" 'BEGIN { printf "%.1f", b * 8 / s / 1e6 }'))"
# "fps 25/1 frames at each effort level: N0 N1 ... (level K reopened)", one
# line per compression.
echo
echo "Trelvik's codec effort levels visited, seconds at each (0: normal; the last runs on the reopened ultrafast encoder):"
awk '{ split($2, rate, "/"); for (i = 8; i < NF - 2; ++i) if ($i > 0)
         printf "  level %d: %.1f s (%d frames)\n", i - 8, $i * rate[2] / rate[1], $i }' \
  "$TRELVIK_CODEC_EFFORT_LOG"
[ -s "$TRELVIK_CODEC_EFFORT_LOG" ] || echo "  none written: the codec module does not log its levels"
if command -v simplescreenrecorder >/dev/null; then
  echo "SimpleScreenRecorder is installed but left out: it records only through its window."
fi
echo
echo "Trelvik's CPU seconds from Start until Stop, by thread (NAME (TID)):"
thread_report "$HARNESS_DIR/threads.start" "$HARNESS_DIR/threads.stop"
echo
echo "load before: $load_before"
echo "load after:  $load_after"
