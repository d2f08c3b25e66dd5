#!/usr/bin/env bash
# Builds the Debian package, build/project1_<version>_<arch>.deb: a release build of the player
# alone, with Debian's hardening flags, for /usr, packed by CPack (dependencies by dpkg-shlibdeps).
# usage: tools/package.sh [BUILD_DIR]   (the package's own build tree, default build-package)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-package}
"$root/tools/deps.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

# CMake takes no CPPFLAGS: the preprocessor's flags go with the compiler's.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="${CPPFLAGS:-} $CXXFLAGS"
rm -rf "$dir"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$dir" -j "$jobs"
(cd "$dir" && cpack -G DEB >/dev/null)
mkdir -p "$root/build"
for deb in "$dir"/project1_*.deb; do
    cp "$deb" "$root/build/"
    echo "build/$(basename "$deb")"
done
