#!/usr/bin/env bash
# The start-up benchmark's runs on a Wayland compositor (sway, headless, without an X server): the
# player and the bare Qt window as its native clients, in alternating runs, each measured by
# bench/wayland_launch.py; one line a run, "bare MS KB" or "player MS KB". Compositors refuse to
# run as root, so as root it runs as nobody. Exits 77 where sway cannot start.
# usage: bench/startup_wayland.sh BUILD_DIR RUNS
set -euo pipefail
build=$(cd "$1" && pwd) runs=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v sway >/dev/null || exit 77
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent bash "$0" "$@"
fi
work=$(mktemp -d)
fail() {
    echo "startup_wayland.sh: $*" >&2
    exit 1
}
trap 'kill "${compositor:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=tests/support/shell.sh
source "$here/../tests/support/shell.sh"
unset DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_sway "$work" || exit 77
"$build/tools/makewaves" "$work/samples"
cd "$work/samples"
for _ in $(seq "$runs"); do
    echo "bare $(python3 "$here/wayland_launch.py" "$build/bench/bench_bare_window")"
    echo "player $(python3 "$here/wayland_launch.py" "$build/Project1")"
done
