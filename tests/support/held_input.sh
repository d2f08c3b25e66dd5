# The table of input sequences that both windows must answer alike while the program waits on
# the system: sourced by the Linux window's test (tests/e2e/held_input_test.sh) and the Windows
# window's (tests/win32window/held_input_test.sh), each of which drives its own window through
# the verbs below. Every row is played twice: on a share that answers at once, and on one that
# answers a folder's listing and a file's first read only after half a second and once the row
# says so (delayfs.py), so that the input comes while the program waits and is held. A row ends
# with the same outcome either way, and on both windows.
#
# A driver defines, for the player on the share's top folder (controls by their names: Button1
# is Play, Edit1, FileListBox1, DirectoryListBox1):
#   drv_start                  starts the player there and waits until its file list is shown
#   drv_click NAME [ENTRY]     a real click on a control, or on a list's entry
#   drv_double NAME ENTRY [KEY]  a real double click on a list's entry, with KEY pressed between
#                              its two presses
#   drv_point NAME [ENTRY]     moves the pointer over a control, or a list's entry
#   drv_wheel NOTCHES          turns the wheel down where the pointer is
#   drv_key KEY...             presses keys (xdotool's names)
#   drv_close                  closes the window as the window manager's close button does
#   drv_taken                  returns once the player has taken in all input sent so far
#   drv_text NAME              the text of an edit box
#   drv_entries NAME           a list's entries, one a line
#   drv_top NAME               the index of the first entry a list shows
#   drv_box                    the text of the error box shown, nothing when none
#   drv_point_box              moves the pointer over the error box's text
#   drv_cursor                 the pointer's cursor, as an id
#   drv_ended                  waits until the player has ended and prints its exit status
#   drv_stop                   ends the player, if it still runs
# and sets share (the share's mount point on this system), patience, and fail.

# make_share DIR MAKEWAVES: the folder the share shows. Folders alpha and bravo hold one wave
# each; bravo has subfolders delta and echo, each with its own; the top holds 30 waves, more than
# a list shows at once, and bad.wav, which is no wave.
make_share() {
    local dir=$1 makewaves=$2 name
    mkdir -p "$dir/alpha" "$dir/bravo/delta" "$dir/bravo/echo"
    "$makewaves" "$dir" >/dev/null
    for name in w01 w02 w03 w04 w05 w06 w07 w08 w09 w10 w11 w12 w13 w14 w15 w16 w17 w18 w19 \
        w20 w21 w22 w23 w24 w25 w26 w27 w28 w29 w30; do
        cp "$dir/A4 tone.wav" "$dir/$name.wav"
    done
    find "$dir" -maxdepth 1 -type f ! -name 'w??.wav' -delete
    cp "$dir/w01.wav" "$dir/alpha/in-alpha.wav"
    cp "$dir/w01.wav" "$dir/bravo/in-bravo.wav"
    cp "$dir/w01.wav" "$dir/bravo/delta/in-delta.wav"
    cp "$dir/w01.wav" "$dir/bravo/echo/in-echo.wav"
    echo "no wave at all" >"$dir/bad.wav"
}

# start_share SOURCE MOUNTPOINT DELAY LOG: delayfs.py on MOUNTPOINT; its process id in share_fs.
start_share() {
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    gate=$4.gate
    touch "$gate"
    mkdir -p "$2"
    own /usr/bin/python3 "$here/delayfs.py" "$1" "$2" "$3" "$gate" >"$4" 2>&1 &
    share_fs=$!
    share_log=$4
    delay=$3
}

slow() { [ "$delay" != 0 ]; }
# asked TEXT: whether the share has been asked what TEXT says in this row; times_asked TEXT: how
# many times.
since_row() { tail -n "+$((row_began + 1))" "$share_log"; }
asked() { since_row | grep "^$1\$" >/dev/null && echo asked; }
times_asked() { since_row | grep -c "^$1\$" || true; }
expect() { shows "$@"; }

# hold: from here on the share answers only once released.
hold() { if slow; then rm -f "$gate"; fi; }
# waiting TEXT: the player waits on the share for what TEXT says (a slow share only).
waiting() { if slow; then expect "the share asked: $1" asked asked "$1"; fi; }
# release: once the player has taken in what was sent, the share answers.
release() {
    if slow; then
        drv_taken
        touch "$gate"
    fi
}

