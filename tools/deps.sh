#!/usr/bin/env bash
# Installs the Debian packages the player needs to build, run and test, where they are missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-qpa-plugins libsdl2-dev libsndfile1-dev libx11-dev libxcb1-dev libxfixes-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev clang-format-14 llvm-14
    xvfb xdotool x11-utils imagemagick fonts-liberation openbox
    dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
    pulseaudio pulseaudio-utils
    dpkg-dev lintian desktop-file-utils appstream mmdebstrap
    fuse3 python3-fusepy
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
