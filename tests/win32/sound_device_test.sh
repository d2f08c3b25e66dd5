#!/usr/bin/env bash
# The Win32 sound service with a device: Wine's PulseAudio driver on a private sound server with a
# null sink, whose monitor records what the service played while the test binary runs
# Win32SoundDevice.*. What was heard must be the tone the test played, at its own level (never the
# louder bytes the test wrote into its image after the play), and must end well before the tone's
# five seconds, since the test stops it after half a second.
# usage: sound_device_test.sh P1_WIN32_TESTS_EXE (WINEPREFIX set, wine server running)
set -euo pipefail
exe=$(realpath "$1")
for tool in pulseaudio pactl parec python3 wine; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

work=$(mktemp -d)
cleanup() {
    kill ${sound_server:-} ${recorder:-} 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
# shellcheck source=../support/shell.sh
source "$(dirname "$0")/../support/shell.sh"

start_sound_server "$work/pulse" p1win \
    "module-null-sink sink_name=p1win rate=48000 channels=1 format=s16le norewinds=1" ||
    { echo "SKIP: the sound server did not start: $got"; exit 77; }

parec -d p1win.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=10 \
    >"$work/heard.raw" </dev/null &
recorder=$!

# Wine's PulseAudio driver on, its ALSA driver off.
P1_SOUND_DEVICE=1 WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d" \
    wine "$exe" --gtest_filter='Win32SoundDevice.*' </dev/null
sleep 1
kill -INT "$recorder"
wait "$recorder" || true

python3 - "$work/heard.raw" <<'PY'
import array, sys
heard = array.array("h", open(sys.argv[1], "rb").read())
rate = 48000
loud = [abs(x) for x in heard if abs(x) > 2000]
peak = max((abs(x) for x in heard), default=0)
print(f"heard {len(heard) / rate:.2f} s, {len(loud) / rate:.2f} s of it sound, peak {peak}")
# The tone's level is 0.25 of full scale (8192); the bytes written later would be 0x7F7F.
assert peak < 12000, f"louder than the tone: {peak}"
assert len(loud) > 0.1 * rate, "the tone was not heard"
assert len(loud) < 3 * rate, "the sound went on after Stop"
PY
echo "sound device test passed"
