#!/usr/bin/env bash
# Installs what is missing, cross-builds the Windows program and its tests into build-windows/
# (the program is build-windows/Project1.exe) and runs the tests under Wine, in a fresh Wine
# prefix of their own with the drives the tests expect.
set -euo pipefail
trap 'echo "check-windows.sh: failed: $BASH_COMMAND" >&2' ERR
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
"$root/tools/deps.sh" windows

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEARCH=win64
# No sound driver unless a test asks for one (a private sound server), no Mono or Gecko
# installers, and the Russian locale in which Wine shows Cyrillic names.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d"
export LC_ALL=ru_RU.UTF-8
unset DISPLAY

mkdir -p "$build"
"$root/tests/win32/wine_prefix.sh" "$WINEPREFIX" "$build/drives"
# One wine server for the whole run, with its services started before the tests: otherwise every
# test waits seconds for its own, and the services that a test would start keep its output open.
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit >/dev/null 2>&1 </dev/null

# The benchmarks are built too, so that they keep building; bench/windows.sh runs them.
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_WERROR=ON -DPROJECT1_BENCHMARKS=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
echo "Windows tests passed."
