#!/usr/bin/env bash
# The player on Debian 13 (trixie). Makes the Debian 13 root once (kept in build-debian13-cache/,
# with the packages tools/deps.sh installs there) and runs tests/debian13/suites.sh in it, the root
# made a mount point as a real machine's is: Debian 13's GCC builds the tree into build-debian13/
# with warnings as errors, every suite runs, the package built there is checked, installed, played
# and removed. Then that package on a clean minimal Debian 13 (tests/install/clean_root_test.sh,
# its root and downloads kept in the same cache). Fails on any failure.
# usage: tools/check-debian13.sh [BUILD [HOST_BUILD]]   (BUILD: inside this tree, which the root
#                                sees; HOST_BUILD: a tree of this machine with the tests, default build)
set -euo pipefail
trap 'echo "check-debian13.sh: failed: $BASH_COMMAND" >&2' ERR
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-debian13}")
host_build=$(realpath -m "${2:-$root/build}")
[[ "$build" = "$root"/* ]] || {
    echo "check-debian13.sh: $build is not inside $root, which the root sees" >&2
    exit 2
}
# mmdebstrap, chroot and the mount namespaces need root.
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$build" "$host_build"
"$root/tools/deps.sh"
cache=$root/build-debian13-cache
dir=$("$root/tools/debian13-root.sh" "$cache")
mkdir -p "$build"
"$root/tools/in-root.sh" "$dir/root" bash "$root/tests/debian13/suites.sh" "$build"
[ -x "$host_build/tests/xclient" ] || "$root/tools/build.sh" "$host_build"
"$root/tests/install/clean_root_test.sh" "$build"/package/project1_*_amd64.deb "$host_build" trixie "$cache"
echo "Debian 13 tests passed."
