#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for dpkg-query, apt-get and sudo: it
# installs only what is missing, waits while another package manager holds
# the package lists' lock, gives up after its limit, and fails at once on any
# other error. Nothing of the machine's package system is touched.
set -u
setup="${TRELVIK_SOURCE_DIR:-$(dirname "$0")/../..}/scripts/setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Every package counts as installed but the one named in MISSING.
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
for last; do :; done
[ "$last" = "$MISSING" ] && exit 1
printf 'install ok installed'
SH
# Logs each call; "update" fails while LOCKED_UPDATES calls are left (-1:
# always), or with another error when UPDATE_ERROR is set.
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
echo "$*" >>"$WORK/calls"
case " $* " in *" update "*) ;; *) exit 0 ;; esac
if [ -n "${UPDATE_ERROR:-}" ]; then
  echo "E: The repository is not signed." >&2
  exit 100
fi
count=$(cat "$WORK/locked" 2>/dev/null || echo "$LOCKED_UPDATES")
if [ "$count" != 0 ]; then
  [ "$count" -gt 0 ] && echo $((count - 1)) >"$WORK/locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2
  exit 100
fi
exit 0
SH
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

failures=0
# run <name> <expected exit: 0 or nonzero> [VAR=value...]
run() {
  local name=$1 expect=$2
  shift 2
  rm -f "$work/calls" "$work/locked"
  env PATH="$work/bin:$PATH" WORK="$work" MISSING=xdotool LOCKED_UPDATES=0 "$@" \
    bash "$setup" --tests >"$work/out" 2>&1
  local rc=$?
  if { [ "$expect" = 0 ] && [ $rc -ne 0 ]; } || { [ "$expect" != 0 ] && [ $rc -eq 0 ]; }; then
    echo "$name: exit $rc"; cat "$work/out"; failures=$((failures + 1))
  fi
}
expect() {  # expect <name> <what> <condition...>
  local name=$1 what=$2
  shift 2
  "$@" || { echo "$name: $what"; echo "calls:"; cat "$work/calls" 2>/dev/null; cat "$work/out"; failures=$((failures + 1)); }
}
calls() { grep -c "$1" "$work/calls" 2>/dev/null || true; }

run nothing-missing 0 MISSING=none
expect nothing-missing "apt-get was called" [ ! -e "$work/calls" ]

run lock-released 0 LOCKED_UPDATES=1
expect lock-released "update not tried again" [ "$(calls ' update')" = 2 ]
expect lock-released "did not say it waits" grep -q "Waiting for another package manager" "$work/out"
expect lock-released "install not of the missing package alone, with a lock timeout" \
  grep -qx -- "-o DPkg::Lock::Timeout=900 install -y -qq xdotool" "$work/calls"

run lock-held 1 LOCKED_UPDATES=-1 SETUP_LOCK_WAIT=5
expect lock-held "installed although the lists stayed locked" [ "$(calls ' install ')" = 0 ]
expect lock-held "the lock's message is not shown" grep -q "Could not get lock" "$work/out"

run other-error 1 UPDATE_ERROR=1
expect other-error "tried again on an error that is not the lock" [ "$(calls ' update')" = 1 ]
expect other-error "the error is not shown" grep -q "not signed" "$work/out"

[ $failures -eq 0 ] && echo "setup.sh: installs only what is missing, waits for the lock, gives up, fails on errors"
exit $((failures > 0))
