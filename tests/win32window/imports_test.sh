#!/usr/bin/env bash
# A Windows executable loads only libraries that come with Windows itself, so that a user needs
# nothing beside it; the program loads the sound service's only once it plays.
# usage: imports_test.sh PROGRAM.EXE
set -euo pipefail
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || {
    echo "skipped: $objdump is missing"
    exit 77
}
system=" kernel32.dll user32.dll gdi32.dll winmm.dll mpr.dll msvcrt.dll advapi32.dll "
needed=$(LC_ALL=C "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p')
[ -n "$needed" ] || {
    echo "FAIL: no imports read from $1"
    exit 1
}
for dll in $needed; do
    if [ "${dll,,}" = winmm.dll ]; then
        echo "FAIL: $(basename "$1") loads winmm.dll when it starts"
        exit 1
    fi
    case "$system" in
    *" ${dll,,} "*) ;;
    *)
        echo "FAIL: $(basename "$1") needs $dll, which Windows does not have"
        exit 1
        ;;
    esac
done
echo "$(basename "$1") needs only" $needed
