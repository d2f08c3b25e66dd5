#!/usr/bin/env bash
# The Windows program's benchmark under Wine on Xvfb, in a fresh prefix of its own: start-up,
# the file list, memory and the play click against their floors, as ratios of medians
# (bench/win32/WindowsBench.cpp says how each is measured). Builds what it needs first.
# usage: bench/windows.sh [BUILD_DIR] [RUNS]   (BUILD_DIR: build-windows; RUNS: 9 start-ups each)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
runs=${2:-9}
"$root/tools/deps.sh" windows
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_WERROR=ON -DPROJECT1_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target Project1 bench_windows bench_bare_window >/dev/null

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 LC_ALL=ru_RU.UTF-8
# No sound driver: the benchmark stands in for the sound service itself.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
"$root/tests/win32/wine_prefix.sh" "$WINEPREFIX" "$work/drives"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

# A few short waves; 100,000 empty ones, with names of many shapes and letter cases, and 1,000
# other files; one wave of 1 MiB.
python3 - "$work" <<'PY'
import math, os, struct, sys, wave
work = sys.argv[1]
def tone(path, frames):
    with wave.open(path, "wb") as w:
        w.setnchannels(2), w.setsampwidth(2), w.setframerate(44100)
        w.writeframes(b"".join(struct.pack("<hh", round(9000 * math.sin(n * 0.0627)), 0)
                               for n in range(frames)))
os.makedirs(f"{work}/small"), os.makedirs(f"{work}/big")
for n in range(6):
    tone(f"{work}/small/tone {n}.wav", 4410)
words = ["Track", "song", "LIVE", "Intro", "mix", "Demo", "take", "Outro"]
for i in range(100000):
    h = (i * 2654435761) % 2**32
    open(f"{work}/big/{words[h % 8]} {h % 1000003} {i}{['.wav', '.WAV', '.Wav'][i % 3]}", "w").close()
for i in range(1000):
    open(f"{work}/big/cover {i}{'.jpg' if i % 2 else '.txt'}", "w").close()
tone(f"{work}/1mib.wav", (2**20 - 44) // 4)
PY
# Both programs as the installer ships one: without their debugging information, which Wine reads
# into memory with the image of a program whose sections are not aligned to pages.
x86_64-w64-mingw32-strip -o "$work/Project1.exe" "$build/Project1.exe"
x86_64-w64-mingw32-strip -o "$work/bare_window.exe" "$build/bench/bench_bare_window.exe"
# One wine server for the whole run, its services started before anything is timed.
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null
w() { winepath -w "$1" 2>/dev/null; }
# What Wine says of drives whose label it cannot read is left out.
wine "$build/bench/bench_windows.exe" "$(w "$work/Project1.exe")" "$(w "$work/bare_window.exe")" \
    "$(w "$work/small")" "$(w "$work/big")" \
    "$(w "$work/1mib.wav")" "$runs" </dev/null 2> >(grep -v '^wine: ' >&2) | tr -d '\r'
