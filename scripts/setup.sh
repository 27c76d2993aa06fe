#!/usr/bin/env bash
# Installs what Trelvik needs to build, run and test on Debian 12, and only
# what is missing. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  libx11-dev libxext-dev libxfixes-dev libxtst-dev
  libasound2-dev libasound2-plugins
  libx264-dev libyuv-dev libmp3lame-dev libsamplerate0-dev
  fonts-wqy-zenhei
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev xvfb xdotool x11-utils ffmpeg pulseaudio alsa-utils trayer openbox adwaita-icon-theme)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
