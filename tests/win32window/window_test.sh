#!/usr/bin/env bash
# The Windows program under Wine on a real X server, in a virtual desktop that gives it a frame:
# driven with real input (xdotool), read back by our inspector, and checked against the form's
# layout and the behaviours the Linux real-window tests check. Its sound is recorded from a
# sound server's null sink and compared byte for byte with the file's samples.
# usage: window_test.sh PROJECT1.EXE INSPECTOR.EXE
set -Eeuo pipefail
# A command that fails where no check of ours does says so, with its line.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with $?"' ERR
exe=$(realpath "$1") inspector=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
for tool in wine wineboot wineserver winepath Xvfb xdotool xwininfo python3; do
    command -v "$tool" >/dev/null || {
        echo "skipped: $tool is missing"
        exit 77
    }
done
locale -a | grep -qix 'ru_RU.utf8' || {
    echo "skipped: no ru_RU.UTF-8 locale"
    exit 77
}

work=$(realpath "$(mktemp -d)")
# A prefix of the test's own: its wine server is ended with it, whatever else runs.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 LC_ALL=ru_RU.UTF-8
# Wine's PulseAudio driver alone; until the sound checks it finds no server.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
export PULSE_SERVER=unix:$work/no-server
# Every process the test starts ends with it: the wine server ends every program of the prefix
# (the desktops and players of each start, the inspector holding a file), and the helpers
# ($helpers, the X server, the sound server) are ended one by one, each however many times it
# was started. Should the test be killed before this runs, the system ends the helpers.
helpers=()
cleanup() {
    # The slow file system first: a program that waits on it ends only once it is gone.
    if [ -n "${fs:-}" ]; then
        kill -9 "$fs" 2>/dev/null || true
        umount -l "$share" 2>/dev/null || true
    fi
    wineserver -k 2>/dev/null || true
    local pid
    for pid in "${helpers[@]}" ${xvfb:-} ${sound_server:-}; do end_processes "$pid"; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    [ -n "${DISPLAY:-}" ] && import -window root "$PWD/window_test-failure.png" 2>/dev/null &&
        echo "screen at the failure: $PWD/window_test-failure.png"
    [ -s "$work/heard.raw" ] && cp "$work/heard.raw" "$PWD/window_test-heard.raw" &&
        echo "what the sound server heard: $PWD/window_test-heard.raw"
    if [ -s "$work/player.log" ]; then
        echo "the program printed:"
        cat "$work/player.log"
    fi
    exit 1
}
# shellcheck source=../support/shell.sh
source "$here/../support/shell.sh"
# shellcheck source=player_window.sh
source "$here/player_window.sh"
# shellcheck disable=SC2034 # read by sees
patience=15
# Should the test be killed before its trap runs, this helper, which the system ends with it,
# ends the wine server and with it every program of the prefix, and removes the test's files.
# shellcheck disable=SC2016 # expanded by that shell
own sh -c 'trap "wineserver -k; rm -rf \"\$1\"; exit 0" TERM; while :; do sleep 1; done' sh \
    "$work" >/dev/null 2>&1 </dev/null &
helpers+=("$!")

# The prefix, with the system font the window is designed with and drives of our own making.
drives=$work/drives
"$here/../win32/wine_prefix.sh" "$WINEPREFIX" "$drives"
read_double_click_rule

# The folder the program starts in: waves the sink plays unchanged (44.1 kHz, 16-bit stereo),
# files that are no waves, and a subfolder with a Cyrillic name.
music=$work/music
sub="Подпапка"
mkdir -p "$music/$sub"
python3 - "$music" "$sub" <<'PY'
import math, struct, sys, wave
folder, sub = sys.argv[1:]
def tone(path, seconds, step):
    with wave.open(path, "wb") as w:
        w.setnchannels(2), w.setsampwidth(2), w.setframerate(44100)
        frames = (struct.pack("<hh", round(9000 * math.sin(n * step)), round(7000 * math.cos(n * step * 1.5)))
                  for n in range(int(seconds * 44100)))
        # A tenth of a second of silence at the end: the system's service may leave out its
        # last few frames when it ends the sound.
        w.writeframes(b"".join(frames) + bytes(4 * 4410))
tone(f"{folder}/A4 tone.wav", 1.5, 0.0627)
tone(f"{folder}/long.wav", 8, 0.0419)
tone(f"{folder}/gone.wav", 0.2, 0.05)
tone(f"{folder}/held.wav", 0.2, 0.05)
tone(f"{folder}/{sub}/ц.wav", 0.2, 0.05)
with open(f"{folder}/bad.wav", "w") as f:
    f.write("Not a sound, only text.\n")
