#!/bin/sh
# The folders of the program depend on each other in one direction only: no
# folder includes a header of a folder that includes one of its own, over any
# number of steps, and platform/ includes nothing of the system. Each folder
# under platform/ counts as a folder of its own, so the layers inside the
# platform are held to the same rule. Reads the #include lines of the
# sources and sorts the folders topologically.
cd "${TRELVIK_SOURCE_DIR:-$(dirname "$0")/../..}" || exit 1
# Every folder of the program, tests and benchmarks aside, with platform/
# split into its subfolders; all but the platform layer, the codec module
# and the tools are the system's.
folders=$(for d in */; do
  case "$d" in
    tests/|bench/|build*/|cmake/|scripts/) ;;
    platform/) for p in platform/*/; do printf '%s ' "${p%/}"; done ;;
    *) printf '%s ' "${d%/}" ;;
  esac
done)
system=$(for d in $folders; do
  case "$d" in platform/*|x264vfw|tools) ;; *) printf '%s ' "$d" ;; esac
done)

# An include names the folder it reaches by its first path component, or by
# its first two under platform/.
edges=$(for from in $folders; do
  grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/([a-z0-9_]+/)?' "$from" \
       --include='*.h' --include='*.cpp' 2>/dev/null |
    sed -E 's/^[^"]*"//; s#^(platform/[a-z0-9_]+)/.*#\1#; /^platform\//!s#/.*##' | sort -u |
    while read -r to; do
      case " $folders " in *" $to "*) [ "$to" != "$from" ] && echo "$from $to" ;; esac
    done
done)

status=0
for folder in $system; do
  if echo "$edges" | grep -qE "^platform/[a-z0-9_]+ $folder\$"; then
    echo "platform/ includes $folder/:" $(echo "$edges" | grep -E "^platform/[a-z0-9_]+ $folder\$" | cut -d' ' -f1)
    status=1
  fi
done
# The platform's shared vocabulary lies beneath everything else: it
# includes no other folder of ours.
leaf=$(echo "$edges" | grep '^platform/types ' | cut -d' ' -f2)
if [ -n "$leaf" ]; then
  echo "platform/types/ includes" $leaf
  status=1
fi
# tsort names the folders of every loop it finds on its standard error.
if ! echo "$edges" | tsort >/dev/null 2>"${TMPDIR:-/tmp}/include_cycles.$$"; then
  echo "the folders include each other:"
  cat "${TMPDIR:-/tmp}/include_cycles.$$"
  status=1
fi
rm -f "${TMPDIR:-/tmp}/include_cycles.$$"
[ $status -eq 0 ] && echo "folder includes:" $(echo "$edges" | tr ' ' '>' )
exit $status
