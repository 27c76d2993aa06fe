#!/usr/bin/env bash
# ThreadSanitizer run: builds everything with -fsanitize=thread into a folder
# of its own (build-tsan/ unless given) and runs the recording tests under
# it: capture, sound, wave-in, the panel and the recordings through the real
# program, and the desktop portal clients. Any race report fails the test that made it.
#
#   scripts/tsan.sh [--build DIR] [ctest arguments...]
#
# scripts/tsan-suppressions.txt names the reports that come from inside the
# libraries we use (not built with the sanitizer), each with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tsan
if [ "${1:-}" = --build ]; then build=$2; shift 2; fi
scripts/setup.sh --tests
generator=()
[ -f "$build/CMakeCache.txt" ] || { command -v ninja >/dev/null && generator=(-G Ninja); }
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVIK_SANITIZE=thread >/dev/null
cmake --build "$build" -j "$(nproc)"
# Every report goes into a file of the reports folder as well, also those of
# the program that the end-to-end tests start, whose output the test may not
# show: a report anywhere fails the run. halt_on_error ends the program that
# made it, so that a race cannot pass as a test that went well.
reports=$PWD/$build/tsan-reports
rm -rf "$reports" && mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 log_path=$reports/report suppressions=$PWD/scripts/tsan-suppressions.txt ${TSAN_OPTIONS:-}"
tests='^(wavein_|audio_|recording_|capture_|screen_grabber|record_video|avifile_recording|avifile_stream'
tests+='|control_panel|startup_test|panel_|tray_and_hotkeys|global_hotkeys|framework_logic'
tests+='|e2e_recording|e2e_panel_recording|e2e_sound|portal_registry|codec_effort)'
status=0
(cd "$build" && ctest --output-on-failure -j "$(nproc)" -R "$tests" "$@") || status=$?
if compgen -G "$reports/report.*" >/dev/null; then
  echo "tsan: ThreadSanitizer reports:" >&2
  cat "$reports"/report.* >&2
  exit 1
fi
exit "$status"
