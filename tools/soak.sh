#!/usr/bin/env bash
# Runs the real-window suites again and again: the Linux end-to-end tests of BUILD and, where
# build-windows holds the Windows program, its window and held-input tests under Wine. Prints
# every failure with the test's own message, checks after each run that no process the suite
# started is left, and ends non-zero on any failure or leftover. Not part of the test command.
# usage: tools/soak.sh [-n RUNS] [--load] [--linux] [BUILD]
#   -n RUNS  how many runs (20)
#   --load   a busy loop on each core the suites may run on, while they run: started under
#            taskset (taskset -c 0,1 tools/soak.sh --load), the suites and the loops share
#            those cores alone, as on the smallest CI machine under another process's load
#   --linux  the Linux suite alone
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=20 load=0 linux_only=0 build=$root/build
while [ $# -gt 0 ]; do
    case $1 in
    -n) runs=$2 && shift 2 ;;
    --load) load=1 && shift ;;
    --linux) linux_only=1 && shift ;;
    -*) echo "usage: $0 [-n RUNS] [--load] [--linux] [BUILD]" >&2 && exit 2 ;;
    *) build=$(realpath "$1") && shift ;;
    esac
done
[ -f "$build/CTestTestfile.cmake" ] || { echo "no test build in $build (tools/build.sh $build)" >&2; exit 2; }
windows=$root/build-windows
suites=("$build|^e2e\\.")
[ "$linux_only" -eq 0 ] && [ -f "$windows/Project1.exe" ] && [ -f "$windows/CTestTestfile.cmake" ] &&
    suites+=("$windows|^win32window\\.(window|held_input)\$")

work=$(mktemp -d)
loops=() mark=
# Stopped midway, the run in progress is ended too: everything that carries its mark. Killed,
# the script takes the run and the busy loops with it by their parent-death signal.
stop() {
    # shellcheck disable=SC2046 # a list of process ids
    [ -z "$mark" ] || kill $(marked "$mark") 2>/dev/null || true
    kill "${loops[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM
if [ "$load" -eq 1 ]; then
    for _ in $(seq "$(nproc)"); do
        setpriv --pdeathsig TERM sh -c 'while :; do :; done' &
        loops+=($!)
    done
fi

# The processes that carry a run's mark in their environment: every process the suite started
# inherits it, whoever its parent is now.
marked() {
    grep -lsxzF "P1_SOAK_RUN=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}

failures=0
for run in $(seq "$runs"); do
    for suite in "${suites[@]}"; do
        dir=${suite%%|*} tests=${suite#*|} mark=$$-$run-$(basename "$dir")
        log=$work/run.log
        status=0
        P1_SOAK_RUN=$mark setpriv --pdeathsig TERM \
            ctest --test-dir "$dir" -R "$tests" --output-on-failure >"$log" 2>&1 &
        wait $! || status=$?
        if [ "$status" -ne 0 ]; then
            failures=$((failures + 1))
            echo "run $run, $(basename "$dir"): FAILED"
            # Each failed test with what it printed.
            awk '/\*\*\*(Failed|Timeout|Exception)/ { out = 1 }
                 /^ *Start +[0-9]+:|^[0-9]+% tests passed/ { out = 0 }
                 out && NF { print "    " $0 }' "$log"
            cp "$log" "$dir/soak-run-$run.log"
            echo "    whole output: $dir/soak-run-$run.log"
        fi
        # What is left a few seconds after the end is left for good.
        for _ in $(seq 50); do
            [ -z "$(marked "$mark")" ] && break
            sleep 0.1
        done
        left=$(marked "$mark")
        if [ -n "$left" ]; then
            failures=$((failures + 1))
            echo "run $run, $(basename "$dir"): processes left behind:"
            for pid in $left; do
                echo "    $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
            done
            # shellcheck disable=SC2086 # a list of process ids
            kill -9 $left 2>/dev/null || true
        fi
    done
    echo "run $run of $runs done, $failures failures so far"
done
[ "$load" -eq 1 ] && what="under load on $(nproc) cores" || what=idle
echo "$runs runs $what: $failures failures"
[ "$failures" -eq 0 ]
