#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of the test's own, silently: for every user, for the
# current user alone, and over an older copy in a folder of its own. Each puts the program, its
# uninstaller, the Start-menu shortcut and the Uninstall key where it says, and nothing else; the
# program starts from the shortcut in its folder and, started from the installed place, plays a
# sound heard through a private sound server; the silent uninstall leaves every file and key of the
# prefix as it was before.
# usage: installer_test.sh SETUP.EXE PROJECT1.EXE INSPECTOR.EXE SHELLINFO.EXE
set -Eeuo pipefail
# A command that fails where no check of ours does says so, with its line.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with $?"' ERR
setup=$(realpath "$1") exe=$(realpath "$2") inspector=$(realpath "$3") shellinfo=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
fail() {
    echo "FAIL: $*"
    [ -n "${DISPLAY:-}" ] && import -window root "$PWD/installer_test-failure.png" 2>/dev/null &&
        echo "screen at the failure: $PWD/installer_test-failure.png"
    exit 1
}
# shellcheck source=wine_session.sh
source "$here/wine_session.sh"
# shellcheck disable=SC2034 # read by sees
patience=30

"$here/../win32/wine_prefix.sh" "$WINEPREFIX" "$work/drives"
# One virtual desktop for every program of the prefix, as winecfg's "Emulate a virtual desktop"
# makes it: a program the shell starts from a shortcut opens there too.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f >/dev/null 2>&1
start_xvfb

# values KEY: each of the key's values, by name, as NAME TYPE DATA.
values() {
    wine reg query "$1" 2>/dev/null </dev/null | tr -d '\r' |
        sed -n 's/^    \([^ ]*\)    \(REG_[A-Z_]*\)    /\1\t\2\t/p' | LC_ALL=C sort
}
folders='Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
local_appdata=$(value "HKCU\\$folders" "Local AppData")
user_menu=$(value "HKCU\\$folders" Programs)
common_menu=$(value "HKLM\\$folders" "Common Programs")
program_files=$(value 'HKLM\Software\Microsoft\Windows\CurrentVersion' ProgramFilesDir)
for folder in local_appdata user_menu common_menu program_files; do
    [ -n "${!folder}" ] || fail "the system names no folder for $folder"
done
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Project1'
exe_w=$(winepath -w "$exe" 2>/dev/null)
version=$(sed -n '1s/^project1 (\([^)]*\)).*/\1/p' "$here/../../data/changelog")

# Every folder, file, registry key and value of the prefix, one a line. The wine server writes
# the registry out once the last program of the prefix has ended. Left out are the keys of the
# devices that Wine's drivers find: its graphics and network drivers write them anew at each
# start, its sound driver when a sound first plays.
read -r -d '' state <<'PY' || true
import os, sys
prefix = sys.argv[1]
drive = os.path.join(prefix, "drive_c")
for top, folders, files in os.walk(drive):
    place = "C:" + top[len(drive):].replace("/", "\\")
    print("folder", place)
    for name in files:
        print("file", place.rstrip("\\") + "\\" + name)
# Wine 10 keeps the control set as ControlSet001, to which CurrentControlSet links.
devices = tuple("HKLM\\System\\" + controls + "\\" + part
                for controls in ("CurrentControlSet", "ControlSet001")
                for part in ("Control\\Class\\", "Control\\DeviceClasses\\", "Control\\Video\\", "Enum\\")) + (
           "HKLM\\Hardware\\", "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
           "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\MMDevices", "HKCU\\Software\\Wine\\Drivers")
keys = set()
for hive, root in (("system.reg", "HKLM"), ("user.reg", "HKCU"), ("userdef.reg", "HKU\\.Default")):
    key = None
    with open(os.path.join(prefix, hive), encoding="utf-8", errors="replace") as f:
        lines = iter(f.read().splitlines())
    for line in lines:
        if line.startswith("["):
            key = root + "\\" + line[1:line.rindex("]")].replace("\\\\", "\\")
            if not key.startswith(devices):
                parts = key.split("\\")
                keys.update("\\".join(parts[:n]) for n in range(2, len(parts) + 1))
        elif key and line and not line.startswith(("#", ";", "WINE REGISTRY")) and not key.startswith(devices):
            while line.endswith("\\"):
                line = line[:-1] + next(lines).strip()
            print("value", key, line)
for key in keys:
    print("key", key)
