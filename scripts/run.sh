#!/usr/bin/env bash
# Installs what is missing, builds, and starts Trelvik from the recordings/
# folder of this checkout, where its recordings go. The codec library
# x264vfw.dll must lie in the folder Trelvik starts from: a link to the one
# the build made in build/bin is put there.
#
# Without a display (no DISPLAY set), Trelvik runs on a virtual display of
# its own for a moment: the panel is photographed into recordings/ and
# closed again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
recordings="$root/recordings"

on_virtual_display() {
  cd "$recordings"
  "$root/build/bin/trelvik" &
  local pid=$! window="" caption="Trelvikv1.0"
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Trelvikv1\.0$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    # Without the codec library the panel never shows: its message does.
    window=$(xdotool search --onlyvisible --name '^trelvik$' 2>/dev/null | head -n1) && [ -n "$window" ] && { caption=trelvik; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "Trelvik showed no window." >&2
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  sleep 0.5 # let it paint
  local shot="$recordings/trelvik-$caption.png"
  ffmpeg -loglevel error -y -f x11grab -i "$DISPLAY" -frames:v 1 "$shot"
  echo "Screenshot of the virtual display: $shot"
  # Escape closes the panel, or answers the message.
  xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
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
echo "No display: starting Trelvik on a virtual display."
exec scripts/harness.sh --display -- "$root/scripts/run.sh" --on-virtual-display
