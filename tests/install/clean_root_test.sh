#!/usr/bin/env bash
# The package on a clean Debian, as a first-time user gets it: a minimal root of the release SUITE
# (bookworm, the default, or trixie) made by mmdebstrap, the package installed there with apt
# without recommended packages (so that its dependencies alone must do), the player started from
# its desktop entry's Exec line in a folder with a generated wave, on an X server of this machine,
# the wave clicked and played through SDL's disk driver and compared byte for byte, the window
# closed (exit code 0), the package purged with all that apt brought, and not one file of the root
# left changed. As root: it downloads a minimal Debian and the player's dependencies. With CACHE,
# the minimal root and the packages apt downloads are kept there, and each run works on a layer
# above the kept root, so that a run downloads only what changed.
# usage: clean_root_test.sh DEB BUILD_DIR [SUITE [CACHE]]   (BUILD_DIR: a tree of this machine built
#                                                          with the tests, for makewaves and xclient)
set -euo pipefail
deb=$(realpath "$1") build=$(realpath "$2") suite=${3:-bookworm} cache=${4:+$(realpath -m "$4")}
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
# The layer's mounts are this test's alone, and end with it.
if [ -n "$cache" ] && [ -z "${CLEAN_ROOT_NAMESPACE:-}" ]; then
    exec env CLEAN_ROOT_NAMESPACE=1 unshare --mount --propagation private "$0" "$@"
fi
heard_whole=$here/heard_whole.py
work=$(realpath "$(mktemp -d)")
chroot=$work/root
cleanup() {
    kill "${pid:-}" "${xvfb:-}" 2>/dev/null || true
    umount "$chroot/proc" 2>/dev/null || true
    [ -z "$cache" ] || umount "$chroot/var/cache/apt/archives" "$chroot" 2>/dev/null || true
    mountpoint -q "$chroot/proc" || mountpoint -q "$chroot" || rm -rf --one-file-system "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$chroot/tmp/player.log" ] && echo "the player printed:" && cat "$chroot/tmp/player.log"
    exit 1
}
# shellcheck source=../support/shell.sh
source "$here/../support/shell.sh"
inside() { chroot "$chroot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
# Every file of the root with its size, mode and content, less what apt and dpkg keep of their own.
snapshot() {
    (cd "$chroot" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/log -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) -prune -o -type f -print0 |
        sort -z | xargs -0 md5sum) >"$1"
}
# make_root DIR: a minimal root of the release, with the package sources of this machine's mirror.
make_root() {
    "$tree/tools/debian-sources.sh" "$suite" "$work/sources" >/dev/null || fail "no package sources"
    mmdebstrap --variant=apt --mode=root "$suite" "$1" "$work/sources" >"$work/mmdebstrap.log" 2>&1 ||
        fail "mmdebstrap: $(tail -n 5 "$work/mmdebstrap.log")"
}

if [ -z "$cache" ]; then
    make_root "$chroot"
else
    kept=$cache/clean-$suite
    if [ ! -e "$kept/done" ]; then
        rm -rf --one-file-system "$kept"
        mkdir -p "$kept/archives"
        make_root "$kept/root"
        touch "$kept/done"
    fi
    mkdir -p "$chroot" "$work/upper" "$work/layer"
    mount -t overlay -o "lowerdir=$kept/root,upperdir=$work/upper,workdir=$work/layer" clean "$chroot"
    mount --bind "$kept/archives" "$chroot/var/cache/apt/archives"
    cp -L /etc/resolv.conf "$chroot/etc/resolv.conf"
fi
mount -t proc proc "$chroot/proc"
inside apt-get update -q >"$work/apt.log" 2>&1 || fail "apt-get update: $(cat "$work/apt.log")"
snapshot "$work/before"
cp "$deb" "$chroot/tmp/"
inside apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
    fail "apt-get install: $(cat "$work/apt.log")"
grep 'newly installed' "$work/apt.log"

# The X server runs here; the root's player reaches it through its abstract socket.
start_xvfb
mkdir "$chroot/tmp/music"
"$build/tools/makewaves" "$work/waves"
cp "$work/waves/A4 tone.wav" "$chroot/tmp/music/"
exec_line=$(sed -n 's/^Exec=//p' "$chroot/usr/share/applications/project1.desktop")
[[ "$exec_line" =~ ^[A-Za-z0-9._/-]+$ ]] || fail "Exec line [$exec_line]"
chroot "$chroot" env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$DISPLAY" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE=/tmp/heard.raw sh -c "cd /tmp/music && exec $exec_line" >"$chroot/tmp/player.log" 2>&1 &
pid=$!
win=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "no window"
# Without a window manager the client area stands at 191, 145: the file list's first row, then Play,
# far apart, so that the two clicks are never taken for a double click; input is handled in order.
xdotool mousemove 211 319 click 1
xdotool mousemove 271 265 click 1
end=$((SECONDS + 60))
until python3 "$heard_whole" "$chroot/tmp/heard.raw" "$work/waves/A4 tone.wav"; do
    [ $SECONDS -ge $end ] && fail "A4 tone.wav was not heard whole"
    sleep 0.2
done
"$build/tests/xclient" close "$win"
status=0
timeout 30 tail --pid="$pid" -f /dev/null || fail "still running after the window was closed"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after the window was closed"
echo "played A4 tone.wav byte for byte in a clean $suite root"

rm -rf "$chroot/tmp/music" "$chroot/tmp/heard.raw" "$chroot/tmp/player.log" "$chroot/tmp/$(basename "$deb")"
inside apt-get purge -y -q --autoremove project1 >"$work/apt.log" 2>&1 || fail "apt-get purge: $(cat "$work/apt.log")"
grep 'to remove' "$work/apt.log"
snapshot "$work/after"
diff "$work/before" "$work/after" >"$work/changed" || fail "the root is not as it was: $(cat "$work/changed")"
echo "clean root test passed: $(wc -l <"$work/after") files of the $suite root as they were before"
