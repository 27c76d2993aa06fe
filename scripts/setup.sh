#!/usr/bin/env bash
# Installs what Trelvik needs to build, run and test on Debian 12, and only
# what is missing. Safe to run again.
set -euo pipefail

bare_packages=()
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  libx11-dev libxext-dev libxfixes-dev libxrandr-dev libxtst-dev
  libasound2-dev libasound2-plugins
  libglib2.0-dev libpipewire-0.3-dev
  libx264-dev libyuv-dev libmp3lame-dev
  fonts-wqy-zenhei
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev xvfb xdotool x11-utils ffmpeg pulseaudio alsa-utils trayer openbox adwaita-icon-theme)
  # The headless Wayland test desktop. Without their recommendations: those
  # would bring pipewire-pulse, which takes PulseAudio's place.
  bare_packages+=(mutter xwayland x11-xserver-utils pipewire wireplumber xdg-desktop-portal python3-gi
                 python3-gi-cairo gir1.2-gtk-3.0)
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
$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
[ ${#missing_bare[@]} -eq 0 ] ||
  $sudo apt-get install -y -qq --no-install-recommends "${missing_bare[@]}" >/dev/null