with open(f"{folder}/short.wav", "wb") as f:
    f.write(b"RIF")
PY
# A folder of 20,000 empty wave files, named in both cases so that only a sort without regard to
# case puts them in number order.
python3 - "$music/$sub/many" <<'PY'
import os, sys
os.mkdir(sys.argv[1])
for n in range(20000):
    open(os.path.join(sys.argv[1], f"{'tT'[n % 2]}rack {n:05}.wav"), "w").close()
PY
start_files=$(lines "A4 tone.wav" bad.wav gone.wav held.wav long.wav short.wav)
music_w=$(winepath -w "$music" 2>/dev/null)

start_xvfb

# handled WHAT ID: waits until the program has handled all input sent so far, which leaves the
# focus on control ID: Tab and Shift+Tab sent after it move the focus on and back only once what
# came before them has been handled, a click's release and its handler too, and with no error box
# open. A check that something did not happen may follow.
handled() {
    shows "$1: focus" "$2" inspect focus
    key Tab
    shows "$1: focus after the Tab that follows" "$(($2 % 11 + 1))" inspect focus
    key shift+Tab
    shows "$1: focus back after Shift+Tab" "$2" inspect focus
}
lower() { "$@" | tr '[:upper:]' '[:lower:]'; }
# place ID: where a control stands in the client area: left, top, width, height.
place() { inspect controls | awk -F'\t' -v id="$1" '$1 == id { print $3 }'; }
field() { inspect window | sed -n "s/^$1\t//p"; }
# reports WHAT TEXT: an error box opens with TEXT, captioned by the program's title, with the stop
# icon and one OK button, owned by the form, which takes no input meanwhile.
title=Project1
reports() {
    shows "$1: error box" "$title	$2	icon	OK	owned by the form	form disabled" inspect box
}
closed() {
    shows "$1: error box closed" "" inspect box
    shows "$1: focus back in the form" "${2:-1}" inspect focus
}


# id, class, place in client coordinates, style, caption: the form's layout table.
layout_table=$(
    cat <<'EOF'
stacking	1 2 3 4 5 6 7 8 9 10 11
1	Button	0 104 161 33	tabstop visible pushbutton	Play
2	Button	160 104 153 33	tabstop visible pushbutton	Stop
3	Edit	0 144 537 21	tabstop visible clientedge autohscroll	*.wav
4	ListBox	344 168 193 177	tabstop visible clientedge notify nointegralheight itemheight=16
5	ListBox	0 168 193 177	tabstop visible clientedge notify nointegralheight itemheight=13
6	ComboBox	192 320 153 19	tabstop visible dropdownlist itemheight=13 fieldheight=15
7	ListBox	312 0 225 145	tabstop visible clientedge notify nointegralheight itemheight=13
8	Button	0 64 161 33	tabstop visible pushbutton	Очистить выбранную музыку
9	Button	160 64 153 33	tabstop visible pushbutton	Играть выбранную музыку
10	Button	192 168 153 49	tabstop visible pushbutton	Добавить выбранную музыку
11	Button	192 0 121 17	tabstop visible autocheckbox	Enter
EOF
)

