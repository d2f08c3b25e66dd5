#!/usr/bin/env bash
# The table of input sequences that both windows answer alike while the program waits on the
# system (tests/support/held_input.sh), played on the real Qt window on an X server, on a share
# that answers at once and on one that answers only after a while.
# usage: held_input_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2") xclient=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
# shellcheck source=../support/held_input.sh
source "$here/../support/held_input.sh"
skip() {
    echo "SKIP: $*"
    exit 77
}
# The share goes first: nothing may touch it while it waits.
# shellcheck disable=SC2016 # run at the end
end_first='kill -9 ${share_fs:-} 2>/dev/null; umount -l "$share" 2>/dev/null || true'

[ -c /dev/fuse ] || skip "no /dev/fuse on this machine: the slow share cannot be mounted"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
caption="Мой музыкальный проигрователь"
patience=60
share=$work/share
make_share "$work/source" "$makewaves"

drv_start() {
    start_player "$share" SDL_AUDIODRIVER=dummy
    shows "the file list" 31 a11y count FileListBox1
}
# The accessibility bus names a button by its caption.
named() { if [ "$1" = Button1 ]; then echo Play; else echo "$1"; fi; }
drv_click() { click "$(named "$1")" "${@:2}"; }
drv_double() {
    local at x y
    [ $# -gt 2 ] || {
        click --double "$@"
        return
    }
    at=$(a11y point "$1" "$2") || fail "nothing to click: $1 $2"
    read -r x y <<<"$at"
    # One command, so that the presses keep within the double-click interval.
    xdotool mousemove "$x" "$y" click 1 key "$3" click 1
    last_press=("$(date +%s%3N)" "$x" "$y")
}
drv_point() {
    local at x y
    at=$(a11y point "$(named "$1")" "${@:2}") || fail "nothing to point at: $*"
    read -r x y <<<"$at"
    xdotool mousemove "$x" "$y"
}
drv_wheel() { xdotool click --repeat "$1" --delay 40 5; }
drv_key() { key "$@"; }
drv_close() {
    local win
    win=$(xdotool search --onlyvisible --name "^$caption\$" | head -n 1)
    "$xclient" close "$win"
}
drv_taken() { redrawn "input taken in"; }
drv_text() { a11y text "$1"; }
drv_entries() { a11y entries "$1"; }
drv_top() { a11y top "$1"; }
drv_box() { a11y alert | cut -s -f2-; }
drv_point_box() {
    local x y
    read -r x y <<<"$(a11y point-alert)"
    xdotool mousemove "$x" "$y"
}
drv_cursor() { "$xclient" cursor; }
drv_ended() {
    local status=0
    ends "$pid" || fail "still running $patience s after the close"
    wait "$pid" || status=$?
    pid=
    echo "$status"
}
drv_stop() {
    # shellcheck disable=SC2086 # none or one
    end_processes ${pid:-}
    pid=
}

play_both_shares "$work/source"
echo "held input test passed"
