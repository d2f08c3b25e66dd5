#!/usr/bin/env bash
# The table of input sequences that both windows answer alike while the program waits on the
# system (tests/support/held_input.sh), played on the Windows program under Wine on a real X
# server: driven with real input (xdotool), read back by our inspector, on a share (drive h:)
# that answers at once and on one that answers only after a while, in one prefix.
# usage: held_input_test.sh PROJECT1.EXE INSPECTOR.EXE MAKEWAVES.EXE
set -Eeuo pipefail
# A command that fails where no check of ours does says so, with its line.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with $?"' ERR
exe=$(realpath "$1") inspector=$(realpath "$2") makewaves_exe=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
fail() {
    echo "FAIL: $*"
    [ -n "${DISPLAY:-}" ] && import -window root "$PWD/held_input_test-failure.png" 2>/dev/null &&
        echo "screen at the failure: $PWD/held_input_test-failure.png"
    if [ -s "$work/player.log" ]; then
        echo "the program printed:"
        cat "$work/player.log"
    fi
    exit 1
}
skip() {
    echo "skipped: $*"
    exit 77
}
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"
# shellcheck source=player_window.sh
source "$here/player_window.sh"
# shellcheck source=../support/held_input.sh
source "$here/../support/held_input.sh"
[ -c /dev/fuse ] || skip "no /dev/fuse on this machine: the slow share cannot be mounted"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
# The share goes first: a program that waits on it ends only once it is gone.
# shellcheck disable=SC2016 # run at the end
end_first='kill -9 ${share_fs:-} 2>/dev/null || true; umount -l "$share" 2>/dev/null || true'
# shellcheck disable=SC2034 # read by sees
patience=30

"$here/../win32/wine_prefix.sh" "$WINEPREFIX" "$work/drives"
start_xvfb
# One wine server for every row, with the prefix's services started before the first: a fresh
# server starts them anew beside each row's program.
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null
read_double_click_rule
# makewaves.exe writes its waves into a folder it is given by its Windows name.
windows_makewaves() { wine "$makewaves_exe" "$(winepath -w "$1" 2>/dev/null)" </dev/null; }
make_share "$work/source" windows_makewaves
share=$work/share
ln -sfn "$share" "$WINEPREFIX/dosdevices/h:"

drv_start() {
    start 'h:\'
    shows "the file list" 31 inspect count "$FileListBox1"
}
drv_click() { if [ $# -gt 1 ]; then click_entry "${!1}" "$2"; else click "${!1}"; fi; }
drv_double() {
    local at x y
    [ $# -gt 2 ] || {
        click_entry --double "${!1}" "$2"
        return
    }
    at=$(inspect point "${!1}" "$(row "${!1}" "$2")") || fail "nothing to click: $1 $2"
    read -r x y <<<"$at"
    # One command, so that the presses keep within the double-click interval.
    xdotool mousemove $((x + dx)) $((y + dy)) click 1 key "$3" click 1
    last_press=("$(date +%s%3N)" $((x + dx)) $((y + dy)))
}
# The pointer is where it was moved to once the window has taken the move in.
drv_point() {
    local at x y
    if [ $# -gt 1 ]; then
        at=$(inspect point "${!1}" "$(row "${!1}" "$2")") || fail "nothing to point at: $*"
    else
        at=$(inspect point "${!1}") || fail "nothing to point at: $*"
    fi
    read -r x y <<<"$at"
    xdotool mousemove $((x + dx)) $((y + dy))
    drv_taken
}
drv_wheel() { xdotool click --repeat "$1" --delay 40 5; }
drv_key() { key "$@"; }
# The close button of the frame, which Wine draws in its virtual desktop; the program's process
# is watched from before.
drv_close() {
    local x y
    watch_end "the close"
    read -r x y <<<"$(inspect close-button)"
    click_at "$x" "$y"
}
drv_taken() { drawn "input taken in"; }
drv_text() { inspect text "${!1}"; }
drv_entries() { inspect items "${!1}"; }
drv_top() { inspect top "${!1}"; }
drv_box() { inspect box | cut -s -f2; }
drv_point_box() {
    local x y
    read -r x y <<<"$(inspect box-point)"
    xdotool mousemove $((x + dx)) $((y + dy))
}
drv_cursor() { cursor; }
drv_ended() {
    # shellcheck disable=SC2016 # read at each try
    sees "the program's end" ended eval 'sed -n 2p "$work/ends" | cut -d" " -f1' ||
        fail "the program still runs after the close: [$(cat "$work/ends")]"
    sed -n '2s/^ended //p' "$work/ends"
}
# The program alone ends; its desktop, and the server, serve the next row.
drv_stop() {
    if inspect window >/dev/null; then inspect end || fail "the program does not end"; fi
    shows "the program gone" "" eval 'inspect window || true'
}

play_both_shares "$work/source"
echo "held input checks passed in $SECONDS s"
