#!/usr/bin/env bash
# Inside the arm64 virtual machine, for clean_root_test.sh: the player installed in ROOT started
# there from its desktop entry's Exec line in a folder with a generated wave, on an X server of the
# machine (which the root's player reaches through its abstract socket); the wave clicked and played
# through SDL's disk driver and compared byte for byte, the window closed, exit code 0.
# usage: play_in_root.sh ROOT BUILD   (BUILD: the arm64 build tree, for makewaves and xclient)
set -euo pipefail
chroot=$(realpath "$1") build=$(realpath "$2")
heard_whole=$(cd "$(dirname "$0")/../install" && pwd)/heard_whole.py
work=$(realpath "$(mktemp -d)")
cleanup() {
    kill "${pid:-}" "${xvfb:-}" 2>/dev/null || true
    umount "$chroot/proc" "$chroot/dev" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$chroot/tmp/player.log" ] && echo "the player printed:" && cat "$chroot/tmp/player.log"
    exit 1
}
# shellcheck source=tests/support/shell.sh
source "$(dirname "$0")/../support/shell.sh"

mount -t proc proc "$chroot/proc"
mount -t devtmpfs dev "$chroot/dev"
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
# Without a window manager the client area stands at 191, 145: the file list's first row, then Play.
# Input is handled in the order it came.
xdotool mousemove 211 319 click 1
sleep 0.5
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
echo "arm64: played A4 tone.wav byte for byte in a clean root"
