"""Tells whether SDL's disk audio driver wrote a wave file's samples whole and in order.

usage: heard_whole.py HEARD WAVE   exit code 0 when the raw output HEARD holds all of WAVE's
                                   samples in one piece, 1 when not (yet)"""
import sys
import wave

with wave.open(sys.argv[2]) as w:
    samples = w.readframes(w.getnframes())
try:
    with open(sys.argv[1], "rb") as f:
        heard = f.read()
except FileNotFoundError:
    heard = b""
sys.exit(0 if heard.find(samples) >= 0 else 1)
