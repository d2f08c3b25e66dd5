#!/usr/bin/env bash
# The player as a user or a packager gets it. The Debian package is built and checked by lintian;
# a tree from cmake --install, moved to another folder, and then the package installed on this
# machine with apt each have their desktop entry and AppStream data validated and are played
# from their menu entry (play_installed.sh). The package is removed again with whatever apt
# brought along, and nothing of it may be left behind. Needs root, or sudo.
# usage: install_test.sh BUILD_DIR   (a tree built with the tests, for makewaves and xclient)
set -euo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/install
work=$(realpath "$(mktemp -d)")
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)
brought=()
cleanup() {
    if [ ${#brought[@]} -gt 0 ]; then "${apt[@]}" purge "${brought[@]}" >"$work/purge.log" 2>&1 || cat "$work/purge.log"; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
play() { bash "$here/play_installed.sh" "$1" "$build/tools/makewaves" "$build/tests/xclient"; }

deb=$("$root/tools/package.sh" "$build/package" | tail -n 1)
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian finds errors or warnings in $deb: $(grep -v '^running with root' "$work/lintian.log")"

# Any prefix, and a tree moved after it was installed.
cmake --install "$build/package" --prefix "$work/installed" --strip >/dev/null
mv "$work/installed" "$work/moved"
desktop-file-validate "$work/moved/share/applications/project1.desktop" || fail "desktop entry"
appstreamcli validate-tree --no-net "$work/moved" >"$work/appstream.log" 2>&1 ||
    fail "AppStream data: $(cat "$work/appstream.log")"
play "$work/moved"

# The package on this machine, the way a user installs it.
dpkg-query -W project1 >/dev/null 2>&1 && fail "project1 is installed already: this test would remove it"
# What apt would do: install new packages only, so that purging them leaves the machine as it was.
"${apt[@]}" install --simulate "$deb" >"$work/plan.log" 2>&1 || fail "apt-get: $(cat "$work/plan.log")"
grep -E '^(Remv|Inst [^ ]+ \[)' "$work/plan.log" && fail "apt would change packages that are here"
mapfile -t brought < <(sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$work/plan.log")
[[ " ${brought[*]} " = *" project1 "* ]] || fail "apt would not install the package"
echo "apt installs: ${brought[*]}"
"${apt[@]}" install "$deb" >"$work/install.log" 2>&1 || fail "apt-get install: $(cat "$work/install.log")"
mapfile -t files < <(dpkg-query -L project1)
desktop-file-validate /usr/share/applications/project1.desktop || fail "installed desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/org.example.project1.metainfo.xml \
    >"$work/appstream.log" 2>&1 || fail "installed AppStream data: $(cat "$work/appstream.log")"
play /usr

# Removed with all it brought: no file of the package is left.
"${apt[@]}" purge "${brought[@]}" >"$work/purge.log" 2>&1 || fail "apt-get purge: $(cat "$work/purge.log")"
left=()
for f in "${brought[@]}"; do
    dpkg-query -W -f='${Status}' "$f" 2>/dev/null | grep -q 'ok installed' && left+=("$f")
done
brought=()
[ ${#left[@]} -eq 0 ] || fail "still installed: ${left[*]}"
for f in "${files[@]}"; do
    if [ -e "$f" ] && { [ ! -d "$f" ] || [[ "$f" = */project1* ]]; }; then left+=("$f"); fi
done
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
echo "install test passed"