window() {
    shows "caption" "$caption" field caption
    shows "class" "TForm1" field class
    shows "outer top-left" "191 145" eval 'field outer | cut -d" " -f1-2'
    # No maximise and no sizing border; AutoScroll's bars take their room from the client area.
    shows "frame" "caption sysmenu minimize vscroll hscroll" field style
    local cx cy
    read -r cx cy <<<"$(field bars)"
    shows "client area" "$((537 - cx)) $((344 - cy))" field client
    # The taskbar entry: the application's window, titled by the title, visible without area.
    shows "application window" "TApplication	Project1	visible	0x0	appwindow	unowned" field owner
    local dots
    dots=$(python3 -c 'import re, sys
rows = re.findall(r"\"([.bldk]{32})\"", open(sys.argv[1]).read())
print(sum(r.count(".") for r in rows))' "$here/../../src/qt/ProgramIcon.cpp")
    shows "icon" "$(lines "32x32 16 colours 4 bits" "transparent $dots")" \
        run_inspector icons "$(winepath -w "$exe" 2>/dev/null)"
}

layout() {
    shows "controls" "$layout_table" eval 'inspect controls | sed -e "/^6\t/s/\t[^\t]*$//" -e "s/\t$//"'
    # Where two controls share a strip, the later one in stored order lies on top.
    local at x y id
    for at in "160 120 $Button2" "312 120 $ListBox1" "192 200 $Button5" "344 200 $Button5" \
        "345 200 $DirectoryListBox1" "192 322 $DriveComboBox1" "100 30 none"; do
        read -r x y id <<<"$at"
        shows "on top at $x,$y" "$id" inspect at "$x" "$y"
    done
}

# The first focus is on Play; Tab moves by tab order and wraps, Shift+Tab goes back.
focus() {
    shows "focus at start" "$Button1" inspect focus
    local id
    for id in 2 3 4 5 6 7 8 9 10 11 1; do
        key Tab
        shows "focus after Tab" "$id" inspect focus
    done
    key shift+Tab
    shows "focus after Shift+Tab" "$CheckBox1" inspect focus
    key Tab
    shows "focus after Tab from the last" "$Button1" inspect focus
    # Space and Enter click the focused button: Play with nothing chosen.
    key space
    reports "Space on Play" "List index out of bounds (-1)"
    inspect press
    closed "Space on Play"
    key Return
    reports "Enter on Play" "List index out of bounds (-1)"
    key Return
    closed "Enter on Play"
    # Stop with nothing playing, Button3 and the check box do nothing else.
    click "$Button2"
    handled "a click on Stop" "$Button2"
    shows "no box after Stop" "" inspect box
    click "$Button3"
    handled "a click on Button3" "$Button3"
    shows "no box after Button3" "" inspect box
    click "$CheckBox1"
    shows "check box ticked" "11	Button	192 0 121 17	tabstop visible autocheckbox checked	Enter" \
        eval 'inspect controls | grep "^11	"'
    handled "a click on the check box" "$CheckBox1"
    shows "no box after the check box" "" inspect box
}

# Minimised, the program is its taskbar entry, the application's window, and the form is hidden;
# restored from the entry, the form comes back with the focus where it was.
minimise() {
    local x y
    read -r x y <<<"$(inspect minimize-button)"
    click_at "$x" "$y"
    shows "form after minimising" hidden field shown
    shows "taskbar entry after minimising" "TApplication	Project1	minimized" eval 'field owner | cut -f1,2,7'
    inspect restore
    shows "form after restoring" visible field shown
    shows "taskbar entry after restoring" "TApplication	Project1	visible	0x0	appwindow	unowned" field owner
    shows "focus after restoring" "$CheckBox1" inspect focus
}

# The scroll bars move the controls by what the lists overrun: one pixel and the horizontal
# bar's height down, the vertical bar's width across.
scrolling() {
    local cx cy ox oy w h
    read -r cx cy <<<"$(field bars)"
    read -r ox oy <<<"$(field origin)"
    read -r w h <<<"$(field client)"
    # The arrows at the ends of the bars, clicked more often than the range needs.
    click_at $((ox + w + cx / 2)) $((oy + h - cx / 2)) 8
    shows "Play after scrolling down" "0 $((104 - 1 - cy)) 161 33" place "$Button1"
    click_at $((ox + w - cy / 2)) $((oy + h + cy / 2)) 8
    shows "Edit1 after scrolling right" "$((-cx)) $((144 - 1 - cy)) 537 21" place "$Edit1"
    click_at $((ox + cy / 2)) $((oy + h + cy / 2)) 8
    click_at $((ox + w + cx / 2)) $((oy + cx / 2)) 8
    shows "Play scrolled back" "0 104 161 33" place "$Button1"
    # The wheel in small steps, as a touchpad turns it: three thirds of a notch scroll a notch.
    inspect wheel -40 3
    shows "Play after small wheel steps" "0 $((104 - 1 - cy)) 161 33" place "$Button1"
    inspect wheel 120 1
    shows "Play after a notch back" "0 104 161 33" place "$Button1"
}

# The path from the root down to the start folder, as the directory list shows it.
path_down() {
    local dir=$1 part parts
    shift
    # shellcheck disable=SC2141 # the separator is the backslash itself
    IFS=\\ read -ra parts <<<"$dir"
    echo "${parts[0]}\\"
    for part in "${parts[@]:1}"; do echo "$part"; done
    [ $# -eq 0 ] || lines "$@"
}

browser() {
    shows "directory list at start" "$(path_down "$music_w" "$sub")" inspect items "$DirectoryListBox1"
    shows "directory chosen at start" "$(($(path_down "$music_w" | wc -l) - 1))	music" \
        inspect selected "$DirectoryListBox1"
    shows "file list at start" "$start_files" inspect items "$FileListBox1"
    shows "file chosen at start" "-1" inspect selected "$FileListBox1"
    shows "Edit1 at start" "*.wav" inspect text "$Edit1"
    click_entry "$FileListBox1" bad.wav
    shows "Edit1 after a click on bad.wav" bad.wav inspect text "$Edit1"
    shows "Edit1 selection after a click" bad.wav inspect selection "$Edit1"
    key Down
    shows "Edit1 after Down" gone.wav inspect text "$Edit1"
    shows "file chosen after Down" "2	gone.wav" inspect selected "$FileListBox1"
    # Typed text stays until another file is chosen; a click on the chosen one keeps it.
    click "$Edit1"
    key Home shift+End
    xdotool type --delay 20 "typed by hand"
    shows "Edit1 typed into" "typed by hand" inspect text "$Edit1"
    shows "file list after typing" "$start_files" inspect items "$FileListBox1"
    click_entry "$FileListBox1" gone.wav
    shows "focus after a click on the chosen file" "$FileListBox1" inspect focus
    handled "a click on the chosen file" "$FileListBox1"
    shows "Edit1 after a click on the chosen file" "typed by hand" inspect text "$Edit1"
    click_entry "$FileListBox1" bad.wav
    shows "Edit1 after a click on another file" bad.wav inspect text "$Edit1"
    shows "Edit1 selection after another file" bad.wav inspect selection "$Edit1"
    # A click and the arrows only select in the directory list; double click and Enter open.
    click_entry "$DirectoryListBox1" "$sub"
    handled "a click in the directory list" "$DirectoryListBox1"
    shows "Edit1 after a click in the directory list" bad.wav inspect text "$Edit1"
    click_entry --double "$DirectoryListBox1" "$sub"
    shows "Edit1 in the subfolder" "$music_w\\$sub" inspect text "$Edit1"
    shows "file list in the subfolder" "ц.wav" inspect items "$FileListBox1"
    shows "file chosen in the subfolder" "-1" inspect selected "$FileListBox1"
    key Up
    handled "Up in the directory list" "$DirectoryListBox1"
    shows "Edit1 after Up in the directory list" "$music_w\\$sub" inspect text "$Edit1"
    key Return
    shows "Edit1 back in the start folder" "$music_w" inspect text "$Edit1"
    shows "file list back in the start folder" "$start_files" inspect items "$FileListBox1"
    # A double click opens the entry it is on: after a click on it and Down, its first press
    # comes as the second of a double click with that click when it follows within the interval,
    # else as a click of its own; either way that entry opens, not the one Down chose.
    click_entry --double "$DirectoryListBox1" "$sub"
    shows "Edit1 in the subfolder again" "$music_w\\$sub" inspect text "$Edit1"
    shows "directory list in the subfolder" "$(path_down "$music_w\\$sub" many)" \
        inspect items "$DirectoryListBox1"
    local r at x y
    r=$(row "$DirectoryListBox1" music)
    at=$(inspect point "$DirectoryListBox1" "$r") || fail "music not in sight"
    read -r x y <<<"$at"
    x=$((x + dx)) y=$((y + dy))
    press_at "$x" "$y"
    # At once, not kept apart from the click by the rule.
    xdotool key --delay 60 Down mousemove "$x" "$y" click --repeat 2 --delay 40 1
    # shellcheck disable=SC2034 # read by press_at
    last_press=("$(date +%s%3N)" "$x" "$y")
    shows "Edit1 after a double click on the entry left by Down" "$music_w" inspect text "$Edit1"
    shows "directory chosen after the double click" "$r	music" inspect selected "$DirectoryListBox1"
    shows "file list after the double click" "$start_files" inspect items "$FileListBox1"
}

playlist() {
    click "$Button5"
    local file expected=()
    while IFS= read -r file; do expected+=("$music_w\\$file"); done <<<"$start_files"
    shows "playlist" "$(lines "${expected[@]}")" inspect items "$ListBox1"
    click_entry --double "$DirectoryListBox1" "$sub"
    shows "Edit1 in the subfolder" "$music_w\\$sub" inspect text "$Edit1"
    click "$Button5"
    shows "playlist after the subfolder" "$(lines "$music_w\\$sub\\ц.wav" "${expected[@]:1}")" \
        inspect items "$ListBox1"
    click_entry "$ListBox1" "$music_w\\short.wav"
    shows "playlist entry chosen" "5	$music_w\\short.wav" inspect selected "$ListBox1"
    click "$Button4"
    reports "Playing the chosen playlist entry" "$music_w\\short.wav is too short to be a wave file."
    key Return
    closed "Playing the chosen playlist entry" "$Button4"
    click_entry --double "$DirectoryListBox1" music
    shows "Edit1 back in the start folder" "$music_w" inspect text "$Edit1"
}

# 20,000 files: listed whole and in order, the list's end reached with the keys, and all of them
# copied into the playlist at once.
many() {
    click_entry --double "$DirectoryListBox1" "$sub"
    shows "directory list in the subfolder" "$(path_down "$music_w\\$sub" many)" \
        inspect items "$DirectoryListBox1"
    click_entry --double "$DirectoryListBox1" many
    shows "Edit1 in the large folder" "$music_w\\$sub\\many" inspect text "$Edit1"
    shows "number of files in the large folder" 20000 inspect count "$FileListBox1"
    shows "first file" "track 00000.wav" inspect entry "$FileListBox1" 0
    shows "middle file" "Track 10001.wav" inspect entry "$FileListBox1" 10001
    shows "last file" "Track 19999.wav" inspect entry "$FileListBox1" -1
    click "$FileListBox1" 0
    shows "Edit1 after a click on the first file" "track 00000.wav" inspect text "$Edit1"
    key End
    shows "Edit1 after End" "Track 19999.wav" inspect text "$Edit1"
    shows "file chosen after End" "19999	Track 19999.wav" inspect selected "$FileListBox1"
    # shellcheck disable=SC2016 # read at each try
    shows "the list scrolled to its last file" yes \
        eval 'inspect point "$FileListBox1" -1 >/dev/null && echo yes'
    key Home
    shows "file chosen after Home" "0	track 00000.wav" inspect selected "$FileListBox1"
    click "$Button5"
    shows "playlist after the large folder" 20000 inspect count "$ListBox1"
    shows "last playlist entry" "$music_w\\$sub\\many\\Track 19999.wav" \
        inspect entry "$ListBox1" -1
    click_entry --double "$DirectoryListBox1" music
    shows "Edit1 back in the start folder" "$music_w" inspect text "$Edit1"
    shows "file list back in the start folder" "$start_files" inspect items "$FileListBox1"
}

refusals() {
    rm "$music/gone.wav"
    own wine "$inspector" hold "$music_w\\held.wav" 60 >"$work/held" 2>&1 &
    helpers+=("$!")
    shows "the other program holds held.wav" holding cat "$work/held"
    local case file
    for case in "bad.wav|bad.wav is not a wave file." \
        "short.wav|short.wav is too short to be a wave file." \
        "gone.wav|Cannot open file gone.wav." "held.wav|Cannot open file held.wav."; do
        file=${case%%|*}
        click_entry "$FileListBox1" "$file"
        shows "Edit1 after choosing $file" "$file" inspect text "$Edit1"
        click "$Button1"
        reports "Play on $file" "${case#*|}"
        inspect press
        closed "Play on $file"
    done
    # Without a sound server a wave is silent and nothing is said.
    click_entry "$FileListBox1" "A4 tone.wav"
    shows "Edit1 after choosing A4 tone.wav" "A4 tone.wav" inspect text "$Edit1"
    click "$Button1"
    handled "Play without a sound server" "$Button1"
    shows "no box for a wave without a sound server" "" inspect box
}

drives() {
    local entries
    entries=$(inspect items "$DriveComboBox1")
    grep -qxF "m: [tunes cd]" <<<"$entries" || fail "no CD entry in [$entries]"
    grep -q "^n: " <<<"$entries" || fail "no network entry in [$entries]"
    grep -q "^q:" <<<"$entries" && fail "a letter without a root has an entry: [$entries]"
    # Chosen with the keyboard in the open list: each choice is taken at once.
    click "$DriveComboBox1"
    key m Return
    # The drive's letter in the case the system reports it.
    shows "Edit1 on the CD" 'm:\' lower inspect text "$Edit1"
    shows "directory list on the CD" "$(lines 'm:\' albums)" lower inspect items "$DirectoryListBox1"
    shows "file list on the CD" "$(lines LOUD.WAV x.wav)" inspect items "$FileListBox1"
    shows "drive chosen" "$(grep -n '^m:' <<<"$entries" | cut -d: -f1 | awk '{ print $1 - 1 }')	m: [tunes cd]" \
        inspect selected "$DriveComboBox1"
    click "$DriveComboBox1"
    key n Return
    shows "Edit1 on the network drive" 'n:\' lower inspect text "$Edit1"
    shows "file list on the network drive" n.wav inspect items "$FileListBox1"
    click_entry "$FileListBox1" n.wav
    shows "Edit1 after choosing n.wav" n.wav inspect text "$Edit1"
    click "$Button1"
    handled "Play on the network drive" "$Button1"
    shows "no box for a wave on the network drive" "" inspect box
}

closing() {
    local ox oy
    read -r ox oy <<<"$(field origin)"
    click_at $((ox + 100)) $((oy + 30)) # the form's empty area
    key alt+F4
    local end=$((SECONDS + 15))
    while inspect window >/dev/null; do
        [ $SECONDS -ge $end ] && fail "the window is still there after Alt+F4"
        sleep 0.2
    done
}

# Compares what the sink's monitor recorded with a wave file's samples: where its first tenth of a
# second last stands, everything from there to the last sound must be its samples, byte for byte.
# A mixer starved by a busy machine plays silence meanwhile; such gaps (16 silent frames or more)
# are left out of both sides before they are compared, so nothing but the samples themselves, in
# their order and unchanged, makes the match. Modes: "playing" (it sounds, not yet to its end),
# "cut" (stopped before its end, then silence), "whole" (all of it, then silence).
read -r -d '' listen <<'PY' || true
import itertools, sys, wave
mode, heard_path, wave_path = sys.argv[1:]
with wave.open(wave_path) as w:
    frame = w.getnchannels() * w.getsampwidth()
    per_second = w.getframerate() * frame
    samples = w.readframes(w.getnframes())
def squeeze(data):
    frames = [data[i:i + frame] for i in range(0, len(data) - len(data) % frame, frame)]
    kept = []
    for silent, run in itertools.groupby(frames, lambda f: not any(f)):
        run = list(run)
        if not (silent and len(run) >= 16):
            kept += run
    return b"".join(kept)
heard = open(heard_path, "rb").read()
silence = (len(heard) - len(heard.rstrip(b"\0"))) / per_second
sound, samples = squeeze(heard.rstrip(b"\0")), squeeze(samples)
start = sound.rfind(samples[: per_second // 10])  # the last time it began
if start < 0:
    print(f"not heard in {len(heard)} bytes ({len(heard) - heard.count(0)} not zero)")
    sys.exit(1)
if sound[start:] != samples[: len(sound) - start]:
    apart = next((i for i, (a, b) in enumerate(zip(sound[start:], samples)) if a != b), len(samples))
    print(f"heard from byte {start} on, but its byte {apart} differs from the samples")
    sys.exit(2)
played, length = len(sound) - start, len(samples)
print(f"heard {played / per_second:.2f} s of {length / per_second:.2f} s, then {silence:.2f} s of silence")
ok = {"playing": played < length, "cut": played < length and silence >= 0.5,
      "whole": played == length and silence >= 0.2}[mode]
sys.exit(0 if ok else 1)
PY
# hears MODE WAVE: waits until the recording holds WAVE's samples as MODE says; false at once
# when what it holds differs from them.
hears() {
    local got="" status end=$((SECONDS + 20))
    while :; do
        status=0
        got=$(python3 -c "$listen" "$1" "$work/heard.raw" "$2") || status=$?
        [ $status -eq 0 ] && break
        [ $status -eq 2 ] && echo "$(basename "$2"): $got" && return 1
        [ $SECONDS -ge $end ] && fail "$(basename "$2") should be $1: $got"
        sleep 0.2
    done
    echo "$(basename "$2") $1: $got"
}
# plays FILE MODE [stop]: chooses FILE, plays it ($play_with: Play, unless a test says otherwise)
# and hears it as MODE says (with "stop", it is stopped while it plays: $stop_with, Stop). A
# machine busy enough to starve Wine's mixer breaks a sound off: such a play is tried once more,
# and only a second break fails.
play_with=(click "$Button1") stop_with=(click "$Button2")
plays() {
    local _
    for _ in 1 2; do
        click_entry "$FileListBox1" "$1"
        "${play_with[@]}"
        if [ $# -gt 2 ]; then
            hears playing "$music/$1" || continue
            "${stop_with[@]}"
        fi
        hears "$2" "$music/$1" && return 0
    done
    fail "$1 was not heard as it is, twice"
}

# The sound through the system's service and Wine's PulseAudio driver, recorded from a null sink
# of a private server in the format of the files, so nothing converts it.
sound() {
    if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null; then
        echo "sound checks skipped: no pulseaudio or parec"
        return
    fi
    start_sound_server "$work/pulse" heard \
        "module-null-sink sink_name=heard rate=44100 channels=2 format=s16le norewinds=1" ||
        fail "the sound server did not start: $got"
    own parec -d heard.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 \
        >"$work/heard.raw" &
    helpers+=("$!")
    # It records before anything plays: the sound is heard from its first sample.
    shows "the recorder at the sink" 1 sh -c 'pactl list source-outputs short | wc -l'
    start "$music"
    shows "file list in the sound checks" "$(grep -vxF gone.wav <<<"$start_files")" \
        inspect items "$FileListBox1"
    plays "A4 tone.wav" whole
    plays long.wav cut stop
    # The keyboard's media keys, as the X server brings them: play-pause plays and, while the
    # sound is heard, stops; stop stops.
    play_with=(key XF86AudioPlay) stop_with=(key XF86AudioPlay)
    plays long.wav cut stop
    stop_with=(key XF86AudioStop)
    plays long.wav cut stop
    play_with=(click "$Button1") stop_with=(click "$Button2")
    shows "no box while playing" "" inspect box
    stop
}

# Renamed, the program takes its title from its new name: the taskbar entry and the error box
# show it, the window's caption stays.
renamed() {
    cp "$exe" "$work/TUNES.EXE"
    start "$music" "$work/TUNES.EXE"
    shows "caption of the renamed program" "$caption" field caption
    shows "taskbar entry of the renamed program" "TApplication	Tunes	visible	0x0	appwindow	unowned" \
        field owner
    title=Tunes
    shows "focus in the renamed program" "$Button1" inspect focus
    key space
    reports "Space on Play in the renamed program" "List index out of bounds (-1)"
    inspect press
    closed "Space on Play in the renamed program"
    title=Project1
    stop
}

# At 144 pixels per inch the form scales by its own rule: its font by the resolution, then every
# control's edges and the lists' rows by the new text height over 13.
scaled() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
    wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
    wineserver -k # read when the server starts again
    local dpi height
    read -r dpi height <<<"$(run_inspector textheight "MS Sans Serif" -17)"
    [ "$dpi" = 144 ] || fail "the screen did not take 144 pixels per inch: [$dpi]"
    local expected
    expected=$(python3 -c '
import sys
height = int(sys.argv[1])
def scale(x):  # x * height / 13, halves away from zero
    p = x * height
    return (p + 6) // 13 if p >= 0 else -((-p + 6) // 13)
for line in sys.stdin.read().splitlines():
    f = line.split("\t")
    if f[0] != "stacking":
        l, t, w, h = map(int, f[2].split())
        left, top = scale(l), scale(t)
        f[2] = f"{left} {top} {scale(l + w) - left} {scale(t + h) - top}"
        f[3] = " ".join(f"itemheight={scale(int(x[11:]))}" if x.startswith("itemheight=") else x
                        for x in f[3].split())
        if f[0] == "6":
            f = f[:3]
    print("\t".join(f))' "$height" <<<"$layout_table")
    start "$music"
    shows "controls at 144 pixels per inch, text height $height" "$expected" \
        eval 'inspect controls | sed -e "/^6\t/s/^\([^\t]*\t[^\t]*\t[^\t]*\).*/\1/" -e "s/\t$//"'
    echo "scaled to text height $height at 144 pixels per inch"
    stop
}

# A folder deeper than the system's usual limit for a path (260 characters), where Wine itself
# cannot start a program: entered from the list, listed, and a file in it plays.
deep() {
    local dir=$work/deep part name dir_w
    dir_w=$(winepath -w "$dir" 2>/dev/null)
    for part in a b c d e; do
        name=$(printf "%060d" 0 | tr 0 "$part")
        dir+=/$name
    done
    mkdir -p "$dir"
    cp "$music/A4 tone.wav" "$dir/deep.wav"
    start "$work/deep"
    for part in a b c d e; do
        name=$(printf "%060d" 0 | tr 0 "$part")
        dir_w+=\\$name
        click_entry --double "$DirectoryListBox1" "$name"
        shows "Edit1 in the folder $part" "$dir_w" inspect text "$Edit1"
    done
    [ ${#dir_w} -gt 260 ] || fail "the deep folder is only ${#dir_w} characters long"
    shows "file list in the deep folder" deep.wav inspect items "$FileListBox1"
    click_entry "$FileListBox1" deep.wav
    shows "Edit1 after choosing deep.wav" deep.wav inspect text "$Edit1"
    click "$Button1"
    handled "Play in the deep folder" "$Button1"
    shows "no box for a wave in the deep folder" "" inspect box
    stop
}

# A name with a right-to-left override, which would show the text after it turned around: shown
# escaped on one line, as on Linux, yet chosen and played by the name it has.
names() {
    local dir=$work/names
    mkdir -p "$dir"
    cp "$music/A4 tone.wav" "$dir/$(printf '\u202e')vaw.evil.wav"
    start "$dir"
    shows "a turned name shown escaped" '\u202Evaw.evil.wav' inspect items "$FileListBox1"
    click_entry "$FileListBox1" '\u202Evaw.evil.wav'
    shows "Edit1 after choosing the turned name" '\u202Evaw.evil.wav' inspect text "$Edit1"
    click "$Button1"
    handled "Play the turned name" "$Button1"
    shows "no box for the turned name" "" inspect box
    stop
}

# The program on a file system that answers like a slow or a lost network share (slowfs.py,
# through FUSE, as the drive h:): while a file takes long to read, or never comes, or a folder's
# listing never comes (also the start folder's), the window is drawn, answers, shows the busy
# cursor and takes what is typed once the call has ended; a close ends it at once with status 0.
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
# busy WHAT: the busy cursor shows (it moves: it is known as neither of the others).
busy() { changed_cursor "$arrow" "$ibeam" >/dev/null || fail "$1: no busy cursor"; }
# A close while the program waits ends it at once, with status 0.
ended() { shows "$1: the program ended" "$(lines watching "ended 0")" cat "$work/ends"; }
asked() { grep -q "$1" "$work/fs.log" && echo asked; }
slow() {
    if [ ! -c /dev/fuse ] || ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
        echo "slow file system checks skipped: no FUSE or python3-fusepy"
        return
    fi
    share=$work/share
    mkdir "$share"
    own /usr/bin/python3 "$here/../e2e/slowfs.py" "$share" "$work/gate" >"$work/fs.log" 2>&1 &
    fs=$!
    helpers+=("$fs")
    # shellcheck disable=SC2016 # read at each try
    if ! sees "the slow file system" yes eval '[ -e "$share/ok.wav" ] && echo yes'; then
        echo "slow file system checks skipped: FUSE cannot mount here: $(cat "$work/fs.log")"
        return
    fi
    ln -sfn "$share" "$WINEPREFIX/dosdevices/h:"
    local files outside arrow ibeam x y
    files=$(lines hung.wav ok.wav slow.wav)

    # A read that answers when the test says: what is typed meanwhile is handled after it.
    start "$share"
    shows "file list on the slow drive" "$files" inspect items "$FileListBox1"
    # The cursors: outside the desktop, over a list, over the edit box.
    xdotool mousemove 1000 750
    outside=$(cursor)
    read -r x y <<<"$(inspect point "$FileListBox1")"
    xdotool mousemove $((x + dx)) $((y + dy))
    arrow=$(changed_cursor "$outside") || fail "the window shows no cursor of its own"
    read -r x y <<<"$(inspect point "$Edit1")"
    xdotool mousemove $((x + dx)) $((y + dy))
    ibeam=$(changed_cursor "$arrow") || fail "the edit box and the list show the same cursor"
    click_entry "$FileListBox1" slow.wav
    shows "Edit1 after choosing slow.wav" slow.wav inspect text "$Edit1"
    click "$Button1"
    shows "slow.wav read" asked asked "read /slow.wav "
    busy "slow.wav read"
    drawn "slow.wav read"
    click "$Edit1"
    key Home shift+End
    xdotool type --delay 20 "typed meanwhile"
    busy "over Edit1 while slow.wav is read"
    [ "$(inspect text "$Edit1")" = slow.wav ] || fail "input was handled while slow.wav was read"
    touch "$work/gate"
    shows "Edit1 after the read" "typed meanwhile" inspect text "$Edit1"
    shows "cursor after the read" "$ibeam" cursor
    shows "no box after the read" "" inspect box
    stop

    # A read that never ends: closed by the frame's close button.
    start "$share"
    click_entry "$FileListBox1" hung.wav
    shows "Edit1 after choosing hung.wav" hung.wav inspect text "$Edit1"
    click "$Button1"
    shows "hung.wav read" asked asked "read /hung.wav "
    busy "hung.wav read"
    drawn "hung.wav read"
    shows "file list while hung.wav is read" "$files" inspect items "$FileListBox1"
    watch_end "hung.wav read"
    read -r x y <<<"$(inspect close-button)"
    click_at "$x" "$y"
    ended "closed while hung.wav is read"
    stop

    # A folder whose listing never comes: closed by Alt+F4.
    start "$share"
    click_entry --double "$DirectoryListBox1" hung
    shows "the folder hung listed" asked asked "readdir /hung"
    busy "hung listed"
    drawn "hung listed"
    shows "directory list while hung is listed" "$(lines 'h:\' fine hung links)" \
        lower inspect items "$DirectoryListBox1"
    watch_end "hung listed"
    key alt+F4
    ended "closed while a folder is listed"
    stop

    # Started in that folder: the window is there while its listing hangs, and closes by its
    # taskbar entry.
    start 'h:\hung'
    read -r x y <<<"$(inspect point "$FileListBox1")"
    xdotool mousemove $((x + dx)) $((y + dy))
    busy "the start folder listed"
    drawn "the start folder listed"
    watch_end "the start folder listed"
    inspect close-entry
    ended "closed while the start folder is listed"
    stop
    # The file system goes, and with it every process that still waited on it.
    kill -9 "$fs"
    umount -l "$share"
    fs=
    rm "$WINEPREFIX/dosdevices/h:"
}

start "$music"
window
layout
focus
minimise
scrolling
browser
playlist
many
refusals
drives
closing
stop
renamed
deep
names
slow
sound
scaled
echo "window checks passed in $SECONDS s"