PY
# snapshot NAME: the prefix's state once every program of it has ended, in $work/NAME.
snapshot() {
    wineserver -w
    python3 -c "$state" "$WINEPREFIX" | LC_ALL=C sort >"$work/$1"
}
# changes BEFORE AFTER: what came (+) and went (-) between two snapshots.
changes() {
    LC_ALL=C comm -13 "$work/$1" "$work/$2" | sed 's/^/+ /'
    LC_ALL=C comm -23 "$work/$1" "$work/$2" | sed 's/^/- /'
}

# A wave file the sink plays unchanged (44.1 kHz, 16-bit stereo), with a tenth of a second of
# silence at its end, since the system's service may leave out its last frames.
music=$work/music
mkdir "$music"
python3 - "$music/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2), w.setsampwidth(2), w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", round(9000 * math.sin(n * 0.0627)),
                                       round(7000 * math.cos(n * 0.094))) for n in range(44100))
                  + bytes(4 * 4410))
PY

caption="Мой музыкальный проигрователь"
inspect() { wine "$inspector" "$caption" "$@" 2>/dev/null </dev/null; }
# start FOLDER COMMAND...: runs COMMAND in FOLDER and waits for the program's window; the
# virtual desktop's place on the X screen in $dx $dy.
start() {
    (cd "$1" && shift && exec wine "$@") >"$work/start.log" 2>&1 </dev/null &
    helpers+=("$!")
    shows "the program's window" "$caption" eval 'inspect window | sed -n "s/^caption\t//p"'
    desktop_place Default
}
stop() { wineserver -k 2>/dev/null || true; }
click() {
    local x y
    read -r x y <<<"$(inspect point "$@")" || fail "nothing to click: $*"
    press_at $((x + dx)) $((y + dy))
}
# The directory list shows the path down from the drive's root to the current folder, the
# drive's letter in the case the system reports it.
path_down() {
    local parts
    # shellcheck disable=SC2141 # the separator is the backslash itself
    IFS=\\ read -ra parts <<<"$1"
    lines "${parts[0],,}\\" "${parts[@]:1}"
}
directories() { inspect items "$DirectoryListBox1" | sed '1s/.*/\L&/'; }
DirectoryListBox1=4 FileListBox1=5 Button1=1

# installs FOLDER ROOT MENU SWITCH...: a silent install with SWITCH puts the program and its
# uninstaller into FOLDER, the shortcut into the Start menu MENU and the Uninstall key under ROOT,
# and nothing else, where $work/before holds the prefix's state before.
installs() {
    local folder=$1 root=$2 menu=$3
    shift 3
    wine "$setup" /S "$@" </dev/null || fail "the installer failed with $?"
    snapshot installed
    # The folder's parent and the key's, where they were missing, and what is in them; the
    # values of the key are read below.
    local made=("folder $folder" "file $folder\\Project1.exe" "file $folder\\Uninstall.exe"
        "file $menu\\Project1.lnk" "key $root\\$uninstall_key") parent
    for parent in "folder ${folder%\\*}" "key $root\\${uninstall_key%\\*}"; do
        grep -qxF -- "$parent" "$work/before" || made+=("$parent")
    done
    local made_here
    made_here=$(changes before installed | grep -vF "+ value $root\\$uninstall_key ") || true
    [ "$(LC_ALL=C sort <<<"$made_here")" = "$(printf '+ %s\n' "${made[@]}" | LC_ALL=C sort)" ] ||
        fail "installing with [$*] made: $made_here"
    local size
    size=$((($(stat -c %s "$(winepath -u "$folder\\Project1.exe" 2>/dev/null)" \
        "$(winepath -u "$folder\\Uninstall.exe" 2>/dev/null)" | paste -sd+)) / 1024))
    shows "the values of the Uninstall key" "$(
        lines "DisplayIcon	REG_SZ	$folder\\Project1.exe,0" "DisplayName	REG_SZ	Project1" \
            "DisplayVersion	REG_SZ	$version" "EstimatedSize	REG_DWORD	$(printf 0x%x "$size")" \
            "InstallLocation	REG_SZ	$folder" "NoModify	REG_DWORD	0x1" "NoRepair	REG_DWORD	0x1" \
            "Publisher	REG_SZ	Project1 maintainers" \
            "QuietUninstallString	REG_SZ	\"$folder\\Uninstall.exe\" /S" \
            "UninstallString	REG_SZ	\"$folder\\Uninstall.exe\""
    )" values "$root\\$uninstall_key"
    shows "the shortcut" "$(lines "target	$folder\\Project1.exe" "arguments	" "folder	$folder" \
        "icon	$folder\\Project1.exe,0")" wine "$shellinfo" shortcut "$menu\\Project1.lnk"
    # The program installed is the one built, with what the system reads from it.
    local what
    for what in version context; do
        shows "the installed program's $what" "$(wine "$shellinfo" "$what" "$exe_w" 2>&1)" \
            wine "$shellinfo" "$what" "$folder\\Project1.exe"
    done
}

