#!/usr/bin/env bash
# The arm64 package on a clean arm64 Debian 12, as a first-time user of a Raspberry Pi gets it: a
# minimal root made by mmdebstrap under qemu-user, the package installed there with apt without
# recommended packages (so that its dependencies alone must do); then, in the arm64 virtual machine,
# the player started in that root from its desktop entry's Exec line on an X server of the machine,
# a wave clicked and played through SDL's disk driver and compared byte for byte, the window closed
# (exit code 0); back here the package purged with all that apt brought, and not one file of the
# root left changed. Needs root; downloads a minimal Debian and the player's dependencies.
# usage: clean_root_test.sh DEB BUILD ROOTDIR   (BUILD: the arm64 build tree, for makewaves and
#                                               xclient; ROOTDIR: the folder of tools/arm64-root.sh)
set -euo pipefail
deb=$(realpath "$1") build=$(realpath "$2") rootdir=$(realpath "$3")
tree=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/arm64-emulation.sh
source "$tree/tools/arm64-emulation.sh"
# Inside the tree, which the machine shares.
work=$(mktemp -d "$tree/build-arm64-clean.XXXXXX")
chroot=$work/root
trap 'rm -rf --one-file-system "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
# In the root under qemu-user, with a /proc of its own and this machine's devices, mounted for the
# command alone.
# shellcheck disable=SC2016 # expanded by the inner shell
inside() {
    emulated bash -c 'mount -t proc proc "$0/proc" && mount --rbind /dev "$0/dev" && exec chroot "$0" "$@"' \
        "$chroot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
# Every file of the root with its size, mode and content, less what apt and dpkg keep of their own.
snapshot() {
    (cd "$chroot" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/log -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) -prune -o -type f -print0 |
        sort -z | xargs -0 md5sum) >"$1"
}

sources=$("$tree/tools/debian-sources.sh" bookworm "$work/sources") || fail "no Debian package sources on this machine"
emulated mmdebstrap --mode=root --arch=arm64 --variant=apt bookworm "$chroot" "$sources" \
    >"$work/mmdebstrap.log" 2>&1 || fail "mmdebstrap: $(tail -n 5 "$work/mmdebstrap.log")"
inside apt-get update -q >"$work/apt.log" 2>&1 || fail "apt-get update: $(cat "$work/apt.log")"
snapshot "$work/before"
cp "$deb" "$chroot/tmp/"
inside apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
    fail "apt-get install: $(cat "$work/apt.log")"
grep 'newly installed' "$work/apt.log"

"$tree/tools/arm64-vm.sh" "$rootdir" 900 bash "$tree/tests/arm64/play_in_root.sh" "$chroot" "$build" ||
    fail "the player in the clean root"

rm -rf "$chroot/tmp/music" "$chroot/tmp/heard.raw" "$chroot/tmp/player.log" "$chroot/tmp/$(basename "$deb")"
inside apt-get purge -y -q --autoremove project1 >"$work/apt.log" 2>&1 || fail "apt-get purge: $(cat "$work/apt.log")"
grep 'to remove' "$work/apt.log"
snapshot "$work/after"
diff "$work/before" "$work/after" >"$work/changed" || fail "the root is not as it was: $(cat "$work/changed")"
echo "arm64 clean root test passed: $(wc -l <"$work/after") files of the root as they were before"
