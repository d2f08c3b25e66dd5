#!/usr/bin/env bash
# The player in the desktop's media controls: an MPRIS client (playerctl) and gdbus on the test's
# own session bus find it, read each property, set those it may set and call each method, and it
# plays and stops, at the volume set, each checked against what SDL's disk audio driver wrote;
# what it cannot do changes nothing and opens no error box; Raise and Quit under a window manager;
# a second player by a name of its own; and, with the bus gone or none at all, the player plays as
# before, silent, and starts no bus of its own.
# usage: mpris_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
command -v playerctl >/dev/null || { echo "SKIP: playerctl is not installed"; exit 77; }

# A folder whose name the file URI must percent-encode, its tones, a long one and two short ones of
# other names, so that each play opens the disk device anew and the capture holds it alone, and a
# file that is no wave.
music="$work/Музыка 100% #1"
"$makewaves" "$music"
mkdir "$music/more"
python3 - "$music" <<'PY'
import math, struct, sys, wave
for name, seconds in (("long 1.wav", 30), ("soft.wav", 0.5), ("short.wav", 0.5), ("more/far.wav", 30)):
    with wave.open(f"{sys.argv[1]}/{name}", "wb") as w:
        w.setnchannels(1), w.setsampwidth(2), w.setframerate(22050)
        tone = (round(9000 * math.sin(n / 9.0)) for n in range(int(seconds * 22050)))
        w.writeframes(b"".join(struct.pack("<h", s) for s in tone))
PY
printf 'RIFF' >"$music/broken.wav"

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

# Every property change the player announces, as gdbus prints it.
own gdbus monitor --session --dest $mpris.project1 --object-path /org/mpris/MediaPlayer2 \
    >"$work/changes" 2>&1 &
helpers+=($!)
# announced TEXT: waits until a change announced holds TEXT.
# shellcheck disable=SC2016 # expanded by that shell
announced() { sees "announced $1" yes sh -c 'grep -qF -- "$1" "$2" && echo yes' sh "$1" "$work/changes"; }

# Found on the bus, telling what it is and can do, each property readable or writable as the
# player honours it; nothing loaded yet, nothing chosen.
shows "the players on the bus" project1 playerctl --list-all
shows "status at start" Stopped ctl status
# properties INTERFACE: each property of the interface, as gdbus introspects it, in order.
properties() {
    gdbus introspect --session --dest $mpris.project1 --object-path /org/mpris/MediaPlayer2 \
        --only-properties | sed -n "/interface $1 {/,/^ *};\$/p" | sed -n 's/^ *\(read.*\)/\1/p' | LC_ALL=C sort
}
shows "the player's own properties" "$(lines \
    "readonly as SupportedMimeTypes = ['audio/x-wav', 'audio/wav', 'audio/vnd.wave'];" \
    "readonly as SupportedUriSchemes = ['file'];" \
    "readonly b CanQuit = true;" "readonly b CanRaise = true;" "readonly b HasTrackList = false;" \
    "readonly s DesktopEntry = 'project1';" "readonly s Identity = 'Project1';")" properties $mpris
playback_properties=(
    "readonly a{sv} Metadata = {};" "readonly b CanControl = true;"
    "readonly b CanGoNext = false;" "readonly b CanGoPrevious = false;"
    "readonly b CanPause = false;" "readonly b CanPlay = false;" "readonly b CanSeek = false;"
    "readonly d MaximumRate = 1.0;" "readonly d MinimumRate = 1.0;"
    "readonly s PlaybackStatus = 'Stopped';" "readonly x Position = 0;"
    "readwrite d Rate = 1.0;" "readwrite d Volume = 1.0;")
shows "the playback's properties" "$(lines "${playback_properties[@]}")" properties $mpris.Player

# What the player cannot honour answers without error and changes nothing (OpenUri of anything
# but a wave file's URI too); PlayPause, which has no pause to make, fails. Nothing chosen, Play
# and Stop have nothing to do: no error box opens.
calls=("Play|()" "Pause|()" "Stop|()" "Next|()" "Previous|()" "Seek 1000|()"
    "SetPosition /project1/track/1 0|()" "OpenUri file:///x.mp3|()" "OpenUri http://host/x.wav|()"
    "PlayPause|*Error.NotSupported*")
