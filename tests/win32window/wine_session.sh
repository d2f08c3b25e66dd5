# shellcheck shell=bash
# What the Windows program's tests on a real X server share; sourced by a test (which defines
# fail) after `set -Eeuo pipefail`. It skips the test where a tool is missing, gives it a folder
# of its own ($work) with a Wine prefix there, in the Russian locale in which Wine shows Cyrillic
# names, with Wine's PulseAudio driver alone and no sound server for it until the test starts one,
# and without the menu builder, which would copy the Start menu into the home folder's menus.
# Every process the test starts ends with it: the wine server ends every program of the prefix,
# and the helpers ($helpers, the X server, the sound server) are ended one by one; first of all
# what a test puts in end_first (a file system that a program waits on, which ends only once that
# is gone). Should the test be killed before its trap runs, a helper that the system ends with it
# ends the wine server and removes the folder.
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
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d;winemenubuilder.exe=d"
export PULSE_SERVER=unix:$work/no-server
helpers=()
cleanup() {
    eval "${end_first:-}"
    wineserver -k 2>/dev/null || true
    local pid
    for pid in "${helpers[@]}" ${xvfb:-} ${sound_server:-}; do end_processes "$pid"; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# shellcheck source=../support/shell.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell.sh"
# shellcheck disable=SC2016 # expanded by that shell
own sh -c 'trap "wineserver -k; rm -rf \"\$1\"; exit 0" TERM; while :; do sleep 1; done' sh \
    "$work" >/dev/null 2>&1 </dev/null &
helpers+=("$!")

# value KEY NAME: a registry value's data, as the system answers it (in the console's code page,
# 866 in the Russian locale).
value() {
    wine reg query "$1" /v "$2" 2>/dev/null </dev/null | iconv -f CP866 -t UTF-8 | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p"
}

# record_sound: a private sound server with a null sink "heard" in the format of the tests' waves
# (44.1 kHz, 16-bit stereo), so nothing converts what plays; its monitor is recorded into
# $work/heard.raw from before anything plays, by the helper $recorder. False where pulseaudio or
# parec is missing.
record_sound() {
    command -v pulseaudio >/dev/null && command -v parec >/dev/null || return 1
    start_sound_server "$work/pulse" heard \
        "module-null-sink sink_name=heard rate=44100 channels=2 format=s16le norewinds=1" ||
        fail "the sound server did not start: $got"
    own parec -d heard.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 \
        >"$work/heard.raw" &
    recorder=$!
    helpers+=("$recorder")
    shows "the recorder at the sink" 1 sh -c 'pactl list source-outputs short | wc -l'
}
