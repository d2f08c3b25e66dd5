#!/usr/bin/env bash
# The arm64 build tested inside the arm64 virtual machine (tools/check-arm64.sh runs it there with
# tools/arm64-vm.sh): every headless and offscreen test of the build tree through CTest, the real
# window on Xvfb, the arm64 package installed with apt, played from its desktop entry and purged
# again, and each benchmark started once (under emulation their figures mean nothing, so none is
# judged). One line per result; fails when any fails.
# usage: suites.sh BUILD DEB
set -uo pipefail
build=$(realpath "$1") deb=$(realpath "$2")
tree=$(cd "$(dirname "$0")/../.." && pwd)
# The tests take their tree to lie on one of the machine's volumes, as on a disk it does; the share
# is none. In a mount namespace of their own they run on a copy in memory at the same path: the
# sources, the build tree less its objects, the package.
if [ -z "${ARM64_SUITES_COPIED:-}" ]; then
    # shellcheck disable=SC2016 # expanded by the inner shell
    exec env ARM64_SUITES_COPIED=1 unshare --mount --propagation private bash -c '
        set -e
        mkdir -p /share
        mount --move "$0" /share
        mount -t tmpfs -o mode=755 tree "$0"
        tar -C /share --exclude="./build*" --exclude=./.git -cf - . | tar -C "$0" -xf -
        for dir in "${1#"$0"/}" "$(dirname "${2#"$0"/}")"; do
            mkdir -p "$0/$dir"
            tar -C "/share/$dir" --exclude="*.o" -cf - . | tar -C "$0/$dir" -xf -
        done
        exec bash "$0/tests/arm64/suites.sh" "$1" "$2"' "$tree" "$build" "$deb"
fi
here=$tree/tests
failed=()
# result NAME COMMAND...: runs COMMAND, its output kept and shown only when it fails.
result() {
    local name=$1 log
    shift
    log=$(mktemp)
    if "$@" >"$log" 2>&1; then
        echo "arm64: $name: passed"
    else
        echo "arm64: $name: FAILED"
        sed 's/^/    /' "$log"
        failed+=("$name")
    fi
    rm -f "$log"
}
echo "arm64: $(uname -m), $(nproc) cores, kernel $(uname -r)"

# FUSE for the tests on file systems of their own.
modprobe fuse
# Every test but the real-window ones, which follow, and those that listen to what a sound server
# heard in real time (gaps, clicks, a stop within a period): under software emulation, the more so
# on a busy machine, the server itself runs short. The disk driver's tests and the installed
# player, below, hear the arm64 build's sound byte for byte.
ctest --test-dir "$build" -E '^e2e\.|^HeardThroughTheServer\.' \
    -j "$(nproc)" --output-on-failure || failed+=(ctest)
# The real window: as the accessibility bus shows it, without a display, and as a window manager
# moves and closes it. The others drive the player through helpers that each take seconds to start
# under emulation (a Python program reading the accessibility bus), where they expect a step to
# follow the last within a tone's length or a listing's time.
ctest --test-dir "$build" -R '^e2e\.(accessibility|display|window)_test$' --output-on-failure ||
    failed+=("ctest e2e")

export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -q --no-install-recommends)
result "the package installs" "${apt[@]}" install "$deb"
result "the installed player plays a file from its menu entry" \
    bash "$here/install/play_installed.sh" /usr "$build/tools/makewaves" "$build/tests/xclient"
result "the package is purged" "${apt[@]}" purge project1

# The benchmarks, each started once and briefly (those of playback on their quicker cases): under
# emulation only their running counts.
for bench in filelist load playlist; do
    result "bench_$bench runs" "$build/bench/bench_$bench" --benchmark_min_time=0.01
done
result "bench_play runs" "$build/bench/bench_play" --benchmark_filter='PlayClickAfterRelease|PeakRssWhilePlaying'
result "bench_idle runs" "$build/bench/bench_idle" 0.2
result "bench/startup.sh runs" bash "$tree/bench/startup.sh" "$build" 1

if [ ${#failed[@]} -gt 0 ]; then
    echo "arm64: failed: ${failed[*]}"
    exit 1
fi
echo "arm64: all passed"
