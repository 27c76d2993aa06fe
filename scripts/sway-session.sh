# Sourced by harness.sh: a headless sway (a compositor built on wlroots) with
# XWayland, as a desktop for one test. sway refuses to run as root: run by
# root, the harness runs it as the system user trelvik-sway, made once when
# missing. The seat gets a virtual pointer (sway-pointer.py) so that
# `swaymsg seat seat0 cursor set X Y` and `... cursor press|release button1`
# move and click. No GPU is needed (pixman rendering).
#
# The test command sees WAYLAND_DISPLAY (a full path), DISPLAY (XWayland,
# which lets the command's user in), SWAYSOCK, and an XDG_RUNTIME_DIR of its
# own. Where sway, XWayland or that user cannot be had, or sway does not come
# up, the command is skipped (exit status 77) with the reason.

readonly sway_user=trelvik-sway

sway_skip() {
  echo "harness: skipped: $*" >&2
  exit $HARNESS_SKIP
}

# $1: the output's size, WxH.
start_sway() {
  local tool
  for tool in sway Xwayland xhost swaymsg; do
    command -v "$tool" >/dev/null || sway_skip "$tool is not installed"
  done
  local run_as=() owner
  owner=$(id -un)
  if [ "$(id -u)" -eq 0 ]; then
    id -u "$sway_user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$sway_user" ||
      sway_skip "no user $sway_user to run sway as"
    run_as=(setpriv --reuid="$sway_user" --regid="$sway_user" --clear-groups --)
  fi
  # sway's own folder, reachable through the harness folder.
  chmod 711 "$HARNESS_DIR"
  local sway_run="$HARNESS_DIR/sway-run"
  mkdir -m 700 "$sway_run"
  [ ${#run_as[@]} -eq 0 ] || chown "$sway_user:" "$sway_run"

  # Once XWayland is up, the command's user is let in and sway's variables
  # are written down.
  cat >"$HARNESS_DIR/sway-ready.sh" <<READY
#!/bin/sh
for _ in \$(seq 400); do
  xhost +si:localuser:$owner >/dev/null 2>&1 && break
  sleep 0.05
done
env | grep -E '^(DISPLAY|WAYLAND_DISPLAY|SWAYSOCK)=' >"\$XDG_RUNTIME_DIR/env.part" &&
  mv "\$XDG_RUNTIME_DIR/env.part" "\$XDG_RUNTIME_DIR/env"
READY
  chmod 755 "$HARNESS_DIR/sway-ready.sh"
  cat >"$HARNESS_DIR/sway.config" <<CONFIG
output HEADLESS-1 resolution $1 position 0 0
xwayland force
default_border none
focus_follows_mouse no
exec $HARNESS_DIR/sway-ready.sh
CONFIG
  chmod 644 "$HARNESS_DIR/sway.config"

  "${run_as[@]}" env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$sway_run" HOME=/nonexistent \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$HARNESS_DIR/sway.config" >"$HARNESS_DIR/sway.log" 2>&1 &
  pids+=($!)
  if ! wait_for_file "$sway_run/env" "${pids[-1]}"; then
    cat "$HARNESS_DIR/sway.log" >&2
    sway_skip "sway did not start"
  fi
  set -a
  # shellcheck disable=SC1091
  . "$sway_run/env"
  set +a
  unset XAUTHORITY
  WAYLAND_DISPLAY="$sway_run/$WAYLAND_DISPLAY"
  export XDG_RUNTIME_DIR="$HARNESS_DIR/run"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"

  local ready="$HARNESS_DIR/pointer.ready"
  /usr/bin/python3 "$here/sway-pointer.py" >"$ready" 2>"$HARNESS_DIR/pointer.log" &
  pids+=($!)
  for _ in $(seq 200); do
    [ -s "$ready" ] && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "harness: sway's virtual pointer did not start:" >&2
  cat "$HARNESS_DIR/pointer.log" >&2
  exit 1
}
