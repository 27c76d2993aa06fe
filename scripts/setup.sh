#!/usr/bin/env bash
# Installs what Trelvik needs to build, run and test on Debian 12 or 13, and only
# what is missing. Safe to run again.
# While another apt or dpkg holds its lock, the script waits for it (up to
# SETUP_LOCK_WAIT seconds, 900 unless set) instead of failing at once.
set -euo pipefail

bare_packages=()
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  libx11-dev libxext-dev libxfixes-dev libxrandr-dev libxtst-dev
  libasound2-dev libasound2-plugins
  libglib2.0-dev libpipewire-0.3-dev
  libx264-dev libyuv-dev libmp3lame-dev libsamplerate0-dev
  fonts-wqy-zenhei
)
# --kde (beside --tests) adds the KDE Plasma test desktop
# (scripts/kde-session.sh), which only the kde_* tests use; Debian has
# Plasma 6 from 13 on, and without it those tests skip themselves.
tests=0 kde=0
for option in "$@"; do
  case "$option" in
    --tests) tests=1 ;;
    --kde) kde=1 ;;
  esac
done
release=$(. /etc/os-release && echo "${VERSION_ID:-0}")
if [ "$kde" = 1 ] && [ "${release%%.*}" -ge 13 ] 2>/dev/null; then
  # kwin-common holds kwin's plugins (global shortcuts, screencast) and
  # plasma-workspace the QML modules of the portal's Share Screen dialog;
  # kwin's fake input is driven from Python through pywayland.
  bare_packages+=(kwin-wayland kwin-common plasma-workspace xdg-desktop-portal-kde xdg-desktop-portal
                 xwayland pipewire wireplumber plasma-wayland-protocols python3-pywayland
                 python3-cffi-backend python3-gi)
fi
if [ "$tests" = 1 ]; then
  packages+=(libgtest-dev xvfb xdotool x11-utils ffmpeg pulseaudio alsa-utils trayer openbox adwaita-icon-theme)
  # A second reader of the recordings: GStreamer's AVI demuxer and MP3 decoder,
  # and its H.264 parser and decoder.
  packages+=(gstreamer1.0-tools gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav)
  # Building and checking the Debian package.
  packages+=(dpkg-dev lintian appstream desktop-file-utils xdg-user-dirs)
  # The headless Wayland test desktop. Without their recommendations: those
  # would bring pipewire-pulse, which takes PulseAudio's place.
  bare_packages+=(mutter xwayland x11-xserver-utils pipewire wireplumber xdg-desktop-portal python3-gi
                 python3-gi-cairo gir1.2-gtk-3.0)
  # The headless sway desktop of the region frame's test, and its screenshots.
  bare_packages+=(sway grim)
  # The real GNOME test desktop (scripts/gnome-session.sh) wants gnome-shell
  # 48 or later, which Debian has from 13 on; its dialogs are read with
  # tesseract. On Debian 12 those tests skip themselves.
  if [ "${release%%.*}" -ge 13 ] 2>/dev/null; then
    bare_packages+=(gnome-shell xdg-desktop-portal-gnome tesseract-ocr tesseract-ocr-eng python3-numpy)
  fi
  # What every GNOME or KDE desktop with Qt 6 programs has, and what changes
  # how Qt behaves there: with its Wayland platform installed, a Qt program
  # that does not choose its platform takes Wayland on a Wayland desktop.
  packages+=(qt6-wayland)
fi

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_bare < <(missing_of "${bare_packages[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]} ${missing_bare[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

lock_wait=${SETUP_LOCK_WAIT:-900}
lock_poll=5

# DPkg::Lock::Timeout makes apt-get wait for the dpkg lock, but not apt-get
# update for the package lists' lock: that gives up at once while another
# update runs, so it is tried again while that lock is the reason.
update_lists() {
  local log waited=0
  log=$(mktemp)
  until $sudo env LC_ALL=C apt-get -o DPkg::Lock::Timeout="$lock_wait" update -qq 2>"$log"; do
    if ! grep -q "Could not get lock" "$log" || [ "$waited" -ge "$lock_wait" ]; then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "Waiting for another package manager to finish..."
    sleep "$lock_poll"
    waited=$((waited + lock_poll))
  done
  cat "$log" >&2
  rm -f "$log"
}

update_lists
[ ${#missing[@]} -eq 0 ] ||
  $sudo apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -qq "${missing[@]}" >/dev/null
[ ${#missing_bare[@]} -eq 0 ] ||
  $sudo apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -qq --no-install-recommends "${missing_bare[@]}" >/dev/null
