# Shared by the benchmark scripts that run inside scripts/harness.sh.

# The Xvfb of this harness: the one whose log is the harness's.
xvfb_pid() {
  local pid
  for pid in $(pgrep -x Xvfb); do
    [ "$(readlink "/proc/$pid/fd/1" 2>/dev/null)" = "$HARNESS_DIR/xvfb.log" ] && { echo "$pid"; return; }
  done
}
