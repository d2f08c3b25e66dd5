#!/bin/bash
# Replays a corpus through the fuzz target over a libsndfile built for clang's source coverage,
# and reports the lines, functions and branches of the library's wave parsers that it reached.
#
#   fuzz/coverage.sh [BUILD [CORPUS...]]
#
# BUILD defaults to build-cov, CORPUS to the committed corpus. The per-file report of all of
# libsndfile lands in BUILD/coverage.txt.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-cov}
shift || true
[ $# -gt 0 ] || set -- "$root/fuzz/corpus"

sndfile=$("$root/fuzz/build_sndfile.sh" "$build" coverage)
# The sound library carries the instrumented code, so it links the profile runtime.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DPROJECT1_FUZZ=ON -DBUILD_TESTING=OFF \
    -DPROJECT1_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_FUZZ_SNDFILE="$sndfile" \
    -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate >/dev/null
cmake --build "$build" -j8 --target wave_fuzz

profiles=$build/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
LLVM_PROFILE_FILE="$profiles/%p.profraw" "$build/fuzz/wave_fuzz" -runs=0 "$@" >"$build/replay.log" 2>&1
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$build/corpus.profdata"
source=$(dirname "$sndfile")/src
llvm-cov report "$build/libp1sound.so" -instr-profile="$build/corpus.profdata" \
    "$source"/libsndfile-*/src >"$build/coverage.txt"
grep -E '^Filename|(^|/)(wav|wavlike)\.c ' "$build/coverage.txt"
