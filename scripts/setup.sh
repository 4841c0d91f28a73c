#!/usr/bin/env bash
# Installs what Korvani needs to build, test and run on Debian 12. Safe to run again: it only
# installs packages that are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-private-dev qt6-multimedia-dev gstreamer1.0-plugins-good
  libjpeg62-turbo-dev libx11-dev libxcb1-dev libxcb-keysyms1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev
  libzip-dev libxlsxwriter-dev
  fonts-wqy-microhei fonts-noto-cjk
  xvfb xauth xdotool x11-utils poppler-utils imagemagick zip
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  qt6-translations-l10n librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
