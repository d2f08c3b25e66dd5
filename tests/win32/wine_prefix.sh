#!/bin/sh
# Makes a fresh Wine prefix for the Windows tests: the system font the window is designed with
# (Debian's Wine fonts in the prefix's Fonts) and the drives of wine_drives.sh under ROOTDIR.
# Usage: wine_prefix.sh PREFIX ROOTDIR (WINEDLLOVERRIDES as the tests want it; its wine server is
# stopped at the end).
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 PREFIX ROOTDIR" >&2
    exit 2
fi
export WINEPREFIX="$1" WINEDEBUG=-all WINEARCH=win64
# A server still running on an old prefix of this name ends first.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
rm -rf "$WINEPREFIX"
if ! wineboot -i >"$WINEPREFIX.log" 2>&1 || ! wineserver -w; then
    echo "$0: wineboot could not make $WINEPREFIX:" >&2
    cat "$WINEPREFIX.log" >&2
    exit 1
fi
rm -f "$WINEPREFIX.log"
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
"$(dirname "$0")/wine_drives.sh" "$WINEPREFIX" "$2" >/dev/null
