#!/usr/bin/env bash
# Configures and builds one tree: tools/build.sh DIR [cmake options...]
set -euo pipefail
dir=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# Our scripts build as CI does: warnings are errors, and the benchmarks are built too.
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROJECT1_WERROR=ON -DPROJECT1_BENCHMARKS=ON \
    "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
