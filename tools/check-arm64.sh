#!/usr/bin/env bash
# The player on 64-bit ARM Linux. Installs what is missing (only tools whose installation changes
# none of the packages here), makes the arm64 Debian root once (kept in build-arm64-cache/ for its
# package list), cross-builds the player, its sound library, the tests and the benchmarks into
# build-arm64/ on that root, builds the arm64 package and checks it with lintian, and then runs
# tests/arm64/suites.sh in an arm64 virtual machine: the headless and offscreen suites, the
# real-window tests, the package installed and played; then the package on a clean arm64 root
# (tests/arm64/clean_root_test.sh). One line per result; fails on any failure.
# usage: tools/check-arm64.sh [BUILD]   (BUILD: inside this tree, which the machine shares)
set -euo pipefail
trap 'echo "check-arm64.sh: failed: $BASH_COMMAND" >&2' ERR
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-arm64}")
[[ "$build" = "$root"/* ]] || {
    echo "check-arm64.sh: $build is not inside $root, which the arm64 machine sees" >&2
    exit 2
}
# mmdebstrap and the namespaces with the machine's users mapped one to one need root.
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"
"$root/tools/deps.sh"
"$root/tools/deps.sh" arm64
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

arm64=$("$root/tools/arm64-root.sh" "$root/build-arm64-cache")
export PROJECT1_ARM64_ROOT=$arm64/root
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_WERROR=ON -DPROJECT1_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$jobs"
echo "arm64: the player, its sound library, the tests and the benchmarks built in $build"

deb=$("$root/tools/package.sh" --arch arm64 | tail -n 1)
lintian --fail-on error,warning "$deb" >"$build/lintian.log" 2>&1 || {
    echo "check-arm64.sh: lintian finds errors or warnings in $deb:" >&2
    grep -v '^running with root' "$build/lintian.log" >&2
    exit 1
}
echo "arm64: $(basename "$deb"), lintian clean: depends on $(dpkg-deb -f "$deb" Depends)"

# The machine's work takes minutes under emulation; one still running after an hour hangs.
"$root/tools/arm64-vm.sh" "$arm64" 3600 bash "$root/tests/arm64/suites.sh" "$build" "$deb"
# The package on a clean arm64 Debian, with its dependencies from the package mirror.
"$root/tests/arm64/clean_root_test.sh" "$deb" "$build" "$arm64"
echo "arm64 tests passed."
