#!/usr/bin/env bash
# What a recording killed with SIGKILL keeps: Trelvik started from its panel
# (15 frames per second, sound on, as the panel starts) on a virtual display
# showing moving content (the tests' moving_content), with the harness's
# PulseAudio tone as its sound input, killed a given time
# after its first picture, and its file read back by ffmpeg and by
# GStreamer's avidemux; beside it, ffmpeg's x11grab with the same tone
# writing Matroska, killed likewise.
#
#   bench/kill_bench.sh [--times "1.5 3 8"] [--runs N] [--build DIR]
#                       [--no-ffmpeg] [--keep DIR]
#
#   --times "T..."  seconds after the first picture at which to kill
#                   (default "1.5 3 8")
#   --runs N        recordings per time and recorder (default 3)
#   --build DIR     build folder holding bin/ (default: build); give another
#                   build's folder to measure that one
#   --no-ffmpeg     Trelvik only
#   --keep DIR      copy the killed files there
#
# The kill time is counted, for Trelvik, from the moment its file first
# holds a chunk of data (its first picture's chunk comes within a few tens
# of milliseconds of the picture), polled every 5 ms; for ffmpeg, whose file
# stays empty for seconds while its muxer and output buffers fill, from the
# moment it is started (an empty file plays nothing: 0.00). Each line gives, per reader, the
# seconds of picture (the last frame's time plus one frame) and of sound
# (decoded samples over 44100) the file still plays, and the shortfall of
# each against the kill time; last, for Trelvik, how many seconds of picture
# the file holds before its first chunk of sound, as a reader that goes
# through the file in order meets them (the sound's timestamps start with
# the picture's all the same). Nothing here fails on a time.
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
times="1.5 3 8" runs=3 build="$repo/build" ffmpeg_too=1 keep= inside=0
while [ $# -gt 0 ]; do
  case "$1" in
    --times) times=$2; shift ;;
    --runs) runs=$2; shift ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --no-ffmpeg) ffmpeg_too=0 ;;
    --keep) mkdir -p "$2" && keep=$(cd "$2" && pwd); shift ;;
    --inside) inside=1 ;;
    *) sed -n '2,26p' "$0" >&2; exit 2 ;;
  esac
  shift
done
case "$runs" in ''|*[!0-9]*|0) echo "kill_bench: --runs takes a whole number > 0" >&2; exit 2 ;; esac
bin="$build/bin"

if [ "$inside" = 0 ]; then
  for program in trelvik panel_point x264vfw.dll moving_content; do
    [ -e "$bin/$program" ] || { echo "kill_bench: $bin/$program is missing; build the bench targets" >&2; exit 1; }
  done
  command -v gst-launch-1.0 >/dev/null ||
    { echo "kill_bench: gst-launch-1.0 is missing (scripts/setup.sh --tests installs it)" >&2; exit 1; }
  args=(--inside --times "$times" --runs "$runs" --build "$build")
  [ "$ffmpeg_too" = 0 ] && args+=(--no-ffmpeg)
  [ -n "$keep" ] && args+=(--keep "$keep")
  exec "$repo/scripts/harness.sh" --display --sound -- "$0" "${args[@]}"
fi

# ---- inside the harness: DISPLAY and PULSE_SERVER are ours -----------------

started=()
finish() {
  local pid
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
}
trap finish EXIT

now() { date +%s.%N; }
# Sleeps until the moment $1 (seconds since the epoch).
sleep_until() { sleep "$(awk -v t="$1" -v n="$(now)" 'BEGIN { d = t - n; printf "%.3f", (d > 0 ? d : 0) }')"; }

# Seconds of picture: from the first video packet's time to the last one's
# end.
ffmpeg_picture() {
  ffprobe -v error -select_streams v:0 -show_entries packet=dts_time,duration_time -of csv=p=0 "$1" 2>/dev/null |
    awk -F, '$1 != "N/A" { if (!seen) { first = $1; seen = 1 } end = $1 + ($2 == "N/A" ? 0 : $2) }
             END { printf "%.2f", end - first }'
}
# Seconds of sound: the decoded samples of the first audio stream.
ffmpeg_sound() {
  ffmpeg -v quiet -i "$1" -map 0:a:0 -f s16le -ac 2 -ar 44100 - 2>/dev/null | wc -c |
    awk '{ printf "%.2f", $1 / 176400 }'
}
# The same through GStreamer (bounded: on a file whose audio stream has no
# indexed chunk the audio pipeline waits for its pad for ever): the last buffer's decoding time (only key
# frames carry a presentation time) plus its duration from the demuxer's
# video pad, and the decoded sound of its audio pad.
gst_picture() {
  timeout 120 gst-launch-1.0 -v filesrc location="$1" ! avidemux name=d d.video_0 ! fakesink silent=false 2>/dev/null |
    sed -n 's/.*dts: \([0-9:.]*\),.* duration: \([0-9:.]*\),.*/\1 \2/p' |
    awk '{ split($1, p, ":"); split($2, d, ":")
           end = p[1] * 3600 + p[2] * 60 + p[3] + d[1] * 3600 + d[2] * 60 + d[3] }
         END { printf "%.2f", end + 0 }'
}
gst_sound() {
  timeout 120 gst-launch-1.0 -q filesrc location="$1" ! avidemux name=d d.audio_0 ! mpegaudioparse ! mpg123audiodec \
    ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=2,rate=44100 ! fdsink fd=1 2>/dev/null |
    wc -c | awk '{ printf "%.2f", $1 / 176400 }'
}
# Seconds of picture that lie in the file before its first chunk of sound,
# in the order a reader meets them (the frames before it, over 15).
sound_lead() {
  ffprobe -v error -show_entries packet=codec_type -of csv=p=0 "$1" 2>/dev/null |
    awk '$1 == "audio" { found = 1; exit } $1 == "video" { n++ } END { if (found) printf "%.2f", n / 15; else print "-" }'
}
short_of() { awk -v k="$1" -v t="$2" 'BEGIN { printf "%5.2f", t - k }'; }

