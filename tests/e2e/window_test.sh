#!/usr/bin/env bash
# The real player under a real X server: its window appears with its caption, fixed client size
# and place, names itself by the executable, and closing it ends the process with exit code 0.
# usage: window_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2") xclient=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
built=$player

"$makewaves" "$work/samples"
# A renamed copy shows that the title comes from the executable's name.
cp "$built" "$work/TUNES.bin"
start_display
# It also reads no command line: options Qt would act on change nothing.
for player in "$built" "$work/TUNES.bin"; do
    player_args=()
    [ "$player" = "$built" ] || player_args=(-qwindowtitle Wrong -qwindowgeometry 200x100+5+5 -reverse)
    run_player "$work/samples"
    win=$(timeout 60 xdotool search --sync --onlyvisible --name "Мой музыкальный проигрователь" | head -n 1) ||
        fail "no window from $player"
    props=$(xprop -id "$win")
    info=$(xwininfo -id "$win")
    grep -q '_NET_WM_NAME(UTF8_STRING) = "Мой музыкальный проигрователь"' <<<"$props" || fail "caption"
    grep -q 'Width: 537' <<<"$info" || fail "client width: $info"
    grep -q 'Height: 344' <<<"$info" || fail "client height: $info"
    grep -q 'Absolute upper-left X:  191' <<<"$info" || fail "left: $info"
    grep -q 'Absolute upper-left Y:  145' <<<"$info" || fail "top: $info"
    grep -q 'program specified minimum size: 537 by 344' <<<"$props" || fail "minimum size"
    grep -q 'program specified maximum size: 537 by 344' <<<"$props" || fail "maximum size"
    grep -q '_NET_WM_ICON(CARDINAL)' <<<"$props" || fail "icon"
    case "$player" in
    *TUNES.bin) grep -q 'WM_CLASS(STRING) = "TUNES.bin", "Tunes"' <<<"$props" || fail "class: $props" ;;
    *) grep -q 'WM_CLASS(STRING) = "Project1", "Project1"' <<<"$props" || fail "class: $props" ;;
    esac
    [ "$player" = "$built" ] && import -window root "$(dirname "$built")/window.png" 2>/dev/null || true

    "$xclient" close "$win"
    ends "$pid" || fail "still running after close"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
done
# Under a window manager: the frame's outer top-left corner stands at 191, 145, and Alt+F4
# closes the window with exit code 0.
own openbox >/dev/null 2>&1 &
helpers+=($!)
# The window manager is there when it has taken the root window's redirection.
shows "the window manager" yes sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && echo yes'
player=$built player_args=()
run_player "$work/samples"
win=$(timeout 60 xdotool search --sync --onlyvisible --name "Мой музыкальный проигрователь" | head -n 1) ||
    fail "no window under the window manager"
# Managed: framed, its frame's extents told.
# shellcheck disable=SC2016 # expanded by that shell
shows "the window framed" yes sh -c 'xprop -id "$1" _NET_FRAME_EXTENTS | grep -q " = " && echo yes' \
    sh "$win"
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
frame=$win
while :; do
    parent=$(xwininfo -children -id "$frame" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ "$parent" = "$root" ] && break
    frame=$parent
done
finfo=$(xwininfo -id "$frame")
grep -q 'Absolute upper-left X:  191$' <<<"$finfo" || fail "frame left: $finfo"
grep -q 'Absolute upper-left Y:  145$' <<<"$finfo" || fail "frame top: $finfo"
xdotool windowactivate --sync "$win"
# Pressed on the keyboard, where the window manager takes it: after windowactivate in one command,
# xdotool sends the keys to the window itself whenever the input focus is not on it yet, and the
# window manager never sees them. The window manager closes the window it has given the focus to,
# which on a busy machine may follow the active window's announcement: a press that found none is
# pressed again while the window is there.
closed=
for _ in 1 2 3; do
    xdotool key --clearmodifiers alt+F4
    patience=10 ends "$pid" && closed=yes && break
done
[ -n "$closed" ] || fail "still running after Alt+F4; the active window $(xprop -root _NET_ACTIVE_WINDOW), \
the player's $win, the window manager $(kill -0 "${helpers[-1]}" 2>/dev/null && echo running || echo gone)"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Alt+F4"
echo "window test passed"
