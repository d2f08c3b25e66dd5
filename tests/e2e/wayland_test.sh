#!/usr/bin/env bash
# The real player as a native client of a headless Wayland compositor (sway), with no X server at
# all: its window maps with its caption and app id, takes keys (wtype) and clicks (the
# compositor's cursor on a virtual pointer), plays and stops, keeps its error box above it after a
# click on the main window, and ends with status 0 when closed. Compositors refuse to run as
# root, so as root the test runs as nobody.
# usage: wayland_test.sh PROJECT1 MAKEWAVES XCLIENT WLPOINTER
set -euo pipefail
for tool in sway swaymsg wtype; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: no $tool here to run a Wayland compositor with"
        exit 77
    }
done
if [ "$(id -u)" -eq 0 ]; then
    nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${nobody[@]}" test -x "$1" -a -r "$0" || {
        echo "SKIP: nobody cannot run $1 or read $0"
        exit 77
    }
    exec "${nobody[@]}" env HOME=/nonexistent bash "$0" "$@"
fi
player=$(realpath "$1") makewaves=$(realpath "$2") wlpointer=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
heard=$work/heard.raw
caption="Мой музыкальный проигрователь"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME=$work XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_sway "$work" || {
    echo "SKIP: sway did not start here: $got"
    exit 77
}
helpers+=("$compositor")

# A pointer and a keyboard on the seat for all of the test: a client binds its seat's devices as
# they come, and a key or a click sent before it has them would be lost.
coproc pointer { exec setpriv --pdeathsig TERM "$wlpointer"; }
helpers+=("$pointer_PID")
ready=""
read -r -t 30 ready <&"${pointer[0]}" || true
[ "$ready" = ready ] || fail "no virtual pointer"
own wtype -s 3600000 & # a keyboard that sleeps for an hour
helpers+=($!)
shows "pointer and keyboard on the seat" 3 sh -c 'swaymsg -t get_seats -r | python3 -c "
import json, sys
print(json.load(sys.stdin)[0][\"capabilities\"])"'

tree() { swaymsg -t get_tree -r; }
# window CAPTION FIELD...: of the window so captioned, the fields asked for, one a line: its app
# id, its shell, whether it has the focus, whether it is the topmost floating window, and its
# client area's top-left corner on the screen.
window() {
    tree | python3 -c '
import json, sys
caption, fields = sys.argv[1], sys.argv[2:]
def walk(node, floating):
    yield node, floating
    for child in node.get("nodes", []):
        yield from walk(child, node.get("nodes", []))
    for child in node.get("floating_nodes", []):
        yield from walk(child, node["floating_nodes"])
for node, siblings in walk(json.load(sys.stdin), []):
    if node.get("name") == caption and node.get("visible"):
        rect, client = node["rect"], node["window_rect"]
        facts = {"app_id": node.get("app_id"), "shell": node.get("shell"),
                 "focused": node.get("focused"),
                 "on_top": bool(siblings) and siblings[-1]["id"] == node["id"],
                 "corner": "%d %d" % (rect["x"] + client["x"], rect["y"] + client["y"])}
        print("\n".join(str(facts[f]) for f in fields))
        break
' "$@"
}
# A click lands on the compositor's cursor, at a point of the window's client area.
pointer_click() {
    local i
    swaymsg -q seat - cursor set "$1" "$2"
    for ((i = 0; i < $3; i++)); do
        swaymsg -q seat - cursor press button1
        swaymsg -q seat - cursor release button1
    done
}
# click NAME [ENTRY]: a click on a control of the window CAPTION, or on an entry of a list.
click_in() {
    local at corner x y cx cy
    corner=$(window "$1" corner) || true
    [ -n "$corner" ] || fail "no window [$1] to click in"
    at=$(A11Y_COORDS=window a11y point "${@:2}") || fail "nothing to click: ${*:2}"
    read -r x y <<<"$at"
    read -r cx cy <<<"$corner"
    press_at $((cx + x)) $((cy + y))
}
# key NAME...: keys pressed one after the other, by their names (Return, Tab, space).
key() {
    local name keys=()
    for name; do keys+=(-k "$name"); done
    wtype -d 20 "${keys[@]}"
}

"$makewaves" "$work/music"
start_accessibility
run_player "$work/music" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$heard"

shows "the window, native" "$(lines project1 xdg_shell True)" window "$caption" app_id shell focused
! tr '\0' '\n' <"/proc/$pid/environ" | grep -q '^DISPLAY=' || fail "the player was given an X display"
shows "file list" "$(lines "A4 tone.wav" "C5 tone.wav" "E5 tone.wav" "Low hum.WAV")" \
    a11y entries FileListBox1

# Play with nothing chosen: the error box; a click on the main window leaves it above, with the
# keys, and Enter closes it.
click_in "$caption" Play
shows "the error box" "Project1"$'\t'"List index out of bounds (-1)" a11y alert
shows "the error box on top" "$(lines True True)" window Project1 focused on_top
read -r cx cy <<<"$(window "$caption" corner)"
press_at $((cx + 5)) $((cy + 5))
shows "the error box on top after a click on the main window" "$(lines True True)" \
    window Project1 focused on_top
key Return
shows "the error box after Enter" "" a11y alert

# A file chosen with the mouse plays from its first sample; Stop, keyed, silences it.
click_in "$caption" FileListBox1 "A4 tone.wav"
shows "Edit1 after choosing a file" "A4 tone.wav" a11y text Edit1
click_in "$caption" Play
hears playing "$work/music/A4 tone.wav"
handled Play
shows "the focus on Stop" Stop a11y focused
key space
hears cut "$work/music/A4 tone.wav"

# Closed by the compositor, the player ends with status 0.
swaymsg -q "[app_id=project1] kill"
ends "$pid" || fail "still running after close"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
echo "wayland test passed"