# Waits (up to 30 s) until file $1 is larger than $2 bytes; prints the moment.
wait_for_growth() {
  local file=$1 size=$2
  for _ in $(seq 6000); do
    if [ -n "$file" ] && [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -gt "$size" ]; then now; return 0; fi
    sleep 0.005
  done
  return 1
}

report() {  # recorder kill file
  local fp fs gp gs
  fp=$(ffmpeg_picture "$3"); fs=$(ffmpeg_sound "$3")
  gp=-; gs=-
  case "$3" in *.avi) gp=$(gst_picture "$3"); gs=$(gst_sound "$3") ;; esac
  printf "%-8s %5.2f | %6s %6s  (short %s %s) | %6s %6s" "$1" "$2" "$fp" "$fs" \
    "$(short_of "$fp" "$2")" "$(short_of "$fs" "$2")" "$gp" "$gs"
  [ "$gp" != - ] && printf "  (short %s %s)" "$(short_of "$gp" "$2")" "$(short_of "$gs" "$2")"
  case "$3" in *.avi) printf " | %s" "$(sound_lead "$3")" ;; esac
  echo
  [ -n "$keep" ] && cp "$3" "$keep/$1-$2-$(date +%s%N).${3##*.}"
}

# Kills recorder $1 (process $2) $4 seconds after the moment $3 and reports
# what its file $5 keeps.
kill_and_report() {
  local killed
  sleep_until "$(awk -v f="$3" -v a="$4" 'BEGIN { printf "%.3f", f + a }')"
  kill -KILL "$2"
  killed=$(now)
  wait "$2" 2>/dev/null
  report "$1" "$(awk -v k="$killed" -v f="$3" 'BEGIN { printf "%.2f", k - f }')" "$5"
}

# Trelvik's file holds a chunk of data once it passes its 64 KiB head.
head_bytes=65548

trelvik_killed_at() {
  local after=$1 folder ours points file first
  folder=$(mktemp -d "$HARNESS_DIR/trelvik.XXXXXX")
  cd "$folder" || exit 1
  ln -s "$bin/x264vfw.dll" .
  "$bin/trelvik" >trelvik.log 2>&1 &
  ours=$!
  started+=("$ours")
  mapfile -t points < <("$bin/panel_point" 1000) || true
  [ "${#points[@]}" = 1 ] || { echo "kill_bench: the panel did not show" >&2; cat trelvik.log >&2; exit 1; }
  xdotool mousemove ${points[0]} click 1
  for _ in $(seq 3000); do file=$(ls "$folder"/*.avi 2>/dev/null | head -n1); [ -n "$file" ] && break; sleep 0.01; done
  first=$(wait_for_growth "$file" "$head_bytes") || { echo "kill_bench: Trelvik wrote nothing" >&2; exit 1; }
  kill_and_report trelvik "$ours" "$first" "$after" "$file"
}

ffmpeg_killed_at() {
  local after=$1 folder file first theirs
  folder=$(mktemp -d "$HARNESS_DIR/ffmpeg.XXXXXX")
  file="$folder/x11grab.mkv"
  # Its file stays empty for seconds (the muxer's and the output's buffers):
  # its time counts from its start.
  first=$(now)
  ffmpeg -nostdin -hide_banner -loglevel quiet \
    -f x11grab -framerate 15 -i "$DISPLAY" -thread_queue_size 1024 -f pulse -i default \
    -c:v libx264 -preset superfast -tune zerolatency -c:a libmp3lame -b:a 128k -y "$file" &
  theirs=$!
  started+=("$theirs")
  kill_and_report ffmpeg "$theirs" "$first" "$after" "$file"
}

# Content that changes every frame, as a screen being recorded does: it
# gives both recorders frames of a realistic size.
"$bin/moving_content" >/dev/null 2>&1 &
started+=("$!")
sleep 1

echo "build: $build"
echo "recorder  kill | ffmpeg: picture sound (short of the kill) | GStreamer: picture sound (short of the kill) | picture before the first sound chunk"
for after in $times; do
  for _ in $(seq "$runs"); do trelvik_killed_at "$after"; done
  if [ "$ffmpeg_too" = 1 ]; then
    for _ in $(seq "$runs"); do ffmpeg_killed_at "$after"; done
  fi
done
