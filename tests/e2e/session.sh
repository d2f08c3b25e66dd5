# Shared by the tests of the real window: a session bus of the test's own, an X server, the
# accessibility bus, the player with its output logged, and the helpers that drive it like a
# user and read what it shows. A test sets player and here, then sources this file.

# The accessibility bus runs on a session bus of the test's own, whose daemon's chatter is dropped.
if [ -z "${E2E_OWN_BUS:-}" ]; then
    E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2>/dev/null
fi
exec 2>&1
work=$(realpath "$(mktemp -d)")
# A test's own helper processes go in $others.
trap 'kill ${pid:-} ${bus:-} ${xvfb:-} ${sound_server:-} ${others:-} 2>/dev/null || true; rm -rf "$work"' EXIT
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

# start_display: an X server and the accessibility bus for the players that follow.
start_display() {
    start_xvfb
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    bus=$!
}

# run_player DIR [NAME=VALUE...]: the player ($player, with the arguments in $player_args) in
# DIR with the settings given, on the display started last; its process id in $pid.
player_args=()
run_player() {
    local dir=$1
    shift
    mkdir -p -m 700 "$work/runtime"
    (cd "$dir" && exec env XDG_RUNTIME_DIR="$work/runtime" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$@" "$player" "${player_args[@]}") >"$work/player.log" 2>&1 &
    pid=$!
}
# start_player DIR [NAME=VALUE...]: a display of its own, then the player on it.
start_player() {
    start_display
    run_player "$@"
}

a11y() { /usr/bin/python3 "$here/a11y.py" Project1 "$@"; }
# click [--double] NAME [ENTRY]: a real mouse click on a control, or on an entry of a list.
click() {
    local times=1 at x y
    [ "$1" = --double ] && times=2 && shift
    at=$(a11y point "$@") || fail "nothing to click: $*"
    read -r x y <<<"$at"
    xdotool mousemove "$x" "$y" click --repeat "$times" --delay 80 1
}
key() { xdotool key --delay 50 "$@"; }
