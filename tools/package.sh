#!/usr/bin/env bash
# Builds the Debian package, build/project1_<version>_<arch>.deb: a release build of the player
# alone, with Debian's hardening flags, for /usr, packed by CPack (dependencies by dpkg-shlibdeps).
# With --arch arm64 the player is cross-built for 64-bit ARM on the arm64 root of
# tools/arm64-root.sh, and dpkg-shlibdeps reads the dependencies from that root.
# usage: tools/package.sh [--arch arm64] [BUILD_DIR]   (the package's own build tree, default
#                                                      build-package or build-package-arm64)
# Prints the package's path: in build/ for the default tree, else in BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=
if [ "${1:-}" = --arch ]; then
    arch=$2
    shift 2
fi
out=${1:+$(realpath -m "$1")}
case $arch in
"") dir=${1:-$root/build-package} ;;
arm64) dir=${1:-$root/build-package-arm64} ;;
*)
    echo "package.sh: no cross build for $arch (arm64 only)" >&2
    exit 2
    ;;
esac
"$root/tools/deps.sh"
cross=()
if [ "$arch" = arm64 ]; then
    "$root/tools/deps.sh" arm64
    arm64=$("$root/tools/arm64-root.sh" "$root/build-arm64-cache")
    export PROJECT1_ARM64_ROOT=$arm64/root DEB_HOST_ARCH=arm64
    cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake")
fi
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

# CMake takes no CPPFLAGS: the preprocessor's flags go with the compiler's.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="${CPPFLAGS:-} $CXXFLAGS"
rm -rf "$dir"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr "${cross[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
if [ "$arch" = arm64 ]; then
    # dpkg-shlibdeps looks for arm64 libraries where multiarch keeps them and asks dpkg which
    # package holds each: in a mount namespace of its own it sees the root's libraries there, and
    # asks the root's package database.
    # shellcheck source=tools/arm64-emulation.sh
    source "$root/tools/arm64-emulation.sh"
    # shellcheck disable=SC2016 # expanded by the inner shell
    (cd "$dir" && emulated bash -c 'mount --bind "$0/usr/lib/aarch64-linux-gnu" /usr/lib/aarch64-linux-gnu &&
        DPKG_ADMINDIR=$0/var/lib/dpkg exec cpack -G DEB -D CPACK_DEBIAN_PACKAGE_ARCHITECTURE=arm64' "$PROJECT1_ARM64_ROOT" >/dev/null)
else
    (cd "$dir" && cpack -G DEB >/dev/null)
fi
out=${out:-$root/build}
mkdir -p "$out"
for deb in "$dir"/project1_*.deb; do
    [ "$(dirname "$(realpath "$deb")")" = "$out" ] || cp "$deb" "$out/"
    echo "$out/$(basename "$deb")"
done
