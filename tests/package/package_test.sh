#!/usr/bin/env bash
# The Debian package as a user gets it: built from the build tree, checked
# (file list, dependencies, lintian, the desktop entry and AppStream data and
# the ids that tie them to the icon),
# installed, and the installed `trelvik` started with a fresh home folder on
# the harness's display: the panel appears, a recording made through it lands
# in ~/Videos/Trelvik and plays, and a second start brings the first panel to
# the front. Removing the package takes all of it away again.
#
#   package_test.sh <build folder>
#
# As root, on a machine without a trelvik package, the package is installed
# on the machine (only files under /usr) and removed again afterwards;
# otherwise it is unpacked into a scratch root and started from there.
set -euo pipefail

build=$(cd "$1" && pwd)
work="$HARNESS_DIR/package"
mkdir -p "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== [${SECONDS}s] $*"; }

# Polling rounds of 0.1 s: a guard against hanging, not a time limit.
poll() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

step "build the package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/trelvik_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$work/out")"

step "file list"
# Everything but folders, with its mode and owner.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3 >"$work/files"
sort -k3 >"$work/expected" <<LIST
-rwxr-xr-x root/root ./usr/bin/trelvik
-rwxr-xr-x root/root ./usr/libexec/trelvik/trelvik
-rw-r--r-- root/root ./usr/libexec/trelvik/trelvik-ddraw.so
-rw-r--r-- root/root ./usr/libexec/trelvik/x264vfw.dll
-rw-r--r-- root/root ./usr/share/applications/org.trelvik.Trelvik.desktop
-rw-r--r-- root/root ./usr/share/doc/trelvik/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/trelvik/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/16x16/apps/org.trelvik.Trelvik.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/22x22/apps/org.trelvik.Trelvik.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/24x24/apps/org.trelvik.Trelvik.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/org.trelvik.Trelvik.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/org.trelvik.Trelvik.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/org.trelvik.Trelvik.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/org.trelvik.Trelvik.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/org.trelvik.Trelvik.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/org.trelvik.Trelvik.svg
-rw-r--r-- root/root ./usr/share/man/man1/trelvik.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/org.trelvik.Trelvik.metainfo.xml
LIST
diff -u "$work/expected" "$work/files" || fail "the package holds other files than expected"

step "dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The packages of the libraries that the program and its two modules link,
# as dpkg-shlibdeps found them (patterns). Debian 13 renamed the libraries
# whose interface holds a time_t (64-bit time): libqt6core6t64, libasound2t64.
for lib in libc6 'libstdc\+\+6' libqt6core6 libqt6gui6 libqt6widgets6 libx11-6 libxext6 \
           libxfixes3 libasound2 libmp3lame0 'libx264-[0-9]+' 'libyuv[0-9]+'; do
  grep -Eq "(^|, )$lib(t64)?( \([^)]+\))?(,|$)" <<<"$depends" || fail "Depends lacks $lib"
done
# All of them met by what is installed here, where Trelvik was built.
printf 'Source: trelvik\n' >"$work/control"
dpkg-checkbuilddeps -d "$depends" "$work/control" || fail "Depends not met on this machine"
[ "$(dpkg-deb -f "$deb" Package Architecture Section)" = "Package: trelvik
Architecture: amd64
Section: video" ] || fail "control fields: $(dpkg-deb -f "$deb" Package Architecture Section)"

step "lintian"
# Warnings and notes are shown; an error (or lintian failing) fails.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

step "desktop entry and AppStream data"
dpkg-deb -x "$deb" "$work/unpacked"
desktop-file-validate "$work/unpacked/usr/share/applications/org.trelvik.Trelvik.desktop"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/org.trelvik.Trelvik.metainfo.xml"

step "the ids match"
# The AppStream data names the desktop entry, and the entry names the icon,
# which is there as a drawing and as a picture of its size at every size.
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' \
  "$work/unpacked/usr/share/metainfo/org.trelvik.Trelvik.metainfo.xml")
entry="$work/unpacked/usr/share/applications/$launchable"
[ -n "$launchable" ] && [ -f "$entry" ] || fail "the AppStream data launches '$launchable', which is not in the package"
icon=$(sed -n 's/^Icon=//p' "$entry")
icons="$work/unpacked/usr/share/icons/hicolor"
[ -f "$icons/scalable/apps/$icon.svg" ] || fail "no drawing of the icon '$icon'"
for size in 16 22 24 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} picture of the icon '$icon'"
  # A PNG's width and height: the 4-byte numbers at bytes 16 and 20.
  read -r -a dims <<<"$(od -An -tu1 -j16 -N8 "$png")"
  width=$(((dims[0] << 24) | (dims[1] << 16) | (dims[2] << 8) | dims[3]))
  height=$(((dims[4] << 24) | (dims[5] << 16) | (dims[6] << 8) | dims[7]))
  [ "${width}x${height}" = "${size}x${size}" ] || fail "$png is ${width}x${height}"
done

