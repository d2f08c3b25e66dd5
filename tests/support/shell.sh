# What the shell tests share: waiting for what a command prints, an X server and a sound server
# of the test's own. A test defines fail and $work, then sources this file.

lines() { printf '%s\n' "$@"; }

# sees WHAT EXPECTED COMMAND...: waits up to $patience seconds until COMMAND prints EXPECTED;
# false after that, with the last output in $got.
patience=10
sees() {
    local want=$2 end=$((SECONDS + patience))
    shift 2
    while :; do
        got=$("$@" 2>&1) && [ "$got" = "$want" ] && return 0
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}
# shows WHAT EXPECTED COMMAND...: the same, or the test fails.
shows() { sees "$@" || fail "$1: expected [$2], got [$got]"; }

# start_xvfb: an X server of the test's own, as DISPLAY; its process id in $xvfb.
start_xvfb() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || fail "no X server"
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}

# start_sound_server DIR SINK MODULE...: a PulseAudio server of the test's own, which keeps its
# socket, cookie and log in DIR (never the user's) and loads the modules given, among them a null
# sink named SINK, its default sink. Its address in PULSE_SERVER, its process id in
# $sound_server; false, with its log in $got, when it does not come up.
start_sound_server() {
    local dir=$1 sink=$2 module modules=()
    shift 2
    for module in "$@"; do modules+=(-L "$module"); done
    mkdir -m 700 "$dir"
    export PULSE_SERVER=unix:$dir/native
    LC_ALL=C HOME=$dir XDG_RUNTIME_DIR=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --realtime=no --high-priority=no --log-target="file:$dir/log" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" "${modules[@]}" \
        >/dev/null 2>&1 </dev/null &
    sound_server=$!
    # Its answers in the C locale: a test may run in another.
    sees "sound server" "$sink" sh -c 'LC_ALL=C pactl info | sed -n "s/^Default Sink: //p"' || {
        got=$(cat "$dir/log" 2>/dev/null)
        return 1
    }
}
