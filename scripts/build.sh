#!/usr/bin/env bash
# Configures and builds everything into build/ (the program, the codec module
# and the screen module end up side by side in build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
[ -f build/CMakeCache.txt ] || { command -v ninja >/dev/null && generator=(-G Ninja); }
cmake -S . -B build "${generator[@]}" >/dev/null
cmake --build build -j "$(nproc)"
