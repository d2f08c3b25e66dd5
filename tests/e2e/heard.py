"""Compares what SDL's disk audio driver wrote with a wave file's samples and tells what it heard.
The file's first tenth of a second marks where it began (the test plays each file once, or each
on a device opened anew into a file of its own, the one before removed); everything from there to
the last sound must be its samples, byte for byte.

usage: heard.py MODE HEARD WAVE [VOLUME]
    exit code 0 when HEARD holds WAVE (16-bit samples times VOLUME, rounded half away from zero,
    when given) as MODE says: "playing" (it sounds and has not ended), "cut" (it stopped before
    its end, then a quarter of a second of silence), "whole" (all of it, then silence); one line
    on what was heard"""
import array, math, sys, wave
mode, heard_path, wave_path = sys.argv[1:4]
with wave.open(wave_path) as w:
    per_second = w.getframerate() * w.getnchannels() * w.getsampwidth()
    samples = w.readframes(w.getnframes())
if len(sys.argv) > 4:
    volume = float(sys.argv[4])
    scaled = array.array("h", samples)
    for i, s in enumerate(scaled):
        scaled[i] = int(math.copysign(math.floor(abs(s * volume) + 0.5), s))
    samples = scaled.tobytes()
try:
    with open(heard_path, "rb") as f:
        heard = f.read()
except FileNotFoundError:
    heard = b""
sound = heard.rstrip(b"\0")
silence = (len(heard) - len(sound)) / per_second
start = heard.find(samples[: per_second // 10])
if start < 0:
    print(f"not heard in {len(heard)} bytes ({len(heard) - heard.count(0)} not zero)")
    sys.exit(1)
if sound[start:] != samples[: len(sound) - start]:
    apart = next((i for i, (a, b) in enumerate(zip(sound[start:], samples)) if a != b),
                 len(samples))
    print(f"heard from byte {start} on, but its byte {apart} differs from the samples")
    sys.exit(1)
played, length = len(sound) - start, len(samples.rstrip(b"\0"))
print(f"heard {played / per_second:.2f} s of {length / per_second:.2f} s from byte {start},"
      f" then {silence:.2f} s of silence")
ok = {"playing": played < length,
      "cut": played < length and silence >= 0.25,
      "whole": played == length and silence >= 0.1}[mode]
sys.exit(0 if ok else 1)