for case in "${calls[@]}"; do
    # shellcheck disable=SC2086 # the method and its arguments
    got=$(call $mpris.Player.${case%%|*} 2>&1) || true
    # shellcheck disable=SC2053 # a pattern
    [[ $got == ${case#*|} ]] || fail "${case%%|*}: expected [${case#*|}], got [$got]"
done
# Writes: Rate takes no other speed, the volume is held between 0 and 1, the rest is read only.
set_property() {
    call org.freedesktop.DBus.Properties.Set "$mpris.Player" "$1" "<$2>" 2>&1 || true
}
writes=("Rate|2.0|()|1.0" "Volume|0.5|()|0.5" "Volume|-1.0|()|0.0" "Volume|3.0|()|1.0"
    "Volume|'loud'|*Error*|1.0" "CanPlay|true|*Error.PropertyReadOnly*|false")
for case in "${writes[@]}"; do
    IFS='|' read -r name value answer after <<<"$case"
    got=$(set_property "$name" "$value")
    # shellcheck disable=SC2053 # a pattern
    [[ $got == $answer ]] || fail "setting $name to $value: expected [$answer], got [$got]"
    shows "$name after setting it to $value" "(<$after>,)" property $mpris.Player "$name"
done
announced "{'Volume': <0.5>}"
announced "{'Volume': <0.0>}"
announced "{'Volume': <1.0>}"
# No box was opened: the window takes a choice of the mouse.
choose "long 1.wav"
shows "no error box" "" a11y alert
shows "status after the calls" Stopped ctl status
shows "CanPlay once a file is chosen" "(<true>,)" property $mpris.Player CanPlay
announced "{'CanPlay': <true>}"

# Play plays the chosen file; while it plays, Play, Pause, PlayPause, Seek and the others leave
# it playing from where it is; Stop stops it.
playing() {
    hears playing "$music/$1"
    shows "status while $1 plays" Playing ctl status
}
stopped() {
    hears cut "$music/$1"
    shows "status once $1 was stopped" Stopped ctl status
}
ctl play
playing "long 1.wav"
frames=$(python3 -c 'import sys, wave; print(wave.open(sys.argv[1]).getnframes())' "$music/long 1.wav")
shows "metadata" "'/project1/track/1'|$(uri "$music/long 1.wav")|long 1.wav|$((frames * 1000000 / 22050))" \
    ctl metadata --format '{{mpris:trackid}}|{{xesam:url}}|{{xesam:title}}|{{mpris:length}}'
# shellcheck disable=SC2016 # expanded by awk
sees "position while playing" yes sh -c 'playerctl --player=project1 position | awk "{ print (\$1 > 0) ? \"yes\" : \"no\" }"' ||
    fail "position while playing: $got"
for case in "${calls[@]}"; do
    [ "${case%%|*}" = Stop ] && continue
    # shellcheck disable=SC2086 # the method and its arguments
    call $mpris.Player.${case%%|*} >/dev/null 2>&1 || true
done
shows "status after the calls while playing" Playing ctl status
playing "long 1.wav" # not started again: the samples heard are still the file's from its start
ctl stop
stopped "long 1.wav"
shows "CanPlay after the stop, a file chosen" "(<true>,)" property $mpris.Player CanPlay

# A sound plays at the volume set, and on at one set while it plays.
call org.freedesktop.DBus.Properties.Set "$mpris.Player" Volume "<0.5>" >/dev/null
choose soft.wav
ctl play
hears whole "$music/soft.wav" 0.5
call org.freedesktop.DBus.Properties.Set "$mpris.Player" Volume "<1.0>" >/dev/null

# A chosen file that is no wave: Play is the click on Play, with its error box. While it is open,
# every call answers and none is run, now or later.
choose broken.wav
call $mpris.Player.Play >/dev/null
shows "the error box" $'Project1\tbroken.wav is too short to be a wave file.' a11y alert
for method in Play Stop Pause Next; do
    got=$(call $mpris.Player.$method 2>&1) || fail "$method while the box is open: [$got]"
done
key Return
shows "the error box after Enter" "" a11y alert
handled FileListBox1
shows "no call run after the box" "" a11y alert
shows "status after the box" Stopped ctl status

# A sound that ends by itself: the status follows, announced as it changes.
choose short.wav
own playerctl --player=project1 --follow status >"$work/follow" 2>&1 &
helpers+=($!)
shows "the status followed" Stopped cat "$work/follow"
ctl play
hears whole "$music/short.wav"
shows "status after the end" Stopped ctl status
shows "the changes announced" "$(lines Stopped Playing Stopped)" cat "$work/follow"

# OpenUri of a wave file: the lists go to its folder, the file is chosen there and plays, as the
# user would have it play; a file of the folder shown plays without a change of folder.
rm -f "$heard"
call $mpris.Player.OpenUri "$(uri "$music/more/far.wav")" >/dev/null
hears playing "$music/more/far.wav"
shows "Edit1 after opening far.wav" far.wav a11y text Edit1
shows "the folder of far.wav" "$(lines far.wav)" a11y entries FileListBox1
ctl stop
hears cut "$music/more/far.wav"
rm -f "$heard"
call $mpris.Player.OpenUri "$(uri "$music/long 1.wav")" >/dev/null
hears playing "$music/long 1.wav"
shows "Edit1 after opening long 1.wav" "long 1.wav" a11y text Edit1
ctl stop
hears cut "$music/long 1.wav"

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
