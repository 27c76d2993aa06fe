#!/bin/sh
# The codec module finds its libraries through the system search alone (no
# run path of its own that could point at the current directory) and shows
# its host nothing but DriverProc.
module="$TRELVIK_BIN_DIR/x264vfw.dll"
[ -f "$module" ] || { echo "no module at $module"; exit 1; }
if readelf -d "$module" | grep -E 'RPATH|RUNPATH'; then
  echo "the module carries a run path"
  exit 1
fi
exports=$(nm -D --defined-only "$module" | awk '{print $3}')
if [ "$exports" != "DriverProc" ]; then
  echo "the module exports: $exports"
  exit 1
fi
echo "x264vfw.dll: no run path, exports DriverProc only"
