#!/usr/bin/env bash
# Where the player cannot show a window it says so in one line and ends with status 1, without
# an abort: on X11, on Wayland, and on Wayland without Qt's Wayland plugin, where it draws through
# the session's X server if there is one. Its window's title reads right in the legacy properties
# under any locale.
# usage: display_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1")
work=$(mktemp -d)
trap 'kill ${pid:-} ${xvfb:-} ${compositor:-} 2>/dev/null || true; rm -rf "$work"' EXIT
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
# A Wayland session whose compositor is gone, and no X server behind it.
refused XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR="$work" \
    "Project1: cannot open Wayland display \"wayland-0\"; cannot open display: DISPLAY is not set"
# Wayland asked for by hand.
refused QT_QPA_PLATFORM=wayland "Project1: cannot open Wayland display: WAYLAND_DISPLAY is not set"
refused QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$work/gone" \
    "Project1: cannot open Wayland display \"$work/gone\""

# A compositor's socket that answers, for a player that never gets as far as speaking to it.
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
time.sleep(3600)' "$work/wayland-9" &
compositor=$!
for _ in $(seq 100); do [ -S "$work/wayland-9" ] && break; sleep 0.05; done
# $hide_plugin COMMAND...: COMMAND where Qt's platform plugins are all there but its Wayland
# one; false where the test can make no mount of its own.
platforms=$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqxcb.so' -print -quit)")
mkdir "$work/platforms"
find "$platforms" -maxdepth 1 -name '*.so' ! -name 'libqwayland*' -exec cp {} "$work/platforms" \;
hide_plugin=$work/without-wayland-plugin
# shellcheck disable=SC2016 # expanded by that shell
printf '%s\n' '#!/bin/sh' "exec unshare --mount sh -c 'mount --bind \"\$0\" \"$platforms\" && exec \"\$@\"' \"$work/platforms\" \"\$@\"" >"$hide_plugin"
chmod +x "$hide_plugin"
if "$hide_plugin" true 2>/dev/null; then
    missing="Project1: cannot show a window on Wayland display \"wayland-9\": Qt's Wayland platform plugin is missing (install qt6-wayland)"
    refused "$hide_plugin" env XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=wayland-9 "$missing"
    refused "$hide_plugin" env QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$work" \
        WAYLAND_DISPLAY=wayland-9 "$missing"
    wayland_plugin=hidden
else
    echo "note: no mount namespace here; the player without Qt's Wayland plugin is not tried"
fi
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
titles C XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR="$work"
# A Wayland session with an X server, where Qt has no Wayland plugin: the window is on X11.
[ -z "${wayland_plugin:-}" ] ||
    titles C "$hide_plugin" env XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=wayland-9
echo "display test passed"
