#!/usr/bin/env bash
# The Windows drawing layer's own tests under Wine, on an X server and in a prefix of their own:
# Wine makes no window without a display, nor in a prefix whose desktop another program made
# without one.
# usage: form_test.sh TESTS.EXE
set -euo pipefail
tests=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
for tool in wine wineserver Xvfb; do
    command -v "$tool" >/dev/null || {
        echo "skipped: $tool is missing"
        exit 77
    }
done
work=$(realpath "$(mktemp -d)")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
fail() {
    echo "FAIL: $*"
    exit 1
}
# shellcheck source=../support/shell.sh
source "$here/../support/shell.sh"
# shellcheck disable=SC2317 # run at the exit
cleanup() {
    wineserver -k 2>/dev/null || true
    # shellcheck disable=SC2086 # none or one
    end_processes ${xvfb:-}
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb
wine "$tests"
