#!/usr/bin/env bash
# Installs what is missing, builds the player and runs every test: once as built, once more with
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzzing run; on Debian 12, the
# build, its tests and its package once more on Debian 13; then the Windows program's cross build
# and its tests under Wine, and the arm64 program's in an arm64 virtual machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The code as clang-format writes it.
"$root/tools/format.sh" --check

"$root/tools/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
# The Debian package and the installed player (installs it on this machine and removes it again),
# then the package alone on a clean root of this machine's release (kept in build-clean-roots/).
"$root/tests/install/install_test.sh" "$root/build"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
"${sudo[@]}" "$root/tests/install/clean_root_test.sh" "$root"/build/package/project1_*.deb "$root/build" \
    "$codename" "$root/build-clean-roots"

# The sanitizers' build is Clang's, with warnings as errors as every build: one build shows the
# code free of warnings with Clang as with GCC, and runs the suite under the sanitizers.
CC=clang CXX=clang++ "$root/tools/build.sh" "$root/build-asan" -DPROJECT1_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

if [ -x "$root/fuzz/run_short.sh" ]; then
    "$root/fuzz/run_short.sh" "$root/build-fuzz"
fi

# The build, the suites and the package on Debian 13, in a Debian 13 root, unless this machine is
# Debian 13 itself (the legs above are that then).
if ! grep -qx 'VERSION_ID="13"' /etc/os-release; then
    "$root/tools/check-debian13.sh" "$root/build-debian13" "$root/build"
fi

# The Windows program, cross-built, and its tests under Wine.
"$root/tools/check-windows.sh" "$root/build-windows"
"$root/tools/check-arm64.sh" "$root/build-arm64" # the arm64 program, tested in an arm64 virtual machine
echo "All tests passed."
