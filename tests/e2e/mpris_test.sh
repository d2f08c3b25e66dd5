#!/usr/bin/env bash
# The player in the desktop's media controls: an MPRIS client (playerctl) and gdbus on the test's
# own session bus find it, read its status and the loaded sound, and play and stop it, each
# checked against what SDL's disk audio driver wrote; Raise and Quit under a window manager; a
# second player by a name of its own; and, with the bus gone or none at all, the player plays as
# before, silent, and starts no bus of its own.
# usage: mpris_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
command -v playerctl >/dev/null || { echo "SKIP: playerctl is not installed"; exit 77; }

# A folder whose name the file URI must percent-encode, its tones, and three long ones and a short
# one of other names, so that each play opens the disk device anew and the capture holds it alone.
music="$work/Музыка 100% #1"
"$makewaves" "$music"
python3 - "$music" <<'PY'
import math, struct, sys, wave
for name, seconds in (("long 1.wav", 30), ("long 2.wav", 30), ("long 3.wav", 30), ("short.wav", 0.5)):
    with wave.open(f"{sys.argv[1]}/{name}", "wb") as w:
        w.setnchannels(1), w.setsampwidth(2), w.setframerate(22050)
        tone = (round(9000 * math.sin(n / 9.0)) for n in range(int(seconds * 22050)))
        w.writeframes(b"".join(struct.pack("<h", s) for s in tone))
PY

