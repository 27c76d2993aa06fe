#!/usr/bin/env bash
# Where one frame's time goes at a screen size: bench/stage_bench on a
# virtual display of that size (depth 24) with the scrolling editor moving
# over it, the X server's CPU time counted for the blit.
#
#   bench/stage_bench.sh [--size WxH] [--frames N] [--speed 0..5] [--effort L]
#                        [--build DIR]
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
size=3840x2160 frames=100 speed= effort=0 build="$repo/build" inside=0
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift ;;
    --frames) frames=$2; shift ;;
    --speed) speed=$2; shift ;;
    --effort) effort=$2; shift ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --inside) inside=1 ;;
    *) sed -n '2,8p' "$0" >&2; exit 2 ;;
  esac
  shift
done
bin="$build/bin"

if [ "$inside" = 0 ]; then
  for program in stage_bench scrolling_editor; do
    [ -x "$bin/$program" ] || { echo "stage_bench: $bin/$program is missing; build the bench targets" >&2; exit 1; }
  done
  args=(--inside --frames "$frames" --effort "$effort" --build "$build")
  [ -n "$speed" ] && args+=(--speed "$speed")
  exec "$repo/scripts/harness.sh" --size "$size" -- "$0" "${args[@]}"
fi

. "$here/bench_lib.sh"

"$bin/scrolling_editor" >"$HARNESS_DIR/editor.out" &
editor=$!
trap 'kill -TERM $editor 2>/dev/null; wait $editor 2>/dev/null' EXIT
for _ in $(seq 100); do grep -q ready "$HARNESS_DIR/editor.out" && break; sleep 0.05; done

echo "load before: $(uptime)"
stage_args=(--frames "$frames" --effort "$effort" --xserver "$(xvfb_pid)")
[ -n "$speed" ] && stage_args+=(--speed "$speed")
"$bin/stage_bench" "${stage_args[@]}"
echo "load after:  $(uptime)"
