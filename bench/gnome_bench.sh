#!/usr/bin/env bash
# The GNOME test desktop's start (scripts/gnome-session.sh): how long the
# harness takes from the first bus to the portal with GNOME's backend
# answering and the overview closed, over N starts; then, with --tests, the
# time of each GNOME end-to-end test. Runs where gnome-shell 48 runs (inside
# the Debian 13 root). Nothing here fails on a time.
#
#   bench/gnome_bench.sh [--starts N] [--tests] [--build DIR]
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
starts=3 tests=0 build="$repo/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --starts) starts=$2; shift ;;
    --tests) tests=1 ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    *) sed -n '2,8p' "$0" >&2; exit 2 ;;
  esac
  shift
done

for i in $(seq "$starts"); do
  # shellcheck disable=SC2016
  "$repo/scripts/harness.sh" --gnome 1920x1080 -- sh -c 'echo "start $0: $(cat "$HARNESS_DIR/gnome-start-seconds") s"' "$i"
  status=$?
  [ "$status" = 77 ] && exit 77
done
if [ "$tests" = 1 ]; then
  (cd "$build" && ctest -R '^gnome_' --output-on-failure) | grep -E "Test +#|tests passed|Total Test time"
fi
