#!/usr/bin/env bash
# The real player on a file system that answers like a slow or a lost network share (slowfs.py,
# through FUSE): while a file takes seconds to read, or never comes, or a folder's listing never
# comes (also the start folder's), the window stays drawn, shows the busy cursor, answers on the accessibility bus, holds
# what the user types until the command has ended, and closes at once on request with status 0.
# usage: hungfs_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") xclient=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
skip() {
    echo "SKIP: $*"
    exit 77
}
share=$work/share
# The file system goes first: nothing may touch it while it hangs.
trap 'kill -9 ${fs:-} 2>/dev/null; umount -l "$share" 2>/dev/null; kill ${pid:-} ${bus:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT

[ -c /dev/fuse ] || skip "no /dev/fuse on this machine: the hanging file system cannot be mounted"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
mkdir "$share"
/usr/bin/python3 "$here/slowfs.py" "$share" 6 >"$work/fs.log" 2>&1 &
fs=$!
for _ in $(seq 100); do [ -e "$share/ok.wav" ] && break; sleep 0.05; done
[ -e "$share/ok.wav" ] || skip "FUSE cannot mount here: $(cat "$work/fs.log")"

caption="Мой музыкальный проигрователь"
cursor() { "$xclient" cursor; }
# The window drawn anew after a red window lay over it: hardly any red is left.
redrawn() {
    local what=$1 red
    "$xclient" cover 191 145 537 344 300
    sleep 0.5
    import -window root -crop 537x344+191+145 "$work/shot.png"
    red=$(convert "$work/shot.png" -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
        -format "%[fx:mean]" info:)
    python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 0.02 else 1)" "$red" ||
        { cp "$work/shot.png" "$(dirname "$player")/hungfs-$what.png" 2>/dev/null || true
          fail "$what: the window was not drawn again (red part $red)"; }
}
# Closes the window as a window manager asks it to; the player must be gone at once with status 0.
closes() {
    local what=$1 status=0 win
    win=$(xdotool search --onlyvisible --name "^$caption\$" | head -n 1)
    "$xclient" close "$win"
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
        for task in /proc/"$pid"/task/*; do
            echo "thread ${task##*/}: state $(cut -d' ' -f3 "$task/stat"), waiting in $(cat "$task/wchan")"
        done
        fail "$what: still running 2 s after the close request"
    fi
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$what: exit status $status"
    pid=
}
started() {
    start_player "$share" SDL_AUDIODRIVER=dummy
    xdotool search --sync --onlyvisible --name "^$caption\$" >/dev/null
    shows "file list" "$(lines hung.wav ok.wav slow.wav)" a11y entries FileListBox1
}

# A read that takes 6 s.
started
at=$(a11y point Edit1)
xdotool mousemove $at
ibeam=$(cursor)
at=$(a11y point Play)
xdotool mousemove $at
arrow=$(cursor)
[ "$ibeam" != "$arrow" ] || fail "the edit box and the button show the same cursor"
click FileListBox1 slow.wav
shows "Edit1 after choosing slow.wav" slow.wav a11y text Edit1
click Play
sleep 0.6
busy=$(cursor)
[ "$busy" != "$arrow" ] || fail "no busy cursor while slow.wav is read"
redrawn slow
# Typed meanwhile: a click into the edit box, select all, new text; handled once the load ended.
click Edit1
key ctrl+a
xdotool type --delay 20 "typed meanwhile"
[ "$(a11y text Edit1)" = slow.wav ] || fail "input was handled while slow.wav was read"
[ "$(cursor)" != "$ibeam" ] || fail "the busy cursor did not stay while slow.wav was read"
grep -q "read /slow.wav " "$work/fs.log" || fail "slow.wav was not read"
shows "Edit1 after the load" "typed meanwhile" a11y text Edit1
shows "error box after the load" "" a11y alert
shows "cursor after the load" "$ibeam" cursor

# A read that never ends: the window stays, answers, and closes.
click FileListBox1 hung.wav
shows "Edit1 after choosing hung.wav" hung.wav a11y text Edit1
click Play
for _ in $(seq 50); do grep -q "read /hung.wav " "$work/fs.log" && break; sleep 0.1; done
grep -q "read /hung.wav " "$work/fs.log" || fail "hung.wav was not read"
sleep 0.5
[ "$(cursor)" != "$arrow" ] || fail "no busy cursor while hung.wav is read"
redrawn hung
shows "file list while hung.wav is read" "$(lines hung.wav ok.wav slow.wav)" a11y entries FileListBox1
shows "Edit1 while hung.wav is read" hung.wav a11y text Edit1
closes "closed while hung.wav is read"

# A folder whose listing never comes.
started
click --double DirectoryListBox1 hung
for _ in $(seq 50); do grep -q "readdir /hung" "$work/fs.log" && break; sleep 0.1; done
grep -q "readdir /hung" "$work/fs.log" || fail "the folder hung was not listed"
sleep 0.5
redrawn listing
subfolders() { a11y entries DirectoryListBox1 | tail -n 3; }
shows "directory list while hung is listed" "$(lines share fine hung)" subfolders
closes "closed while a folder is listed"

# Started in that folder: the window is there while its listing hangs, and closes.
start_player "$share/hung" SDL_AUDIODRIVER=dummy
timeout 20 xdotool search --sync --onlyvisible --name "^$caption\$" >/dev/null ||
    fail "no window while the start folder is listed"
redrawn start
closes "closed while the start folder is listed"
echo "hung file system test passed"
