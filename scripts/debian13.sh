#!/usr/bin/env bash
# Debian 13 run: makes (or reuses) a Debian 13 (trixie) root with debootstrap
# under a cache folder, clones this checkout's HEAD afresh into it, and runs
# the README's test command there (or the command given), as a user of
# Debian 13 would. By hand before each stop, like scripts/tsan.sh.
#
#   scripts/debian13.sh [command...]
#
# The command runs as root inside the root, in the clone (/root/trelvik), e.g.
# `scripts/debian13.sh scripts/test.sh -R package` or
# `scripts/debian13.sh bash -c 'scripts/setup.sh --tests && bash'`.
# Without a command it is scripts/test.sh. Uncommitted changes are not in the
# clone: commit them first.
#
# TRELVIK_DEBIAN13_ROOT  the root (default /var/cache/trelvik/debian13); made
#                        when it is missing or was left half made
# TRELVIK_DEBIAN_MIRROR  the archive to bootstrap from (default: the one apt
#                        uses on this machine, else deb.debian.org)
#
# Mounted while the command runs, and unmounted on every way out: /proc,
# /sys, /dev, /dev/pts, /dev/shm, a tmpfs on /run and on /tmp, and a ccache
# folder kept beside the root (so that a second run builds from the cache).
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD
root=${TRELVIK_DEBIAN13_ROOT:-/var/cache/trelvik/debian13}
cache=$(dirname "$root")
ready=$root/etc/trelvik-root-ready

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

seconds() { date +%s; }
took() { echo "debian13: $1 took $(($(seconds) - $2)) s" >&2; }

# The archive this machine's apt uses: the first Debian archive URI of
# sources.list.d/*.sources or sources.list (not the security archive).
host_mirror() {
  {
    sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | tr ' ' '\n'
    sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
  } | grep -E '/debian/?$' | head -n1 || true
}

make_root() {
  local mirror started
  mirror=${TRELVIK_DEBIAN_MIRROR:-$(host_mirror)}
  mirror=${mirror:-http://deb.debian.org/debian}
  mirror=${mirror%/}
  local needs=()
  command -v debootstrap >/dev/null || needs+=(debootstrap)
  [ -e /usr/share/keyrings/debian-archive-trixie-stable.gpg ] || needs+=(debian-archive-keyring)
  if [ ${#needs[@]} -gt 0 ]; then
    $sudo apt-get install -y -qq "${needs[@]}" >/dev/null
  fi
  echo "debian13: making a Debian 13 root in $root from $mirror" >&2
  $sudo rm -rf --one-file-system "$root"
  $sudo mkdir -p "$root"
  started=$(seconds)
  # ccache is not the project's need but the script's: a fresh clone is
  # built anew each run, and the cache makes that take minutes less.
  $sudo debootstrap --variant=minbase --include=ca-certificates,ccache \
    --keyring=/usr/share/keyrings/debian-archive-keyring.gpg trixie "$root" "$mirror" >&2
  took debootstrap "$started"
  # The release's updates and security fixes, as an installed system has
  # them. The security archive lies beside the main one on Debian's mirrors.
  $sudo tee "$root/etc/apt/sources.list" >/dev/null <<EOF
deb $mirror trixie main
deb $mirror trixie-updates main
deb ${mirror%/debian}/debian-security trixie-security main
EOF
  echo trixie | $sudo tee "$root/etc/hostname" >/dev/null
  $sudo touch "$ready"
}

[ -e "$ready" ] || make_root

mounted=()
cleanup() {
  local i
  # Innermost first; a lazy unmount where something still holds a mount
  # (a process the command left behind) so that the root is never left
  # with the machine's /dev or /proc in it.
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    $sudo umount -R "${mounted[i]}" 2>/dev/null || $sudo umount -R -l "${mounted[i]}" || true
  done
  mounted=()
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mount_in() { # mount_in PATH-IN-ROOT mount-arguments...
  local target=$root$1
  shift
  $sudo mkdir -p "$target"
  $sudo mount "$@" "$target"
  mounted+=("$target")
  # A bind of a shared mount (systemd makes / shared) would pass the mounts
  # made under it back to the machine's own /dev or /sys: receive only.
  case " $* " in *" --bind "* | *" --rbind "*) $sudo mount --make-rslave "$target" ;; esac
}

for path in /proc /sys /dev /dev/pts /run /tmp /root/.ccache; do
  if mountpoint -q "$root$path"; then
    echo "debian13: $root$path is still mounted (another run of this script?)" >&2
    exit 1
  fi
done
mount_in /proc -t proc proc
mount_in /sys --rbind /sys
mount_in /dev --bind /dev
mount_in /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts
mount_in /dev/shm -t tmpfs -o mode=1777,nosuid,nodev shm
mount_in /run -t tmpfs -o mode=755,nosuid,nodev run
mount_in /tmp -t tmpfs -o mode=1777,nosuid,nodev tmp
$sudo mkdir -p "$cache/ccache"
mount_in /root/.ccache --bind "$cache/ccache"
$sudo cp /etc/resolv.conf "$root/etc/resolv.conf"

# A fresh clone of the checkout's HEAD, made from outside (git is not in the
# root until the command installs it).
clone=$root/root/trelvik
$sudo rm -rf --one-file-system "$clone"
$sudo git clone -q --no-hardlinks "$checkout" "$clone"
echo "debian13: testing $(git -C "$checkout" log -1 --format='%h %s')" >&2

[ $# -gt 0 ] || set -- scripts/test.sh
started=$(seconds)
status=0
$sudo env -i HOME=/root TERM="${TERM:-dumb}" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 CCACHE_DIR=/root/.ccache \
  CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache \
  chroot "$root" /bin/bash -c 'cd /root/trelvik && exec "$@"' bash "$@" || status=$?
took "the command in the root" "$started"
exit "$status"