mpris=org.mpris.MediaPlayer2
# call [--dest NAME] INTERFACE.METHOD [ARG...]: a method of the player's object through gdbus.
call() {
    local dest=$mpris.project1
    [ "$1" = --dest ] && dest=$2 && shift 2
    gdbus call --session --dest "$dest" --object-path /org/mpris/MediaPlayer2 --method "$@"
}
property() { call org.freedesktop.DBus.Properties.Get "$1" "$2"; }
ctl() { playerctl --player=project1 "$@"; }
uri() { python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' "$1"; }
# choose FILE: FILE chosen in the file list with the mouse. The capture so far is removed: the
# next play opens the disk device anew, which writes a new file, while the device replaced may
# still be closing and write into the old one; each file's samples are looked for in its own.
choose() {
    rm -f "$heard"
    click FileListBox1 "$1"
    shows "Edit1 after choosing $1" "$1" a11y text Edit1
}

start_display
own openbox >/dev/null 2>&1 &
helpers+=($!)
shows "the window manager" yes sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && echo yes'
heard=$work/heard.raw
run_player "$music" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$heard"
first=$pid
win=$(timeout 60 xdotool search --sync --onlyvisible --name "Мой музыкальный проигрователь" | head -n 1) ||
    fail "no window"

# Found on the bus, telling what it is and can do; nothing loaded yet.
shows "the players on the bus" project1 playerctl --list-all
shows "status at start" Stopped ctl status
cases=("$mpris Identity|(<'Project1'>,)" "$mpris DesktopEntry|(<'project1'>,)"
    "$mpris CanRaise|(<true>,)" "$mpris CanQuit|(<true>,)" "$mpris HasTrackList|(<false>,)"
    "$mpris SupportedUriSchemes|(<['file']>,)" "$mpris.Player CanPlay|(<true>,)"
    "$mpris.Player CanControl|(<true>,)" "$mpris.Player CanPause|(<false>,)"
    "$mpris.Player CanSeek|(<false>,)" "$mpris.Player CanGoNext|(<false>,)"
    "$mpris.Player CanGoPrevious|(<false>,)" "$mpris.Player Metadata|(<@a{sv} {}>,)")
for case in "${cases[@]}"; do
    read -r interface name <<<"${case%%|*}"
    shows "$name" "${case#*|}" property "$interface" "$name"
done
for method in Next Previous "Seek 1000" "SetPosition /project1/track/1 0" "OpenUri file:///x.wav"; do
    # shellcheck disable=SC2086 # the method and its arguments
    if got=$(call $mpris.Player.$method 2>&1) || [[ $got != *Error.NotSupported* ]]; then
        fail "$method: expected NotSupported, got [$got]"
    fi
done

# Play with nothing chosen is a click on Play: the same error box. While it is open, every call
# is refused, and none is kept for later.
ctl play
shows "the error box" $'Project1\tList index out of bounds (-1)' a11y alert
for method in Play PlayPause Stop Pause; do
    if got=$(call $mpris.Player.$method 2>&1) || [[ $got != *Error.Refused* ]]; then
        fail "$method while the box is open: expected a refusal, got [$got]"
    fi
done
key Return
shows "the error box after Enter" "" a11y alert
handled Play
shows "no call run after the box" "" a11y alert
shows "status after the refusals" Stopped ctl status

# Play, then PlayPause stops; PlayPause plays again, Stop stops; Play, then Pause stops.
playing() {
    hears playing "$music/$1"
    shows "status while $1 plays" Playing ctl status
}
stopped() {
    hears cut "$music/$1"
    shows "status once $1 was stopped" Stopped ctl status
}
choose "long 1.wav"
ctl play
playing "long 1.wav"
frames=$(python3 -c 'import sys, wave; print(wave.open(sys.argv[1]).getnframes())' "$music/long 1.wav")
shows "metadata" "'/project1/track/1'|$(uri "$music/long 1.wav")|long 1.wav|$((frames * 1000000 / 22050))" \
    ctl metadata --format '{{mpris:trackid}}|{{xesam:url}}|{{xesam:title}}|{{mpris:length}}'
# shellcheck disable=SC2016 # expanded by awk
sees "position while playing" yes sh -c 'playerctl --player=project1 position | awk "{ print (\$1 > 0) ? \"yes\" : \"no\" }"' ||
    fail "position while playing: $got"
ctl play-pause
stopped "long 1.wav"
choose "long 2.wav"
ctl play-pause
playing "long 2.wav"
ctl stop
stopped "long 2.wav"
choose "long 3.wav"
ctl play
playing "long 3.wav"
call $mpris.Player.Pause # playerctl itself says no where CanPause is false
stopped "long 3.wav"

# A sound that ends by itself: the status follows, announced as it changes.
choose short.wav
own playerctl --player=project1 --follow status >"$work/follow" 2>&1 &
helpers+=($!)
shows "the status followed" Stopped cat "$work/follow"
ctl play
hears whole "$music/short.wav"
shows "status after the end" Stopped ctl status
shows "the changes announced" "$(lines Stopped Playing Stopped)" cat "$work/follow"

# Raise brings the minimised window up and activates it, over another player's window; the
# other player, a renamed copy, goes by a bus name of its own and by its own title, and Quit
# closes it as its close button does.
map_state() { xwininfo -id "$1" | sed -n 's/^ *Map State: //p'; }
xdotool windowminimize "$win"
shows "the window minimised" IsUnMapped map_state "$win"
cp "$player" "$work/TUNES.bin"
(cd "$music" && own env XDG_RUNTIME_DIR="$work/runtime" "$work/TUNES.bin") >"$work/second.log" 2>&1 &
second=$!
helpers+=("$second")
shows "both players on the bus" "$(lines project1 "project1.instance$second")" \
    sh -c 'playerctl --list-all | sort'
shows "the other player's identity" "(<'Tunes'>,)" call --dest "$mpris.project1.instance$second" \
    org.freedesktop.DBus.Properties.Get $mpris Identity
# shellcheck disable=SC2016 # expanded by that shell
shows "the second window active" yes sh -c '[ "$(xdotool getactivewindow)" != "$1" ] && echo yes' sh "$win"
call $mpris.Raise
shows "the window raised" IsViewable map_state "$win"
shows "the window active" "$win" xdotool getactivewindow
call --dest "$mpris.project1.instance$second" $mpris.Quit
ends "$second" || fail "the second player still runs after Quit"
status=0
wait "$second" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Quit"
shows "the players after Quit" project1 playerctl --list-all

# The bus goes away: the player plays on, silent, clicked where its controls were.
at_file=$(a11y point FileListBox1 "A4 tone.wav") at_play=$(a11y point Play)
end_processes "${helpers[0]}"
rm -f "$heard"
# shellcheck disable=SC2086 # x and y
press_at $at_file
# shellcheck disable=SC2086
press_at $at_play
hears whole "$music/A4 tone.wav"
kill -0 "$first" 2>/dev/null || fail "the player ended with the bus"
! grep -i "bus" "$work/player.log" || fail "the player spoke of the bus"

# No session bus at all: the player plays as before, says nothing and starts no bus (the bus
# library looks for dbus-launch on the PATH too).
end_processes "$first"
# Its window gone first: the search for the next one must not meet a window being destroyed.
shows "no window left" 0 sh -c \
    'xdotool search --onlyvisible --name "Мой музыкальный проигрователь" 2>/dev/null | wc -l'
mkdir "$work/bin"
printf '#!/bin/sh\ntouch "%s"\n' "$work/autolaunched" >"$work/bin/dbus-launch"
chmod +x "$work/bin/dbus-launch"
heard=$work/heard-without-bus.raw
unset DBUS_SESSION_BUS_ADDRESS
run_player "$music" PATH="$work/bin:$PATH" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$heard"
timeout 60 xdotool search --sync --onlyvisible --name "Мой музыкальный проигрователь" >/dev/null ||
    fail "no window without a bus"
# shellcheck disable=SC2086
press_at $at_file
# shellcheck disable=SC2086
press_at $at_play
hears whole "$music/A4 tone.wav"
[ ! -e "$work/autolaunched" ] || fail "the player had a session bus started"
got=$(grep -v "SDL disk i/o audio driver\|Writing to file" "$work/player.log" || true)
[ -z "$got" ] || fail "the player printed without a bus: $got"
echo "mpris test passed in $SECONDS s"
