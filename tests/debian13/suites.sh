#!/usr/bin/env bash
# The Debian 13 leg, inside the Debian 13 root (tools/check-debian13.sh runs it there with
# tools/in-root.sh): tools/deps.sh finds every package there, the format check gives the verdict
# it gives on Debian 12, the tree is built by Debian 13's GCC with warnings as errors, every suite
# runs through CTest (headless, offscreen, the real window on Xvfb), and the package built there,
# its dependencies read from Debian 13's libraries, is checked, installed with apt, played from its
# menu entry and removed (tests/install/install_test.sh). Fails on the first failure.
# usage: suites.sh BUILD
set -euo pipefail
build=$(realpath -m "$1")
tree=$(cd "$(dirname "$0")/../.." && pwd)
trap 'echo "debian13: failed: $BASH_COMMAND" >&2' ERR
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
. /etc/os-release
echo "debian13: $PRETTY_NAME, $(nproc) cores, $(g++ --version | head -n 1)"

"$tree/tools/deps.sh"
"$tree/tools/format.sh" --check
echo "debian13: formatted as clang-format 19 writes it"
mkdir -p "$build"
"$tree/tools/build.sh" "$build" >"$build/build.log" 2>&1 || {
    tail -n 40 "$build/build.log"
    exit 1
}
echo "debian13: built warning-free by $(g++ --version | head -n 1)"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
"$tree/tests/install/install_test.sh" "$build"
echo "debian13: the package depends on $(dpkg-deb -f "$build"/package/project1_*.deb Depends)"
