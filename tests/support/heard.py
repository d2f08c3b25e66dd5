"""Tells whether a recording from a sound server holds a wave file's samples whole and in order,
in the file's own format. A mixer starved by a busy machine plays silence meanwhile: such gaps (16
silent frames or more) are left out of both sides before they are compared, so nothing but the
samples themselves, in their order and unchanged, makes the match.

usage: heard.py HEARD WAVE   exit code 0 when the raw recording HEARD holds all of WAVE's
                             samples, 1 when not (yet); says what it heard"""
import itertools
import sys
import wave

with wave.open(sys.argv[2]) as w:
    frame = w.getnchannels() * w.getsampwidth()
    samples = w.readframes(w.getnframes())


def squeeze(data):
    frames = [data[i:i + frame] for i in range(0, len(data) - len(data) % frame, frame)]
    kept = []
    for silent, run in itertools.groupby(frames, lambda f: not any(f)):
        run = list(run)
        if not (silent and len(run) >= 16):
            kept += run
    return b"".join(kept)


try:
    with open(sys.argv[1], "rb") as f:
        heard = f.read()
except FileNotFoundError:
    heard = b""
sound, samples = squeeze(heard), squeeze(samples)
print(f"{len(heard)} bytes recorded, {len(heard) - heard.count(0)} of them not zero")
sys.exit(0 if samples and sound.find(samples) >= 0 else 1)
