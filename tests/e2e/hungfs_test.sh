#!/usr/bin/env bash
# The real player on a file system that answers like a slow or a lost network share (slowfs.py,
# through FUSE): while a file takes seconds to read, or never comes, or a folder's listing never
# comes (also the start folder's), or a folder's many links each take a moment to look up, the
# window stays drawn, shows the busy cursor, answers on the accessibility bus, holds what the user
# types until the command has ended, and closes at once on request with status 0.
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
# shellcheck disable=SC2016 # run at the end
end_first='kill -9 ${fs:-} 2>/dev/null; umount -l "$share" 2>/dev/null || true'

[ -c /dev/fuse ] || skip "no /dev/fuse on this machine: the hanging file system cannot be mounted"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
mkdir "$share"
# slow.wav answers once the gate is there.
gate=$work/gate
own /usr/bin/python3 "$here/slowfs.py" "$share" "$gate" stuck >"$work/fs.log" 2>&1 &
# shellcheck disable=SC2034 # ended by end_first
fs=$!
# Mounted, or given up by the file system (a chroot or a container may refuse the mount),
# however long either takes.
until [ -e "$share/ok.wav" ]; do
    kill -0 "$fs" 2>/dev/null || skip "FUSE cannot mount here: $(cat "$work/fs.log")"
    sleep 0.05
done

caption="Мой музыкальный проигрователь"
# Every check waits for a state; what the window does while a call hangs is checked while the
# file system holds that call, which it does until the test opens a gate. A wait gives up only
# after a minute, far beyond what a slow or loaded machine takes and before CTest ends the test
# (after 120 s), so that it fails saying what it waited for.
patience=60
cursor() { "$xclient" cursor; }
# changed_cursor CURSOR...: the pointer's cursor once it is none of those given (the window has
# handled the pointer's move, or begun to wait); false after $patience seconds.
changed_cursor() {
    local now old end=$((SECONDS + patience))
    while :; do
        now=$(cursor) || return 1
        for old in "$@"; do if [ "$now" = "$old" ]; then now=; fi; done
        [ -n "$now" ] && echo "$now" && return 0
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}
# asked TEXT: whether the file system has been asked what TEXT says.
asked() { grep -q "$1" "$work/fs.log" && echo asked; }
# Whether the player's window is on the screen.
shown() { xdotool search --onlyvisible --name "^$caption\$" >/dev/null && echo shown; }
# Closes the window as a window manager asks it to; the player must be gone at once with status 0.
closes() {
    local what=$1 status=0 win
    win=$(xdotool search --onlyvisible --name "^$caption\$" | head -n 1)
    "$xclient" close "$win"
    if ! ends "$pid"; then
        for task in /proc/"$pid"/task/*; do
            echo "thread ${task##*/} ($(cat "$task/comm")): state $(cut -d' ' -f3 "$task/stat"), waiting in $(cat "$task/wchan")"
            cat "$task/stack" 2>/dev/null || true
        done
        fail "$what: still running $patience s after the close request"
    fi
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$what: exit status $status"
    pid=
}
started() {
    start_player "$share" SDL_AUDIODRIVER=dummy
    shows "the window" shown shown
    shows "file list" "$(lines hung.wav ok.wav slow.wav)" a11y entries FileListBox1
}

# A read that answers when the test says.
started
# The cursors: outside the window, over a button, over the edit box.
xdotool mousemove 0 0
outside=$(cursor)
# shellcheck disable=SC2046 # x and y
xdotool mousemove $(a11y point Play)
arrow=$(changed_cursor "$outside") || fail "the window shows no cursor of its own"
# shellcheck disable=SC2046
xdotool mousemove $(a11y point Edit1)
ibeam=$(changed_cursor "$arrow") || fail "the edit box and the button show the same cursor"
click FileListBox1 slow.wav
shows "Edit1 after choosing slow.wav" slow.wav a11y text Edit1
click Play
shows "slow.wav read" asked asked "read /slow.wav "
changed_cursor "$arrow" "$ibeam" >/dev/null || fail "no busy cursor while slow.wav is read"
# Typed meanwhile: a click into the edit box, select all, new text; handled once the load ended.
# The window drawn anew after them has taken them in, and held them.
click Edit1
key ctrl+a
xdotool type --delay 20 "typed meanwhile"
redrawn slow
[ "$(a11y text Edit1)" = slow.wav ] || fail "input was handled while slow.wav was read"
[ "$(cursor)" != "$ibeam" ] || fail "the busy cursor did not stay while slow.wav was read"
touch "$gate"
shows "Edit1 after the load" "typed meanwhile" a11y text Edit1
shows "error box after the load" "" a11y alert
shows "cursor after the load" "$ibeam" cursor

# A read that never ends: the window stays, answers, and closes.
click FileListBox1 hung.wav
shows "Edit1 after choosing hung.wav" hung.wav a11y text Edit1
click Play
shows "hung.wav read" asked asked "read /hung.wav "
changed_cursor "$arrow" "$ibeam" >/dev/null || fail "no busy cursor while hung.wav is read"
redrawn hung
shows "file list while hung.wav is read" "$(lines hung.wav ok.wav slow.wav)" a11y entries FileListBox1
shows "Edit1 while hung.wav is read" hung.wav a11y text Edit1
closes "closed while hung.wav is read"

# A folder whose listing never comes. Folders are opened with Enter: a double click is two
# presses that a loaded machine may deliver too far apart.
started
click DirectoryListBox1 hung
key Return
shows "the folder hung listed" asked asked "readdir /hung"
redrawn listing
subfolders() { a11y entries DirectoryListBox1 | tail -n 4; }
shows "directory list while hung is listed" "$(lines share fine hung links)" subfolders
closes "closed while a folder is listed"

# A folder of many links on a share with a long round trip: each look-up ends soon, but together
# they take long; the window is served while they go on, which is until the test says.
started
click DirectoryListBox1 links
key Return
shows "the links looked up" asked asked "readlink /links/"
redrawn links
shows "directory list while the links are looked up" "$(lines share fine hung links)" subfolders
touch "$gate-links"
shows "the links' listing ended" asked asked "^listed /links "
shows "the links listed" "$(sed -n 's|^listed /links ||p' "$work/fs.log")" a11y count FileListBox1
closes "closed after the links"

# Started in that folder: the window is there while its listing hangs, and closes.
start_player "$share/hung" SDL_AUDIODRIVER=dummy
shows "the window while the start folder is listed" shown shown
redrawn start
closes "closed while the start folder is listed"
echo "hung file system test passed"
