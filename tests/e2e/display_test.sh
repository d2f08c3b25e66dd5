#!/usr/bin/env bash
# Where the player cannot show a window it says so in one line and ends with status 1, without
# an abort; in a Wayland session it draws through the session's X server. Its window's title
# reads right in the legacy properties under any locale.
# usage: display_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1")
work=$(mktemp -d)
trap 'kill ${pid:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck source=../support/shell.sh
source "$(dirname "$0")/../support/shell.sh"
caption="Мой музыкальный проигрователь"

# NAME=VALUE... for the environment, then the line expected on stderr.
refused() {
    local expected=${*: -1} status=0
    timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${@:1:$#-1}" "$player" \
        >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status with ${*:1:$#-1}: $(cat "$work/err")"
    [ "$(cat "$work/err")" = "$expected" ] ||
        fail "stderr with ${*:1:$#-1}: [$(cat "$work/err")], expected [$expected]"
    [ ! -s "$work/out" ] || fail "stdout: $(cat "$work/out")"
}
cd "$work"
refused LANG=C "Project1: cannot open display: DISPLAY is not set"
# A display number no server has.
free=7
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
refused DISPLAY=":$free" "Project1: cannot open display \":$free\""
refused DISPLAY=nowhere.invalid/unix:3 "Project1: cannot open display \"nowhere.invalid/unix:3\""
# A Wayland session without an X server behind it.
refused XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 "Project1: cannot open display: DISPLAY is not set"
# The message names the program as it was installed.
cp "$player" "$work/TUNES.bin"
status=0
env -u DISPLAY "$work/TUNES.bin" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "Tunes: cannot open display: DISPLAY is not set" ] ||
    fail "renamed program: status $status, [$(cat "$work/err")]"

# No reset when the last client leaves: the searches below come and go while the player connects.
start_xvfb
display=$DISPLAY

# LOCALE [NAME=VALUE...]: the player started under that locale, in a Wayland session with an X
# server; its title read back from every property that carries it.
titles() {
    local locale=$1 win props
    shift
    own env -u QT_QPA_PLATFORM LANG="$locale" LC_ALL="$locale" DISPLAY="$display" "$@" "$player" \
        >"$work/player.log" 2>&1 &
    pid=$!
    # Windows come and go while the program starts, which a search may trip over: it is repeated.
    win=
    for _ in $(seq 200); do
        win=$(DISPLAY=$display xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1) || true
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window found by its name under $locale: $(cat "$work/player.log")"
    props=$(DISPLAY=$display LANG=C.UTF-8 xprop -id "$win" WM_NAME WM_ICON_NAME _NET_WM_NAME _NET_WM_ICON_NAME 2>&1) ||
        fail "window $win under $locale could not be read: $props; the player printed: $(cat "$work/player.log")"
    for property in WM_NAME WM_ICON_NAME _NET_WM_NAME _NET_WM_ICON_NAME; do
        grep -qx "$property(UTF8_STRING) = \"$caption\"" <<<"$props" ||
            fail "$property under $locale: $props"
    done
    # What a tool reading the legacy property by itself gets.
    [ "$(DISPLAY=$display xdotool getwindowname "$win")" = "$caption" ] || fail "xdotool getwindowname under $locale"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    # Its window is gone before the next player starts, so that no search finds the old one.
    for _ in $(seq 100); do
        DISPLAY=$display xdotool search --onlyvisible --name "^$caption\$" >/dev/null 2>&1 || break
        sleep 0.05
    done
}
titles C
titles C.UTF-8
titles ru_RU.UTF-8
titles C XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0
echo "display test passed"
