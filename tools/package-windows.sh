#!/usr/bin/env bash
# Cross-builds the Windows program and packs it for Windows users in two ways, in build-windows/:
# Project1-setup.exe, the installer (src/win32/Project1.nsi), and Project1-windows.zip, with
# Project1.exe, which needs no library beyond the system's, and a short read-me.
# usage: tools/package-windows.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
"$root/tools/deps.sh" windows

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target Project1 installer
exe=$build/Project1.exe

# Every library the program loads must come with Windows itself.
"$root/tests/win32window/imports_test.sh" "$exe"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/Project1"
x86_64-w64-mingw32-strip -o "$stage/Project1/Project1.exe" "$exe"
# The read-me with Windows line ends, for Notepad.
sed 's/$/\r/' >"$stage/Project1/README.txt" <<'TEXT'
Project1: a small player for wave files (.wav)

Run Project1.exe; it needs no installation and no other files (Project1-setup.exe installs it
with a Start-menu entry instead). Pick a drive and a folder,
choose a wave file in the list on the left and press Play; Stop stops it. "Добавить выбранную
музыку" copies the folder's files, as full paths, into the playlist at the top right, and
"Играть выбранную музыку" plays the entry chosen there.

It runs on 64-bit Windows, plays through the system's sound service, reads only the files you
choose and writes nothing: no settings, no registry entries. To remove it, delete the folder.
TEXT
zip="$build/Project1-windows.zip"
rm -f "$zip"
(cd "$stage" && zip -q -X -r "$zip" Project1)
echo "$build/Project1-setup.exe"
echo "$zip"
