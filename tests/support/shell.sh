# What the shell tests share: waiting for what a command prints, an X server and a sound server
# of the test's own. A test defines fail and $work, then sources this file.

lines() { printf '%s\n' "$@"; }

# sees WHAT EXPECTED COMMAND...: waits up to $patience seconds until COMMAND prints EXPECTED;
# false after that, with the last output in $got.
patience=30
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

# ends PID: waits up to $patience seconds for the process to end; false if it is still there.
ends() {
    local end=$((SECONDS + patience))
    while kill -0 "$1" 2>/dev/null; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.05
    done
}

# The pointer, kept to the platform's double-click rule: a click meant to stand alone waits, near
# the place of the last press, until the double-click interval has passed since that press, so
# that the toolkit never pairs it with an earlier click, however fast the steps between ran; the
# two presses of a double click follow each other at once. A test sets the rule of its toolkit
# (these are Qt's on an X server without a settings daemon), and one that clicks by other means
# than the X server's defines pointer_click X Y TIMES.
double_click_ms=400 double_click_px=5
last_press=(0 -100000 -100000) # when (ms) and where the last press was
pointer_click() { xdotool mousemove "$1" "$2" click --repeat "$3" --delay 40 1; }
# press_at X Y [TIMES]: moves the pointer to X Y on the screen and clicks TIMES times there (2: a
# double click).
press_at() {
    local x=$1 y=$2 times=${3:-1} wait
    if ((${last_press[1]} - x <= double_click_px && x - ${last_press[1]} <= double_click_px &&
        ${last_press[2]} - y <= double_click_px && y - ${last_press[2]} <= double_click_px)); then
        # A margin for the X server's time of the last press, which may follow ours.
        wait=$((last_press[0] + double_click_ms + 150 - $(date +%s%3N)))
        ((wait <= 0)) || sleep "$(awk -v ms="$wait" 'BEGIN { print ms / 1000 }')"
    fi
    pointer_click "$x" "$y" "$times"
    last_press=("$(date +%s%3N)" "$x" "$y")
}

# desktop_place NAME: where Wine's virtual desktop NAME lies on the X screen, in $dx $dy (Win32
# screen coordinates plus these are X ones). Wine 8 names its window "NAME - Wine desktop", Wine 10
# "NAME - Wine Desktop", and the one named Default "Wine Desktop".
# shellcheck disable=SC2034 # read by the test
desktop_place() {
    local title="$1 - Wine [Dd]esktop" window info
    [ "$1" = Default ] && title="(Default - )?Wine [Dd]esktop"
    window=$(xdotool search --name "^$title\$" | head -n 1)
    info=$(xwininfo -id "$window")
    dx=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
    dy=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
}

# own COMMAND... &: runs COMMAND in the background as a helper that the system ends when the
# test's shell ends, however it ends (killed by a time limit too).
own() { exec setpriv --pdeathsig TERM "$@"; }
# end_processes PID...: ends the processes given, with TERM and after 5 s with KILL; returns when
# they are gone.
end_processes() {
    [ $# -gt 0 ] || return 0
    kill "$@" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$@" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$@" 2>/dev/null || true
}

# start_xvfb: an X server of the test's own, as DISPLAY, in place of one started before; its
# process id in $xvfb.
start_xvfb() {
    # shellcheck disable=SC2086 # none or one
    end_processes ${xvfb:-}
    rm -f "$work/display"
    exec 3>"$work/display"
    own Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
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
    # The trivial resampler copies a stream at the sink's rate unchanged, as no resampler does,
    # even where the stream may change its rate and so is resampled at any rate (Wine 10's
    # driver opens such streams); speex, the default, would filter it.
    LC_ALL=C HOME=$dir XDG_RUNTIME_DIR=$dir own pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --realtime=no --high-priority=no --resample-method=trivial \
        --log-target="file:$dir/log" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" "${modules[@]}" \
        >/dev/null 2>&1 </dev/null &
    sound_server=$!
    # Its answers in the C locale: a test may run in another.
    sees "sound server" "$sink" sh -c 'LC_ALL=C pactl info | sed -n "s/^Default Sink: //p"' || {
        got=$(cat "$dir/log" 2>/dev/null)
        return 1
    }
}

# start_sway DIR: a headless sway of the caller's own, with neither input devices nor an X server,
# its configuration and log in DIR, run in the background (XDG_RUNTIME_DIR set, not root); its
# sockets in SWAYSOCK and WAYLAND_DISPLAY, its process id in $compositor; false, with the end of its
# log in $got, when it does not come up.
start_sway() {
    local dir=$1 ipc="" display=""
    printf '%s\n' 'xwayland disable' 'output HEADLESS-1 resolution 1024x768 position 0 0' \
        'default_border none' 'default_floating_border none' >"$dir/sway.conf"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        own sway --config "$dir/sway.conf" >"$dir/sway.log" 2>&1 </dev/null &
    compositor=$!
    for _ in $(seq 200); do
        ipc=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*')
        display=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n')
        [ -n "$ipc" ] && [ -n "$display" ] && break
        kill -0 "$compositor" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$ipc" ] || [ -z "$display" ]; then
        got=$(tail -n 3 "$dir/sway.log")
        return 1
    fi
    export SWAYSOCK=$ipc WAYLAND_DISPLAY=$display
}
