#!/usr/bin/env bash
# The silent uninstaller under Wine, in one prefix of the test's own, run as a script runs the
# Uninstall key's command, and checked the moment it returns: installed for every user into
# folders whose names a command processor would read (&, ^, %PATH%), with spaces, a comma,
# Cyrillic letters, a path over 200 characters and a folder holding a file of another program, it
# has removed the program, its shortcut and its key, and leaves another install's file, shortcut
# and key of the same names; its own file and the folder go with its last step. Five rounds of
# uninstall-then-install leave a whole install each; an uninstall while the program runs fails and
# removes nothing; an install into a second folder removes the first; the key and shortcut of a
# folder removed by hand go with an uninstaller run for that folder. At the end nothing of it is
# left in the prefix.
# usage: uninstall_test.sh SETUP.EXE INSPECTOR.EXE SHELLINFO.EXE
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with $?"' ERR
setup=$(realpath "$1") inspector=$(realpath "$2") shellinfo=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
fail() {
    echo "FAIL: $*"
    exit 1
}
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"
# shellcheck disable=SC2034 # read by sees
patience=30

"$here/../win32/wine_prefix.sh" "$WINEPREFIX" "$work/drives"
start_xvfb
folders='Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
user_menu=$(value "HKCU\\$folders" Programs)
common_menu=$(value "HKLM\\$folders" "Common Programs")
[ -n "$user_menu" ] || fail "the system names no Start menu of the user's"
[ -n "$common_menu" ] || fail "the system names no common Start menu"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Project1'
temp=$WINEPREFIX/drive_c/users/$(id -un)/Temp
temp_before=$(ls -A "$temp" 2>/dev/null || true)

