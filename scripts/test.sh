#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need a
# display or a sound server start their own through scripts/harness.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
