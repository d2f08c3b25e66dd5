#!/usr/bin/env bash
# The real player heard through a private PulseAudio server, as on a desktop: while a file plays
# the mixer shows one stream, named by the program, with its icon and the file's name; once the
# sound has ended and the device is released there is none, and the idle sink may suspend; what
# reached the sink is the file's sound, whole.
# usage: sound_server_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
command -v pulseaudio >/dev/null || { echo "SKIP: pulseaudio is not installed"; exit 77; }

start_sound_server "$work/pulse" p1test \
    "module-null-sink sink_name=p1test rate=48000 channels=2 format=float32le norewinds=1" \
    "module-suspend-on-idle timeout=1" || { echo "SKIP: the sound server did not start: $got"; exit 77; }

# streams: one line per playback stream: application name|icon name|media name.
streams() {
    pactl list sink-inputs | python3 -c '
import re, sys
for block in sys.stdin.read().split("Sink Input #")[1:]:
    p = dict(re.findall(r"^\s*([\w.]+) = \"(.*)\"$", block, re.M))
    print("|".join(p.get(k, "-") for k in ("application.name", "application.icon_name", "media.name")))'
}
sink_state() { pactl list sinks short | awk '$2 == "p1test" { print $NF }'; }

music=$work/music
"$makewaves" "$music"
start_player "$music" SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="$PULSE_SERVER"
own parec -d p1test.monitor --raw --format=float32le --rate=48000 --channels=2 --latency-msec=10 \
    >"$work/heard.raw" &
recorder=$!
helpers+=("$recorder")
# It records before anything plays: the sound is heard from its first sample.
shows "the recorder at the sink" 1 sh -c 'pactl list source-outputs short | wc -l'

shows "file list" "$(lines "A4 tone.wav" "C5 tone.wav" "E5 tone.wav" "Low hum.WAV")" \
    a11y entries FileListBox1
shows "no stream before the first play" "" streams
click FileListBox1 "A4 tone.wav"
click Play
shows "the mixer while it plays" "Project1|project1|A4 tone.wav" streams
shows "the mixer once the sound has ended and the device is released" "" streams
kill -INT "$recorder"
wait "$recorder" || true
shows "the idle sink" SUSPENDED sink_state

python3 - "$work/heard.raw" "$music/A4 tone.wav" <<'PY'
import array, sys, wave
heard = array.array("f", open(sys.argv[1], "rb").read())
with wave.open(sys.argv[2]) as w:
    seconds = w.getnframes() / w.getframerate()
loud = [i // 2 for i, v in enumerate(heard) if abs(v) > 0.01]
if not loud:
    sys.exit("FAIL: nothing reached the sink")
# A mixer starved of the processor leaves gaps of silence in the stream and then goes on: the
# tone is heard for the time from its first to its last loud sample less those gaps (5 ms and
# longer; the tone itself is quiet only around its zero crossings).
gaps = sum(b - a for a, b in zip(loud, loud[1:]) if b - a >= 240)
got = (loud[-1] - loud[0] - gaps) / 48000
print(f"heard {got:.3f} s of {seconds:.3f} s" + (f" in gaps of {gaps / 48000:.3f} s" if gaps else ""))
if abs(got - seconds) > 0.01:
    sys.exit("FAIL: the sound that reached the sink is not the whole file")
PY
kill -0 "$pid" || fail "the player ended"
echo "sound server test passed in $SECONDS s"