# unix PATH: where a path of drive C: lies here.
unix() {
    local path=${1#C:}
    printf '%s' "$WINEPREFIX/drive_c${path//\\//}"
}
# run COMMAND: the command line as it is, through no quoting of Wine's; its status.
run() { wine "$shellinfo" run "$1" </dev/null 2>/dev/null; }
setup_w=$(winepath -w "$setup" 2>/dev/null)
install() { run "\"$setup_w\" /S $*"; }
uninstall() { run "\"$1\\Uninstall.exe\" /S"; }
# entries ROOT MENU: the Start menu's shortcut's target and the key's folder, "-" for none.
entries() {
    local target=- link=$2\\Project1.lnk
    [ ! -e "$(unix "$link")" ] ||
        target=$(wine "$shellinfo" shortcut "$link" 2>/dev/null </dev/null |
            sed -n 's/^target\t//p')
    printf '%s %s\n' "$target" "$(value "$1\\$uninstall_key" InstallLocation | grep . || echo -)"
}
# contents FOLDER: the names in FOLDER, in the C locale's order, or "(none)" where there is no
# such folder; names NAME...: the names given, in that order.
contents() {
    if [ -d "$(unix "$1")" ]; then LC_ALL=C ls -A "$(unix "$1")"; else echo "(none)"; fi
}
names() { lines "$@" | LC_ALL=C sort; }
# installed FOLDER: both programs in FOLDER, the common shortcut and the machine's key naming it.
installed() {
    [ "$(contents "$1")" = "$(names Project1.exe Uninstall.exe ${2:+"$2"})" ] ||
        fail "installed into $1, it holds: $(contents "$1")"
    [ "$(entries HKLM "$common_menu")" = "$1\\Project1.exe $1" ] ||
        fail "installed into $1, the entries: $(entries HKLM "$common_menu")"
    [ "$(value "HKLM\\$uninstall_key" QuietUninstallString)" = "\"$1\\Uninstall.exe\" /S" ] ||
        fail "the quiet uninstall of $1: $(value "HKLM\\$uninstall_key" QuietUninstallString)"
}
# Another install, for the current user alone, with entries of the same names, and a file of its
# own in its folder.
other='C:\Other'
install "/CurrentUser /D=$other" || fail "the other install failed with $?"
echo notes >"$(unix "$other")/notes.txt"
kept() {
    [ "$(contents "$other")" = "$(names notes.txt Project1.exe Uninstall.exe)" ] ||
        fail "$1: the other install holds $(contents "$other")"
    [ "$(entries HKCU "$user_menu")" = "$other\\Project1.exe $other" ] ||
        fail "$1: the other install's entries: $(entries HKCU "$user_menu")"
}
# uninstalled FOLDER [FILE]: the program, the shortcut and the key are gone the moment the
# uninstaller returned, the other install is whole; the folder goes with the last step, but for
# the other program's FILE.
uninstalled() {
    [ ! -e "$(unix "$1")/Project1.exe" ] || fail "the program is left in $1"
    [ "$(entries HKLM "$common_menu")" = "- -" ] ||
        fail "uninstalled from $1, the entries: $(entries HKLM "$common_menu")"
    kept "uninstalled from $1"
    shows "$1 after the last step" "${2:-(none)}" contents "$1"
}

long='C:\Long'
while [ ${#long} -lt 200 ]; do long+='\a folder with a rather long name'; done
# folder|another program's file in it
for case in 'C:\R&D\Project1|' 'C:\Tools^2\Project1|' 'C:\%PATH%\Project1|' \
    'C:\Program Files\My Player|' 'C:\Music, Tools\Project1|' 'C:\Программы\Проигрыватель|' \
    "$long|" 'C:\Shared|readme.txt'; do
    IFS='|' read -r folder file <<<"$case"
    if [ -n "$file" ]; then
        mkdir -p "$(unix "$folder")"
        echo readme >"$(unix "$folder")/$file"
    fi
    install "/D=$folder" || fail "installing into $folder failed with $?"
    installed "$folder" "$file"
    uninstall "$folder" || fail "uninstalling $folder failed with $?"
    uninstalled "$folder" "$file"
    echo "installed into and uninstalled from $folder"
done

# An update script: uninstall, then install, at once.
folder='C:\R&D\Project1'
install "/D=$folder" || fail "installing into $folder failed with $?"
for round in 1 2 3 4 5; do
    uninstall "$folder" || fail "round $round: uninstalling failed with $?"
    install "/D=$folder" || fail "round $round: installing failed with $?"
    installed "$folder"
done
echo "five rounds of uninstall, then install, each left a whole install"

# While the program runs, the uninstaller fails and removes nothing.
(cd "$(unix "$folder")" && exec wine "$folder\\Project1.exe") >/dev/null 2>&1 </dev/null &
helpers+=("$!")
caption="Мой музыкальный проигрователь"
window() { wine "$inspector" "$caption" window 2>/dev/null </dev/null | sed -n 's/^caption\t//p'; }
shows "the program's window" "$caption" window
status=0
uninstall "$folder" || status=$?
[ "$status" = 2 ] || fail "uninstalling while the program ran ended with $status"
installed "$folder"
kept "uninstalling while the program ran"
wineserver -k
uninstall "$folder" || fail "uninstalling once the program ended failed with $?"
uninstalled "$folder"
echo "an uninstall while the program ran failed with status 2 and removed nothing"

# An install into a second folder removes the one in the first.
second='C:\Second Player'
install "/D=$folder" || fail "installing into $folder failed with $?"
install "/D=$second" || fail "installing into $second failed with $?"
[ "$(contents "$folder")" = "(none)" ] || fail "left in $folder: $(contents "$folder")"
installed "$second"
kept "installing into a second folder"
uninstall "$second" || fail "uninstalling $second failed with $?"
uninstalled "$second"
echo "an install into $second removed the one in $folder"

# The folder removed by hand: an uninstaller run for it removes its shortcut and key.
install "/D=$folder" || fail "installing into $folder failed with $?"
cp "$(unix "$folder")/Uninstall.exe" "$work/Uninstall.exe"
rm -r "$(unix "$folder")"
run "\"$(winepath -w "$work/Uninstall.exe" 2>/dev/null)\" /S /D=$folder" ||
    fail "uninstalling the folder removed by hand failed with $?"
uninstalled "$folder"
echo "the entries of $folder, removed by hand, were removed"

# Nothing is left once every program has ended: no temporary file, no key of Project1's.
wineserver -w
[ "$(ls -A "$temp" 2>/dev/null || true)" = "$temp_before" ] ||
    fail "left in the temporary folder: $(ls -A "$temp")"
[ "$(value "HKLM\\$uninstall_key" DisplayName)" = "" ] || fail "the machine's key is left"
kept "at the end"
echo "uninstall checks passed in $SECONDS s"
