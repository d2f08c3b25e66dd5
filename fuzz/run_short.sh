#!/bin/bash
# Builds the wave fuzzer with clang over an instrumented libsndfile in its own build folder,
# replays every committed input and every seed once, then fuzzes for a bounded time with one
# worker per core. Exits non-zero on any crash, leak, undefined behaviour, timeout or
# out-of-memory; what failed is left in BUILD/fuzz/artifacts.
# The first argument names the build folder (default build-fuzz), FUZZ_SECONDS the time (60).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
workers=$(nproc)

sndfile=$("$root/fuzz/build_sndfile.sh" "$build" fuzz)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DPROJECT1_FUZZ=ON -DBUILD_TESTING=OFF \
    -DPROJECT1_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_FUZZ_SNDFILE="$sndfile" >/dev/null
cmake --build "$build" -j8 --target wave_fuzz wave_fuzz_seeds

fuzzer=$build/fuzz/wave_fuzz
seeds=$build/fuzz/seeds
work=$build/fuzz/work
artifacts=$build/fuzz/artifacts
rm -rf "$seeds" "$work"
mkdir -p "$seeds" "$work" "$artifacts"
"$build/fuzz/wave_fuzz_seeds" "$seeds"
symbolizer=$(command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer
export UBSAN_OPTIONS=print_stacktrace=1
limits=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/")

echo "Replaying the committed corpus and the seeds"
"$fuzzer" "${limits[@]}" -runs=0 "$root/fuzz/corpus" "$seeds"

# New inputs go to the first folder, so the committed corpus stays as it is. In fork mode
# libFuzzer passes over timeouts and out-of-memory unless told otherwise.
echo "Fuzzing for $seconds s with $workers workers"
"$fuzzer" "${limits[@]}" -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -max_total_time="$seconds" -max_len=65536 -dict="$root/fuzz/wave.dict" -print_final_stats=1 \
    "$work" "$root/fuzz/corpus" "$seeds"
