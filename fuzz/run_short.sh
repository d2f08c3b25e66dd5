#!/bin/bash
# Builds the wave fuzzer with clang in its own build folder and runs it for a bounded time over
# a fresh seed corpus. Exits non-zero when the fuzzer finds a crash, a leak or undefined behaviour.
# The first argument names the build folder (default build-fuzz), FUZZ_SECONDS the time (60).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DPROJECT1_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target wave_fuzz wave_fuzz_seeds

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$build/fuzz/wave_fuzz_seeds" "$corpus"
mkdir -p "$build/fuzz/artifacts"
"$build/fuzz/wave_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/" "$corpus"
