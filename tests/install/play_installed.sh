#!/usr/bin/env bash
# An installed player used as a desktop user would: started by its desktop entry's Exec line in a
# folder of generated waves under an X server, one wave played through SDL's disk driver and
# compared byte for byte, the window closed with exit code 0. The window's class must be the
# entry's StartupWMClass and its icon the theme's 32-pixel icon, pixel for pixel.
# usage: play_installed.sh PREFIX MAKEWAVES XCLIENT   (PREFIX: where bin/ and share/ are)
set -euo pipefail
prefix=$(realpath "$1") makewaves=$(realpath "$2") xclient=$(realpath "$3")
here=$(cd "$(dirname "$0")/../e2e" && pwd)
heard_whole=$(cd "$(dirname "$0")" && pwd)/heard_whole.py
# shellcheck source=tests/e2e/session.sh
source "$here/session.sh"

entry=$prefix/share/applications/project1.desktop
field() { sed -n "s/^$1=//p" "$entry"; }
exec_line=$(field Exec)
# The program takes no command line: its Exec line is the bare program, without field codes.
[[ "$exec_line" =~ ^[A-Za-z0-9._/-]+$ ]] || fail "Exec line [$exec_line]"
player=$exec_line

music=$work/music
"$makewaves" "$music"
heard=$work/heard.raw
start_player "$music" PATH="$prefix/bin:$PATH" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$heard"

win=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "no window"
class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
[ "$class" = "$(field StartupWMClass)" ] || fail "window class [$class], entry's [$(field StartupWMClass)]"

# The window's icon (_NET_WM_ICON: width, height, then ARGB pixels) against the theme's file.
icon=$prefix/share/icons/hicolor/32x32/apps/$(field Icon).png
xprop -id "$win" -notype 32c _NET_WM_ICON >"$work/window-icon"
convert "$icon" -depth 8 rgba:"$work/theme-icon" || fail "cannot read $icon"
python3 - "$work/window-icon" "$work/theme-icon" <<'PY' || fail "the window's icon is not $icon"
import sys
values = [int(v) for v in open(sys.argv[1]).read().split("=", 1)[1].split(",")]
theme = open(sys.argv[2], "rb").read()
def same(argb, rgba):
    a, r, g, b = argb >> 24, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
    return a == rgba[3] and (a == 0 or (r, g, b) == tuple(rgba[:3]))
while values:
    w, h, pixels, values = values[0], values[1], values[2:2 + values[0] * values[1]], values[2 + values[0] * values[1]:]
    if (w, h) == (32, 32) and len(theme) == 32 * 32 * 4:
        sys.exit(0 if all(same(p, theme[4 * i:4 * i + 4]) for i, p in enumerate(pixels)) else 1)
sys.exit(1)
PY

# One file chosen and played: all its samples reach the sound output, in order.
click FileListBox1 "A4 tone.wav"
shows "Edit1 after choosing a file" "A4 tone.wav" a11y text Edit1
click Play
end=$((SECONDS + 60))
until python3 "$heard_whole" "$heard" "$music/A4 tone.wav"; do
    [ $SECONDS -ge $end ] && fail "A4 tone.wav was not heard whole ($(stat -c %s "$heard" 2>/dev/null || echo 0) bytes)"
    sleep 0.2
done

# Closed as a window manager closes it; a player still running after 30 s is ended and fails.
"$xclient" close "$win"
(sleep 30 && kill "$pid") >/dev/null 2>&1 &
watchdog=$!
status=0
wait "$pid" || status=$?
kill "$watchdog" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "exit status $status after the window was closed"
echo "$prefix/bin/$player: played A4 tone.wav byte for byte, icon and class as in $entry"
