#!/usr/bin/env bash
# Start-up benchmark: time from exec to the main window mapped under Xvfb, and resident memory
# after 2 s idle, for the player and for a bare Qt Widgets window (also one holding a line edit),
# in alternating runs; the player and the bare window again as native clients of a headless
# Wayland compositor, where sway is installed; with a baseline build, its player too, for the
# cost of a change. Under
# dbus-run-session the players start with a session bus, as on a desktop.
# usage: bench/startup.sh BUILD_DIR [RUNS] [BASELINE_BUILD_DIR]
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${2:-15}
baseline=${3:+$(cd "$3" && pwd)}
work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
"$build/tools/makewaves" "$work/samples"
cd "$work/samples"
for i in $(seq "$runs"); do
    "$build/tests/xclient" launch "$build/bench/bench_bare_window" >>"$work/bare"
    "$build/tests/xclient" launch "$build/bench/bench_bare_window" text >>"$work/text"
    "$build/tests/xclient" launch "$build/Project1" >>"$work/player"
    [ -z "$baseline" ] || "$build/tests/xclient" launch "$baseline/Project1" >>"$work/baseline"
done
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
bare_ms=$(cut -d' ' -f1 "$work/bare" | median)
player_ms=$(cut -d' ' -f1 "$work/player" | median)
text_ms=$(cut -d' ' -f1 "$work/text" | median)
bare_kb=$(cut -d' ' -f2 "$work/bare" | median)
player_kb=$(cut -d' ' -f2 "$work/player" | median)
awk -v tm="$text_ms" -v bm="$bare_ms" -v pm="$player_ms" -v bk="$bare_kb" -v pk="$player_kb" -v n="$runs" 'BEGIN {
    printf "runs: %d each, medians\n", n
    printf "window mapped: player %.1f ms, bare window %.1f ms, ratio %.2f (target <= 1.30)\n", pm, bm, pm / bm
    printf "               bare window with a line edit %.1f ms, player / it %.2f\n", tm, pm / tm
    printf "idle RSS:      player %.1f MB, bare window %.1f MB, ratio %.2f (target <= 1.30)\n", pk / 1024, bk / 1024, pk / bk
}'
# The same on a Wayland compositor, where one can start: the player against the bare window there.
if bash "$here/startup_wayland.sh" "$build" "$runs" >"$work/wayland"; then
    wl() { sed -n "s/^$1 //p" "$work/wayland" | cut -d' ' -f"$2" | median; }
    awk -v bm="$(wl bare 1)" -v pm="$(wl player 1)" -v bk="$(wl bare 2)" -v pk="$(wl player 2)" 'BEGIN {
        printf "on Wayland:    window mapped: player %.1f ms, bare window %.1f ms, ratio %.2f\n", pm, bm, pm / bm
        printf "               idle RSS: player %.1f MB, bare window %.1f MB, ratio %.2f\n", pk / 1024, bk / 1024, pk / bk
    }'
fi
if [ -n "$baseline" ]; then
    base_ms=$(cut -d' ' -f1 "$work/baseline" | median)
    base_kb=$(cut -d' ' -f2 "$work/baseline" | median)
    awk -v pm="$player_ms" -v qm="$base_ms" -v pk="$player_kb" -v qk="$base_kb" 'BEGIN {
        printf "baseline:      player %.1f ms, %.1f MB; this one / it: mapped %.3f, RSS %.3f\n", qm, qk / 1024, pm / qm, pk / qk
    }'
fi
