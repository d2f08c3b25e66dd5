#!/usr/bin/env bash
# The package on a clean Debian 12, as a first-time user gets it: a minimal root made by
# mmdebstrap, the package installed there with apt without recommended packages (so that its
# dependencies alone must do), the player started from its desktop entry's Exec line in a folder
# with a generated wave, on an X server of this machine, the wave clicked and played through SDL's
# disk driver and compared byte for byte, the window closed (exit code 0), the package purged with
# all that apt brought, and not one file of the root left changed. Run by hand, as root: it
# downloads a minimal Debian and the player's dependencies and takes a minute or two.
# usage: clean_root_test.sh DEB BUILD_DIR   (BUILD_DIR: a tree built with the tests, for makewaves
#                                           and xclient)
set -euo pipefail
deb=$(realpath "$1") build=$(realpath "$2")
heard_whole=$(cd "$(dirname "$0")" && pwd)/heard_whole.py
work=$(realpath "$(mktemp -d)")
chroot=$work/root
cleanup() {
    kill "${pid:-}" "${xvfb:-}" 2>/dev/null || true
    umount "$chroot/proc" 2>/dev/null || true
    mountpoint -q "$chroot/proc" || rm -rf --one-file-system "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$chroot/tmp/player.log" ] && echo "the player printed:" && cat "$chroot/tmp/player.log"
    exit 1
}
# shellcheck source=../support/shell.sh
source "$(dirname "$0")/../support/shell.sh"
inside() { chroot "$chroot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
# Every file of the root with its size, mode and content, less what apt and dpkg keep of their own.
snapshot() {
    (cd "$chroot" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/log -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) -prune -o -type f -print0 |
        sort -z | xargs -0 md5sum) >"$1"
}

# The root gets its packages from where this machine gets its own.
sources=
for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    [ -s "$f" ] && sources=$f && break
done
[ -n "$sources" ] || fail "no Debian package sources on this machine"
mmdebstrap --variant=apt --mode=root bookworm "$chroot" "$sources" >"$work/mmdebstrap.log" 2>&1 ||
    fail "mmdebstrap: $(tail -n 5 "$work/mmdebstrap.log")"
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
win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "no window"
# Without a window manager the client area stands at 191, 145: the file list's first row, then Play.
xdotool mousemove 211 319 click 1
sleep 0.5
xdotool mousemove 271 265 click 1
end=$((SECONDS + 15))
until python3 "$heard_whole" "$chroot/tmp/heard.raw" "$work/waves/A4 tone.wav"; do
    [ $SECONDS -ge $end ] && fail "A4 tone.wav was not heard whole"
    sleep 0.2
done
"$build/tests/xclient" close "$win"
status=0
timeout 10 tail --pid="$pid" -f /dev/null || fail "still running after the window was closed"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after the window was closed"
echo "played A4 tone.wav byte for byte in a clean root"

rm -rf "$chroot/tmp/music" "$chroot/tmp/heard.raw" "$chroot/tmp/player.log" "$chroot/tmp/$(basename "$deb")"
inside apt-get purge -y -q --autoremove project1 >"$work/apt.log" 2>&1 || fail "apt-get purge: $(cat "$work/apt.log")"
grep 'to remove' "$work/apt.log"
snapshot "$work/after"
diff "$work/before" "$work/after" >"$work/changed" || fail "the root is not as it was: $(cat "$work/changed")"
echo "clean root test passed: $(wc -l <"$work/after") files of the root as they were before"
