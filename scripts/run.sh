#!/usr/bin/env bash
# Installs what is missing, builds, and starts Trelvik from the recordings/
# folder of this checkout, where its recordings go. The codec library
# x264vfw.dll must lie in the folder Trelvik starts from: a link to the one
# the build made in build/bin is put there.
#
# Without a display (no DISPLAY set), a demo: Trelvik runs on a virtual
# display of its own over moving content, with a tone as the sound input,
# makes a recording of a few seconds through its panel (Space on Start, then
# Tab and Space for Stop, as a keyboard user does), and the path and a
# summary of the recording are printed. Then it is closed again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
recordings="$root/recordings"

on_virtual_display() {
  cd "$recordings"
  local content=""
  if [ -x "$root/build/bin/moving_content" ]; then
    "$root/build/bin/moving_content" &
    content=$!
  fi
  "$root/build/bin/trelvik" &
  local pid=$! window=""
  finish() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -z "$content" ] || { kill "$content" 2>/dev/null; wait "$content" 2>/dev/null; } || true
  }
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Trelvikv1\.0$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "Trelvik showed no panel (is build/bin/x264vfw.dll built?)." >&2
    finish
    return 1
  fi

  # A recording runs, or is being finished, while the recording thread lives.
  recording() { grep -qsx recording /proc/"$pid"/task/*/comm; }
  wait_for() {
    local want=$1
    for _ in $(seq 600); do
      if recording; then [ "$want" = running ] && return 0; else [ "$want" = ended ] && return 0; fi
      kill -0 "$pid" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }

  # The panel opens with the focus on Start.
  xdotool windowfocus --sync "$window" key space
  if ! wait_for running; then
    echo "The recording did not start." >&2
    finish
    return 1
  fi
  echo "Recording for 5 seconds..."
  sleep 5
  xdotool windowfocus --sync "$window" key Tab space
  if ! wait_for ended; then
    echo "The recording did not end." >&2
    finish
    return 1
  fi
  local file
  file=$(ls -t -- *.avi | head -n1)
  echo "Recorded: $recordings/$file"
  ffprobe -v error -show_entries stream=index,codec_name,width,height,r_frame_rate,sample_rate,channels,duration \
    -of compact=nokey=0 -- "$file"
  # Escape closes the panel.
  xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  finish
}

if [ "${1:-}" = "--on-virtual-display" ]; then
  on_virtual_display
  exit
fi

if [ -n "${DISPLAY:-}" ]; then
  scripts/setup.sh
else
  # The virtual display, and the tools to photograph it, come with the
  # test tools.
  scripts/setup.sh --tests
fi
scripts/build.sh

mkdir -p "$recordings"
if [ -e build/bin/x264vfw.dll ]; then
  ln -sfn "$root/build/bin/x264vfw.dll" "$recordings/x264vfw.dll"
else
  echo "Note: build/bin/x264vfw.dll was not built, so recordings/ has no codec" >&2
  echo "library and Trelvik will say so and end." >&2
fi

if [ -n "${DISPLAY:-}" ]; then
  cd "$recordings"
  echo "Trelvik runs from $recordings; recordings are saved there."
  exec "$root/build/bin/trelvik"
fi
echo "No display: a demo recording on a virtual display."
exec scripts/harness.sh --display --sound -- "$root/scripts/run.sh" --on-virtual-display