# playing_w01: Play clicked on w01.wav, and the player waits for its read (a slow share only).
playing_w01() {
    drv_click FileListBox1 w01.wav
    hold
    drv_click Button1
    waiting "read /w01.wav"
}

# Keys typed ahead act in order on the control that has the focus: the letter moves the selection
# to echo before Enter opens it.
row_keys_in_order() {
    drv_click DirectoryListBox1 bravo
    hold
    drv_key Return
    waiting "readdir /bravo"
    drv_key e Return
    release
    expect "the files of echo" in-echo.wav drv_entries FileListBox1
    [ "$(times_asked "readdir /bravo/delta")" = 0 ] || fail "delta was opened"
}

# A double click opens the row it was made on, wherever the selection and the pointer went
# afterwards: a key between its presses moves the selection to bravo, and the pointer then leaves
# for Play.
row_double_click() {
    playing_w01
    drv_double DirectoryListBox1 alpha Down
    drv_point Button1
    release
    expect "the files of alpha" in-alpha.wav drv_entries FileListBox1
    [ "$(times_asked "readdir /bravo")" = 0 ] || fail "bravo was opened"
}

# A click on Play plays the file that was selected when Play was clicked, also while Play's own
# earlier click waits.
row_play_plays_what_was_selected() {
    playing_w01
    drv_click FileListBox1 w02.wav
    drv_click Button1
    drv_click FileListBox1 w03.wav
    release
    expect "Edit1 after the clicks" w03.wav drv_text Edit1
    expect "w02.wav played" asked asked "read /w02.wav"
    drv_key Tab
    drv_taken
    [ "$(times_asked "read /w03.wav")" = 0 ] || fail "w03.wav was played"
}

# A close ends the player with status 0; while it waits, nothing held is handled after it.
row_close() {
    playing_w01
    drv_click FileListBox1 w02.wav
    drv_click Button1
    if slow; then drv_taken; fi
    drv_close
    expect "exit status after the close" 0 drv_ended
    if slow; then
        [ "$(times_asked "read /w02.wav")" = 0 ] || fail "input held before the close was handled"
    fi
}

# The error box after a wait shows the normal cursor, over the box and the form, and takes Enter.
row_error_box() {
    local arrow
    drv_point Button1
    arrow=$(drv_cursor)
    drv_click FileListBox1 bad.wav
    hold
    drv_click Button1
    waiting "read /bad.wav"
    release
    expect "the error box" "bad.wav is not a wave file." drv_box
    drv_point_box
    expect "the cursor over the box" "$arrow" drv_cursor
    drv_key Return
    expect "the box closed by Enter" "" drv_box
}

# A wheel turned while the player waits scrolls the list it was turned over once the wait is
# over: the click before it, held too, gives that list the focus (which some systems give the
# wheel to) before the wheel is replayed.
row_wheel() {
    playing_w01
    drv_click FileListBox1 w05.wav
    drv_wheel 1
    release
    expect "Edit1 after the click" w05.wav drv_text Edit1
    expect "the file list scrolled by a notch" 3 drv_top FileListBox1
}

table_rows=(row_keys_in_order row_double_click row_play_plays_what_was_selected row_close
    row_error_box row_wheel)

# play_both_shares SOURCE: the table on a share of SOURCE that answers at once, then on one that
# answers after a while; skips (77) where FUSE cannot mount.
play_both_shares() {
    local mode
    for mode in 0 0.6; do
        start_share "$1" "$share" "$mode" "$work/share-$mode.log"
        until [ -e "$share/w01.wav" ]; do
            kill -0 "$share_fs" 2>/dev/null || skip "FUSE cannot mount here: $(cat "$share_log")"
            sleep 0.05
        done
        play_table
        kill "$share_fs"
        wait "$share_fs" 2>/dev/null || true
        umount -l "$share" 2>/dev/null || fusermount -u -z "$share" 2>/dev/null || true
    done
}

# play_table: every row, on a fresh player, on the share as it is mounted now.
play_table() {
    local row
    for row in "${table_rows[@]}"; do
        echo "$row ($(slow && echo slow || echo fast))"
        row_began=$(wc -l <"$share_log")
        drv_start
        "$row"
        drv_stop
    done
}