installed=0
remove() {
  [ "$installed" = 1 ] || return 0
  installed=0
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 trelvik >"$work/purge.log" 2>&1 \
    || { cat "$work/purge.log" >&2; return 1; }
}
trap remove EXIT
if [ "$(id -u)" = 0 ]; then
  # One run at a time installs the package on the machine: another one
  # waits here, and then finds nothing of the first one left.
  exec 9>/tmp/trelvik-package-test.lock
  flock 9
fi
if [ "$(id -u)" = 0 ] && ! dpkg-query -W trelvik >/dev/null 2>&1; then
  step "install on the machine"
  root=""
  # The dependencies are met (above): the package is all that gets installed.
  # Whatever an install that fails half-way leaves is purged too.
  installed=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "$deb" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "installing the package failed"; }
  [ "$(command -v trelvik)" = /usr/bin/trelvik ] || fail "trelvik on the PATH is $(command -v trelvik)"
else
  step "unpack into a scratch root"
  root="$work/unpacked"
fi

private="$root/usr/libexec/trelvik"
home="$work/home"
mkdir -p "$home"
export HOME="$home"
unset XDG_CONFIG_HOME XDG_VIDEOS_DIR
pids=()
cleanup() {
  set +e
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  remove
}
trap cleanup EXIT

# A desktop as users have it: a window manager.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll managed || { cat "$work/openbox.log" >&2; fail "the window manager did not start"; }

step "start the installed trelvik with a fresh home folder"
"$root/usr/bin/trelvik" 2>"$work/first.err" &
first=$!
pids+=("$first")
panel_window() { window=$(xdotool search --onlyvisible --name '^Trelvikv1\.0$' 2>/dev/null | head -n1) && [ -n "$window" ]; }
poll panel_window || { cat "$work/first.err" >&2; fail "no panel appeared"; }
panel=$window
folder="$home/Videos/Trelvik"
[ "$(readlink /proc/$first/cwd)" = "$folder" ] || fail "runs in $(readlink /proc/$first/cwd), not $folder"
[ "$(readlink /proc/$first/exe)" = "$private/trelvik" ] || fail "runs $(readlink /proc/$first/exe)"
[ "$(readlink "$folder/x264vfw.dll")" = "$private/x264vfw.dll" ] || fail "x264vfw.dll in $folder: $(ls -l "$folder")"

step "record through the panel"
recording() { grep -qsx recording /proc/"$first"/task/*/comm; }
not_recording() { ! recording; }
xdotool windowfocus --sync "$panel" key space   # the panel opens with the focus on Start
poll recording || fail "the recording did not start"
sleep 2
# The modules come from the private folder, not from anywhere else.
for module in x264vfw.dll trelvik-ddraw.so; do
  grep -q " $private/$module\$" /proc/"$first"/maps || fail "$module is not loaded from $private"
done
xdotool windowfocus --sync "$panel" key Tab space
poll not_recording || fail "the recording did not end"
shopt -s nullglob
avis=("$folder"/*.avi)
[ ${#avis[@]} = 1 ] || fail "expected one recording in $folder: $(ls "$folder")"
streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name -of csv=p=0 -- "${avis[0]}")
[ "$(sort <<<"$streams")" = "$(printf 'h264,video\nmp3,audio')" ] || fail "streams: $streams"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 -- "${avis[0]}")
[ "$frames" -gt 10 ] || fail "only $frames video frames decoded"
errors=$(ffmpeg -v error -i "${avis[0]}" -f null - 2>&1)
[ -z "$errors" ] || fail "decoding: $errors"
echo "recorded ${avis[0]#$home/}: $frames frames"

step "a second start brings the first panel back to the front"
# Minimised; and this time the user has a videos folder of their own.
xdotool windowminimize --sync "$panel"
! panel_window || fail "the panel is still shown after minimising"
mkdir -p "$home/.config"
echo 'XDG_VIDEOS_DIR="$HOME/Filme"' >"$home/.config/user-dirs.dirs"
rc=0
"$root/usr/bin/trelvik" 2>"$work/second.err" || rc=$?
[ "$rc" = 1 ] || { cat "$work/second.err" >&2; fail "the second start ended with $rc, not 1"; }
active() { panel_window && [ "$window" = "$panel" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$panel" ]; }
poll active || fail "the first panel was not brought back to the front"
[ "$(readlink "$home/Filme/Trelvik/x264vfw.dll")" = "$private/x264vfw.dll" ] \
  || fail "the videos folder of user-dirs.dirs was not used"
kill -0 "$first" || fail "the first copy ended"

step "close the panel"
xdotool windowfocus --sync "$panel" key Escape
rc=0
wait "$first" || rc=$?
[ "$rc" = 0 ] || fail "the panel closed with $rc"

if [ "$installed" = 1 ]; then
  step "remove the package"
  remove
  while read -r _ _ path; do
    [ ! -e "${path#.}" ] || fail "${path#.} is still there after removal"
  done <"$work/files"
  for dir in /usr/libexec/trelvik /usr/share/doc/trelvik; do
    [ ! -e "$dir" ] || fail "$dir is still there after removal"
  done
  [ -f "${avis[0]}" ] || fail "the recording went with the package"
fi
echo "== [${SECONDS}s] PASS"
