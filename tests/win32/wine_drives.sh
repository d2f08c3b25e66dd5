#!/bin/sh
# Gives a Wine prefix the drives the Windows tests look at, each a folder of its own under ROOTDIR
# with its own files:
#   e:  a CD drive without a medium (its folder is missing)
#   m:  a CD,            label "Tunes CD", x.wav, LOUD.WAV, a folder Albums
#   n:  a network drive, label "Shared Tunes", n.wav
#   r:  a removable one, label "Stick", r.wav
#   f:  a second fixed one, no label, a folder Music holding f.wav, and a FIFO pipe.wav, which
#       Wine lists as a file
#   t:  a RAM disk,      label "Temp RAM"
#   q:  a letter whose folder is missing (no root directory)
# Usage: wine_drives.sh PREFIX ROOTDIR. The wine server of the prefix is stopped at the end, so
# that the drive types take effect when it starts again.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 PREFIX ROOTDIR" >&2
    exit 2
fi
export WINEPREFIX="$1"
root=$2
export WINEDEBUG=-all

if [ ! -d "$WINEPREFIX/dosdevices" ]; then
    echo "$0: $WINEPREFIX is not a Wine prefix (no dosdevices)" >&2
    exit 1
fi

rm -rf "$root"
mkdir -p "$root"
root=$(cd "$root" && pwd)

# A small wave file: the marks in place, one frame of silence.
wave() {
    printf 'RIFF\046\000\000\000WAVEfmt \020\000\000\000\001\000\001\000\100\037\000\000\100\037\000\000\001\000\010\000data\002\000\000\000\200\200' >"$1"
}

# drive LETTER FOLDER TYPE [LABEL]
drive() {
    mkdir -p "$root/$2"
    if [ $# -ge 4 ]; then printf '%s\n' "$4" >"$root/$2/.windows-label"; fi
    ln -sfn "$root/$2" "$WINEPREFIX/dosdevices/$1:"
    wine reg add 'HKLM\Software\Wine\Drives' /v "$1:" /t REG_SZ /d "$3" /f >/dev/null
}

# absent LETTER FOLDER [TYPE]: a drive whose folder is not there
absent() {
    ln -sfn "$root/$2" "$WINEPREFIX/dosdevices/$1:"
    if [ $# -ge 3 ]; then
        wine reg add 'HKLM\Software\Wine\Drives' /v "$1:" /t REG_SZ /d "$3" /f >/dev/null
    fi
}

absent e nomedium cdrom

drive m cd cdrom "Tunes CD"
wave "$root/cd/x.wav"
wave "$root/cd/LOUD.WAV"
mkdir -p "$root/cd/Albums"

drive n net network "Shared Tunes"
wave "$root/net/n.wav"

drive r removable floppy "Stick"
wave "$root/removable/r.wav"

drive f fixed hd
mkdir -p "$root/fixed/Music"
wave "$root/fixed/Music/f.wav"
mkfifo "$root/fixed/pipe.wav"

drive t ram ramdisk "Temp RAM"

# A letter whose link leads nowhere.
absent q missing

wineserver -k || true
wineserver -w || true
