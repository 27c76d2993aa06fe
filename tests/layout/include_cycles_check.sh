#!/bin/sh
# The folders of the program depend on each other in one direction only: no
# folder includes a header of a folder that includes one of its own, over any
# number of steps, and platform/ includes nothing of the system. Reads the
# #include lines of the sources and sorts the folders topologically.
cd "${TRELVIK_SOURCE_DIR:-$(dirname "$0")/../..}" || exit 1
# Every folder of the program, tests and benchmarks aside; all but the
# platform layer, the codec module and the tools are the system's.
folders=$(for d in */; do
  case "$d" in tests/|bench/|build*/|cmake/|scripts/) ;; *) printf '%s ' "${d%/}" ;; esac
done)
system=$(for d in $folders; do
  case "$d" in platform|x264vfw|tools) ;; *) printf '%s ' "$d" ;; esac
done)

edges=$(for from in $folders; do
  grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/' "$from" \
       --include='*.h' --include='*.cpp' 2>/dev/null |
    sed -E 's/.*"([a-z0-9_]+)\/$/\1/' | sort -u |
    while read -r to; do
      case " $folders " in *" $to "*) [ "$to" != "$from" ] && echo "$from $to" ;; esac
    done
done)

status=0
for folder in $system; do
  if echo "$edges" | grep -qx "platform $folder"; then
    echo "platform/ includes $folder/"
    status=1
  fi
done
# tsort names the folders of every loop it finds on its standard error.
if ! echo "$edges" | tsort >/dev/null 2>"${TMPDIR:-/tmp}/include_cycles.$$"; then
  echo "the folders include each other:"
  cat "${TMPDIR:-/tmp}/include_cycles.$$"
  status=1
fi
rm -f "${TMPDIR:-/tmp}/include_cycles.$$"
[ $status -eq 0 ] && echo "folder includes:" $(echo "$edges" | tr ' ' '>' )
exit $status
