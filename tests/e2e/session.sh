# Shared by the tests of the real window: a session bus of the test's own, an X server, the
# accessibility bus, the player with its output logged, and the helpers that drive it like a
# user and read what it shows. A test sets player and here, then sources this file.
exec 2>&1
work=$(realpath "$(mktemp -d)")
# Every process the test starts ends with it, whichever way it ends: the player and the helpers
# ($helpers, the X server and the sound server) at its exit, and all of them at once, by the system,
# should the test itself be killed. A test that must take something down before them (a file
# system the player waits on) puts that in end_first.
helpers=()
# The end takes every step whatever one of them returns, and keeps the status the test ended
# with (77 for a skip too): an error here under set -e would end the shell inside its exit trap.
end_session() {
    set +e
    eval "${end_first:-}"
    # shellcheck disable=SC2086 # lists of process ids
    end_processes ${pid:-}
    # shellcheck disable=SC2086
    end_processes "${helpers[@]}" ${xvfb:-} ${sound_server:-}
    rm -rf "$work"
}
trap end_session EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    if [ -s "$work/player.log" ]; then
        echo "the player printed:"
        cat "$work/player.log"
    fi
    exit 1
}
# shellcheck source=../support/shell.sh
source "$here/../support/shell.sh"

# The session bus, for the accessibility bus; its daemon's chatter is dropped.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus
own dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null 2>&1 </dev/null &
helpers+=($!)
for _ in $(seq 100); do [ -S "$work/session-bus" ] && break; sleep 0.05; done
[ -S "$work/session-bus" ] || fail "no session bus"

# start_accessibility: the accessibility bus for the players that follow, in place of the one
# started before.
start_accessibility() {
    # shellcheck disable=SC2086 # none or one
    end_processes ${bus:-}
    own /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    bus=$!
    helpers+=("$bus")
}
# start_display: an X server and the accessibility bus for the players that follow, in place of
# the ones started before.
start_display() {
    start_xvfb
    start_accessibility
}

# run_player DIR [NAME=VALUE...]: the player ($player, with the arguments in $player_args) in
# DIR with the settings given, on the display started last; its process id in $pid.
player_args=()
run_player() {
    local dir=$1
    shift
    mkdir -p -m 700 "$work/runtime"
    (cd "$dir" && own env XDG_RUNTIME_DIR="$work/runtime" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$@" "$player" "${player_args[@]}") >"$work/player.log" 2>&1 &
    pid=$!
}
# start_player DIR [NAME=VALUE...]: a display of its own, then the player on it.
start_player() {
    start_display
    run_player "$@"
}

a11y() { /usr/bin/python3 "$here/a11y.py" Project1 "$@"; }
# hears MODE WAVE [VOLUME]: waits until the sound output that SDL's disk driver writes into $heard
# holds WAVE's samples (at VOLUME) as MODE says (heard.py).
hears() {
    local got="" end=$((SECONDS + 60))
    until got=$(python3 "$here/heard.py" "$1" "$heard" "$2" "${@:3}"); do
        [ $SECONDS -ge $end ] && fail "$(basename "$2") should be $1: $got"
        sleep 0.1
    done
    echo "$(basename "$2") $1: $got"
}
# click [--double] NAME [ENTRY]: a real mouse click on a control, or on an entry of a list.
click() {
    local times=1 at x y
    [ "$1" = --double ] && times=2 && shift
    at=$(a11y point "$@") || fail "nothing to click: $*"
    read -r x y <<<"$at"
    press_at "$x" "$y" "$times"
}
key() { xdotool key --delay 50 "$@"; }
# handled NAME: waits for the focus on the control NAME (clicked or keyed into), presses Tab and
# waits until the focus has left it. Input is handled in the order it came, so everything sent
# before has been handled then, a click's release and its handler too: a check that something
# did not happen may follow. The focus moves on.
handled() {
    shows "focus on $1" "$1" a11y focused
    key Tab
    # shellcheck disable=SC2034 # read by the check
    focus_was=$1
    # shellcheck disable=SC2016 # read at each try
    sees "focus moved on" yes eval '[ "$(a11y focused)" != "$focus_was" ] && echo yes' ||
        fail "the focus stayed on [$1] after Tab: $(a11y alert)"
}
# What part of the window is red.
red_part() {
    import -window root -crop 537x344+191+145 "$work/shot.png"
    convert "$work/shot.png" -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
        -format "%[fx:mean]" info:
}
little_red() { red_part | python3 -c "import sys; print('drawn' if float(sys.stdin.read()) < 0.02 else 'red')"; }
# redrawn WHAT: the window drawn anew after a red window ($xclient's) lay over it: hardly any red
# is left. X brings a client its input and its window's exposure in the order they came, so the
# player has taken in all input sent before, also while it waits.
redrawn() {
    local what=$1
    "$xclient" cover 191 145 537 344 300
    sees "$what" drawn little_red ||
        { cp "$work/shot.png" "$(dirname "$player")/redrawn-$what.png" 2>/dev/null || true
          fail "$what: the window was not drawn again (red part $(red_part))"; }
}
