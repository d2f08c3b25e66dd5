#!/usr/bin/env bash
# The real player heard through a private PipeWire server with its session manager and no
# PulseAudio server: while a file plays the graph holds one node of the player, named by the
# program, with its icon and the file's name; Stop cuts the sound; once the device is released
# nothing of the player is left in the graph; what reached the sink is the file's sound, whole.
# usage: pipewire_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
for tool in pipewire wireplumber pw-cli pw-dump pw-metadata pw-record; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# The server keeps its socket and state in a folder of its own; the player finds it there alone,
# and no PulseAudio server anywhere.
pw=$work/pipewire
mkdir -m 700 "$pw"
export PIPEWIRE_RUNTIME_DIR=$pw PULSE_SERVER=unix:$work/no-pulse
unset SDL_AUDIODRIVER # the service chooses
in_pw=(env HOME="$pw" XDG_RUNTIME_DIR="$pw" XDG_CONFIG_HOME="$pw/config" XDG_STATE_HOME="$pw/state")
own "${in_pw[@]}" pipewire >"$pw/pipewire.log" 2>&1 </dev/null &
helpers+=($!)
sees "the server" yes sh -c 'pw-cli info 0 >/dev/null && echo yes' ||
    { echo "SKIP: PipeWire did not start: $(cat "$pw/pipewire.log")"; exit 77; }
own "${in_pw[@]}" wireplumber >"$pw/wireplumber.log" 2>&1 </dev/null &
helpers+=($!)
pw-cli create-node adapter '{ factory.name = support.null-audio-sink node.name = p1test
    media.class = Audio/Sink object.linger = true audio.position = [ FL FR ] audio.rate = 48000 }' \
    >/dev/null

# graph KIND: one line per object of the player's of that type (Node, Client):
# application name|icon name|media name.
graph() {
    pw-dump | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    p = (o.get("info") or {}).get("props") or {}
    if o["type"].endswith(":" + sys.argv[1]) and p.get("application.name") == "Project1":
        print("|".join(str(p.get(k, "-")) for k in ("application.name", "application.icon-name", "media.name")))' "$1"
}
# state NAME: the state of the node of that name.
state() {
    pw-dump | python3 -c '
import json, sys
print(" ".join(o["info"]["state"] for o in json.load(sys.stdin)
               if o["type"].endswith(":Node") and o["info"]["props"].get("node.name") == sys.argv[1]))' "$1"
}
shows "the sink, the session manager's default" running sh -c \
    'pw-metadata 0 default.audio.sink | grep -q "\"p1test\"" && echo running'

music=$work/music
"$makewaves" "$music"
# A sound long enough that Stop comes well before its end, however slow the machine.
python3 - "$music/Long tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1), w.setsampwidth(2), w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<h", round(16384 * math.sin(2 * math.pi * 440 * i / 48000)))
                           for i in range(48000 * 10)))
PY
start_player "$music"
# record FILE: the sink's monitor from now on, until the recorder is ended.
record() {
    own pw-record --target p1test -P '{ stream.capture.sink = true node.name = p1record }' \
        --rate 48000 --channels 2 --format f32 "$1" &
    recorder=$!
    helpers+=("$recorder")
    # It records before anything plays: the sound is heard from its first sample.
    shows "the recorder at the sink" running state p1record
}
stop_recording() {
    kill -INT "$recorder"
    wait "$recorder" || true
}
# heard HOW RECORDING WAVE: what reached the sink is the file's sound as HOW says: "whole", "cut"
# (a part of at least a fifth of a second, then silence) or "started" (its first tenth of a second
# or more has reached the sink).
heard() {
    python3 - "$@" <<'PY'
import struct, sys, wave
how, recording, file = sys.argv[1:]
data = open(recording, "rb").read()
# The data chunk's samples, whatever length its header says (a recorder's still running does not).
at = data.index(b"data") + 8 if b"data" in data else len(data)
count = (len(data) - at) // 4
heard = struct.unpack("<%df" % count, data[at:at + count * 4])
with wave.open(file) as w:
    seconds = w.getnframes() / w.getframerate()
loud = [i // 2 for i, v in enumerate(heard) if abs(v) > 0.01] or [0]
# The tone is quiet only around its zero crossings: gaps of 5 ms and longer are a starved mixer's.
gaps = sum(b - a for a, b in zip(loud, loud[1:]) if b - a >= 240)
got = (loud[-1] - loud[0] - gaps) / 48000
after = (len(heard) // 2 - loud[-1]) / 48000
print(f"heard {got:.3f} s of {seconds:.3f} s, then {after:.3f} s of silence")
ok = {"whole": abs(got - seconds) <= 0.01, "cut": 0.2 < got < seconds - 1 and after > 0.1,
      "started": got >= 0.1}[how]
sys.exit(0 if ok else 1)
PY
}

shows "file list" "$(lines "A4 tone.wav" "C5 tone.wav" "E5 tone.wav" "Long tone.wav" "Low hum.WAV")" \
    a11y entries FileListBox1
shows "nothing of the player before the first play" "" graph Node
record "$work/whole.wav"
click FileListBox1 "A4 tone.wav"
click Play
shows "the graph while it plays" "Project1|project1|A4 tone.wav" graph Node
shows "the graph once the sound has ended and the device is released" "" graph Node
shows "the player's connection once released" "" graph Client
stop_recording
heard whole "$work/whole.wav" "$music/A4 tone.wav" || fail "A4 tone.wav was not heard whole"

record "$work/stopped.wav"
click FileListBox1 "Long tone.wav"
click Play
shows "the graph while it plays" "Project1|project1|Long tone.wav" graph Node
# Stopped once it is heard.
# shellcheck disable=SC2016 # read at each try
sees "the tone at the sink" yes eval 'heard started "$work/stopped.wav" "$music/Long tone.wav" >/dev/null && echo yes' ||
    fail "Long tone.wav was not heard: $got"
click Stop
shows "the graph once stopped and released" "" graph Node
stop_recording
heard cut "$work/stopped.wav" "$music/Long tone.wav" || fail "Stop did not cut Long tone.wav"
kill -0 "$pid" || fail "the player ended"
echo "PipeWire test passed in $SECONDS s"