# Opened through the shell, as the Start menu opens it, the shortcut starts the program in its
# own folder.
starts() {
    start / start "$2\\Project1.lnk"
    shows "the taskbar entry" "TApplication	Project1" eval 'inspect window | sed -n "s/^owner\t//p" | cut -f1,2'
    shows "the folder it started in" "$(path_down "$1")" directories
    stop
}

# Started from the installed place in a folder of waves, it plays one through Wine's PulseAudio
# driver into a null sink of a private server, whose monitor is recorded; the recording holds
# the file's samples whole. A machine busy enough to starve Wine's mixer breaks a sound off: a
# play is tried once more, and only a second break fails.
sounds() {
    record_sound || {
        echo "sound check skipped: no pulseaudio or parec"
        return
    }
    start "$music" "$1\\Project1.exe"
    shows "the file list" tone.wav inspect items "$FileListBox1"
    local try heard=""
    for try in 1 2; do
        click "$FileListBox1" 0
        shows "the file chosen" "0	tone.wav" inspect selected "$FileListBox1"
        click "$Button1"
        # shellcheck disable=SC2016 # expanded by that shell
        if sees "tone.wav heard whole" "" sh -c 'python3 "$1" "$2" "$3" >/dev/null || echo no' sh \
            "$here/../support/heard.py" "$work/heard.raw" "$music/tone.wav"; then
            heard=$try
            break
        fi
    done
    if [ -z "$heard" ]; then
        cp "$work/heard.raw" "$PWD/installer_test-heard.raw"
        fail "tone.wav was not heard whole, twice: $(python3 "$here/../support/heard.py" \
            "$work/heard.raw" "$music/tone.wav"); the recording: $PWD/installer_test-heard.raw"
    fi
    echo "tone.wav heard whole from $1\\Project1.exe, at play $heard"
    stop
    end_processes "$recorder" "$sound_server"
    export PULSE_SERVER=unix:$work/no-server
}

# uninstalls FOLDER: the silent uninstall that the Uninstall key names leaves the prefix as it
# was before the install, once every program of the prefix has ended (its last step, which
# removes its own file, among them). uninstall_test.sh checks what it has removed when it returns.
uninstalls() {
    local command
    command=$(value "$2\\$uninstall_key" QuietUninstallString)
    [ "$command" = "\"$1\\Uninstall.exe\" /S" ] || fail "quiet uninstall: [$command]"
    wine "$1\\Uninstall.exe" /S </dev/null || fail "the uninstaller failed with $?"
    snapshot uninstalled
    [ -z "$(changes before uninstalled)" ] ||
        fail "left after the uninstall: $(changes before uninstalled)"
}

snapshot before
# for whom|switch|folder|root|Start menu
for case in "every user||$program_files\\Project1|HKLM|$common_menu" \
    "the current user|/CurrentUser|$local_appdata\\Programs\\Project1|HKCU|$user_menu"; do
    IFS='|' read -r whom switch folder root menu <<<"$case"
    installs "$folder" "$root" "$menu" ${switch:+"$switch"}
    starts "$folder" "$menu"
    [ "$root" = HKCU ] || sounds "$folder"
    uninstalls "$folder" "$root"
    echo "installed for $whom into $folder, started, uninstalled"
done

# An older copy in a folder of its own, for every user: a new install goes into that folder,
# replaces its program and takes over its key. (Wine quotes an argument with a space, and /D
# takes none.)
older='C:\Tunes'
installs "$older" HKLM "$common_menu" "/D=$older"
wine reg add "HKLM\\$uninstall_key" /v DisplayVersion /d 0.9 /f >/dev/null 2>&1 </dev/null
cp "$inspector" "$(winepath -u "$older\\Project1.exe" 2>/dev/null)"
installs "$older" HKLM "$common_menu"
starts "$older" "$common_menu"
uninstalls "$older" HKLM
echo "installed over an older copy in $older, started, uninstalled"
echo "installer checks passed in $SECONDS s"
