#!/usr/bin/env bash
# Installs the Debian packages the player needs to build, run and test, where they are missing;
# with "windows", those of the Windows program's cross build and of its tests under Wine; with
# "arm64", the tools of the arm64 cross build and of its virtual machine, only where installing
# them changes none of the packages that are here. Debian 12 (bookworm) and Debian 13 (trixie)
# alike: Clang and LLVM are the release's own (the clang and llvm packages: 14 on Debian 12, 19 on
# Debian 13); clang-format is version 19 on both, so that both check the format alike; the aarch64
# compilers are GCC 12 on both, the compiler of the arm64 root's Debian 12.
set -euo pipefail

linux=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-qpa-plugins qt6-wayland libsdl2-dev libsndfile1-dev libasound2-dev libx11-dev libxcb1-dev
    libxfixes-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang llvm libclang-rt-dev clang-format-19
    xvfb xdotool x11-utils imagemagick fonts-liberation openbox
    sway wtype libwayland-dev
    dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 playerctl
    pulseaudio pulseaudio-utils pipewire pipewire-bin wireplumber
    dpkg-dev file lintian desktop-file-utils appstream mmdebstrap
    fuse3 python3-fusepy
)
windows=(
    cmake make googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine locales
    xvfb xdotool x11-utils imagemagick pulseaudio pulseaudio-utils zip nsis
    fuse3 python3-fusepy libxfixes3
)
arm64=(g++-12-aarch64-linux-gnu qemu-user-static arch-test mmdebstrap qemu-system-arm cpio)
case ${1:-} in
windows) packages=("${windows[@]}") ;;
arm64) packages=("${arm64[@]}") ;;
*) packages=("${linux[@]}") ;;
esac

# The release, as the system names it.
release=unknown
if [ -r /etc/os-release ]; then
    # shellcheck disable=SC1091 # the system's
    release=$(. /etc/os-release && echo "${PRETTY_NAME:-$ID $VERSION_ID}")
fi
case $release in
*"Debian GNU/Linux 12"* | *"Debian GNU/Linux 13"*) ;;
*) echo "deps.sh: this is $release; the project is built and tested on Debian 12 and 13, so some packages may be missing here" >&2 ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "deps.sh: $release: installing ${missing[*]}"
    apt_get update -q
    if [ "${1:-}" = arm64 ]; then
        plan=$(apt_get install -s -q --no-install-recommends "${missing[@]}")
        if grep -E '^(Remv|Inst [^ ]+ \[)' <<<"$plan"; then
            echo "deps.sh: installing ${missing[*]} would change the packages above: not done" >&2
            exit 1
        fi
    fi
    apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

[ ${#missing[@]} -gt 0 ] || echo "deps.sh: $release: every package${1:+ for $1} is installed"

# Wine shows Cyrillic file names and captions only in a Russian locale of the C library.
if [ "${1:-}" = windows ] && ! locale -a | grep -qix 'ru_RU.utf8'; then
    "${sudo[@]}" sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen
    "${sudo[@]}" locale-gen
fi
