#!/usr/bin/env bash
# The folder browser of the real player driven like a user under a real X server: mouse clicks
# and keys through xdotool, what the directory list, the file list and the file-name box show
# read from the accessibility bus, the player's current directory from /proc.
# usage: browser_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"

# The folder the player starts in, four levels below the root: subdirectories whose names differ
# only in case (both are real on this volume), wave files in every case of the suffix, and what
# the lists leave out: a hidden directory and wave file, a directory and a pipe named like waves,
# a text file.
music=$work/music
deep=$music/deep
mkdir -p "$deep"/{beta,Alpha,gamma/inner,Beta,Zeta,d.wav,.secret}
touch "$deep"/{b.wav,A.WAV,c.Wav,E.wav,.h.wav,notes.txt} "$deep/gamma"/{G1.wav,g0.wav}
mkfifo "$deep/pipe.wav"
# A folder of 20,000 empty wave files, named in both cases so that only a sort without regard to
# case puts them in number order.
python3 - "$deep/gamma/inner" <<'PY'
import os, sys
for n in range(20000):
    open(os.path.join(sys.argv[1], f"{'tT'[n % 2]}rack {n:05}.wav"), "w").close()
PY
inner_first="track 00000.wav" inner_last="Track 19999.wav"

start_player "$deep" SDL_AUDIODRIVER=dummy
cd "$work"

# Entries whose names differ only in case may stand in either order: each such run is put in
# byte order before it is compared; everything else must already stand sorted.
ties() {
    a11y "$@" | python3 -c 'import itertools, sys
names = sys.stdin.read().splitlines()
print("\n".join(n for _, run in itertools.groupby(names, str.lower) for n in sorted(run)))'
}
cwd() { readlink "/proc/$pid/cwd"; }
# The directory list from the root down to DIR, then DIR's subdirectories.
path_down() {
    local dir=$1 part="" parts
    shift
    echo /
    IFS=/ read -ra parts <<<"${dir#/}"
    for part in "${parts[@]}"; do echo "$part"; done
    lines "$@"
}
# What a directory holds as the description lists it: its subdirectories (dirs), or its wave
# files (waves); hidden entries left out, links followed, sorted without regard to case.
listed() {
    python3 - "$@" <<'PY'
import fnmatch, os, sys
where, kind = sys.argv[1:]
def keep(e):
    if e.name.startswith("."):
        return False
    try:
        if kind == "dirs":
            return e.is_dir()
        return e.is_file() and fnmatch.fnmatch(e.name.lower(), "*.wav")
    except OSError:
        return False
print("\n".join(sorted((e.name for e in os.scandir(where) if keep(e)),
                       key=lambda n: (n.lower(), n))))
PY
}

start_files=$(lines A.WAV b.wav c.Wav E.wav)

# The start in a deep folder: the path down to it, the folder chosen, its visible subdirectories
# in order without regard to case; its wave files only; the mask in the file-name box.
start() {
    shows "directory list at start" \
        "$(path_down "$deep" Alpha Beta beta d.wav gamma Zeta)" ties entries DirectoryListBox1
    shows "directory chosen at start" deep a11y selected DirectoryListBox1
    shows "file list at start" "$start_files" a11y entries FileListBox1
    shows "file chosen at start" "" a11y selected FileListBox1
    shows "Edit1 at start" "*.wav" a11y text Edit1
    shows "Edit1 selection at start" "*.wav" a11y selection Edit1
}

# A file chosen with the mouse or the arrow keys shows its name, all of it selected; typed text
# stays until another file is chosen.
files() {
    click FileListBox1 b.wav
    shows "Edit1 after a click on b.wav" b.wav a11y text Edit1
    shows "Edit1 selection after a click on b.wav" b.wav a11y selection Edit1
    key Down
    shows "Edit1 after Down" c.Wav a11y text Edit1
    shows "file chosen after Down" c.Wav a11y selected FileListBox1
    shows "Edit1 selection after Down" c.Wav a11y selection Edit1
    click Edit1
    key ctrl+a
    xdotool type --delay 20 "typed by hand"
    shows "Edit1 typed into" "typed by hand" a11y text Edit1
    shows "file list after typing" "$start_files" a11y entries FileListBox1
    click FileListBox1 c.Wav
    shows "focus after a click on the chosen file" FileListBox1 a11y focused
    shows "Edit1 after a click on the chosen file" "typed by hand" a11y text Edit1
    click FileListBox1 A.WAV
    shows "Edit1 after a click on A.WAV" A.WAV a11y text Edit1
    shows "Edit1 selection after a click on A.WAV" A.WAV a11y selection Edit1
}

# Opening a subdirectory removed after the list was read changes nothing but the directory list,
# which drops it; no error box.
removed() {
    rm -r "$deep/Alpha"
    click --double DirectoryListBox1 Alpha
    shows "directory list after opening a removed folder" \
        "$(path_down "$deep" Beta beta d.wav gamma Zeta)" ties entries DirectoryListBox1
    shows "Edit1 after opening a removed folder" "$deep" a11y text Edit1
    shows "error box after opening a removed folder" "" a11y alert
    shows "directory chosen after opening a removed folder" deep a11y selected DirectoryListBox1
    shows "file list after opening a removed folder" "$start_files" a11y entries FileListBox1
    shows "file chosen after opening a removed folder" A.WAV a11y selected FileListBox1
    shows "current directory after opening a removed folder" "$deep" cwd
}

# In the directory list a click and the arrow keys only move the selection; Enter opens the
# selected entry; opening the chosen folder again does nothing, not even read its files.
keyboard() {
    click DirectoryListBox1 d.wav
    shows "directory selected by a click" d.wav a11y selected DirectoryListBox1
    shows "Edit1 after a click in the directory list" "$deep" a11y text Edit1
    shows "file list after a click in the directory list" "$start_files" a11y entries FileListBox1
    shows "file chosen after a click in the directory list" A.WAV a11y selected FileListBox1
    key Down Down
    shows "directory selected by Down Down" Zeta a11y selected DirectoryListBox1
    key Up
    shows "directory selected by Up" gamma a11y selected DirectoryListBox1
    shows "Edit1 after the arrow keys" "$deep" a11y text Edit1
    shows "current directory after the arrow keys" "$deep" cwd
    key Return
    shows "Edit1 after Enter on gamma" "$deep/gamma" a11y text Edit1
    shows "directory list in gamma" "$(path_down "$deep/gamma" inner)" \
        a11y entries DirectoryListBox1
    shows "directory chosen in gamma" gamma a11y selected DirectoryListBox1
    shows "file list in gamma" "$(lines g0.wav G1.wav)" a11y entries FileListBox1
    shows "file chosen in gamma" "" a11y selected FileListBox1
    shows "current directory in gamma" "$deep/gamma" cwd

    click Edit1
    key ctrl+a
    xdotool type --delay 20 "typed by hand"
    shows "Edit1 typed into in gamma" "typed by hand" a11y text Edit1
    touch "$deep/gamma/new.wav"
    click DirectoryListBox1 gamma
    shows "focus after a click on the chosen folder" DirectoryListBox1 a11y focused
    key Return Up # Up shows when Enter has been handled
    shows "directory selected after Enter on the chosen folder and Up" deep \
        a11y selected DirectoryListBox1
    shows "Edit1 after Enter on the chosen folder" "typed by hand" a11y text Edit1
    shows "file list after Enter on the chosen folder" "$(lines g0.wav G1.wav)" \
        a11y entries FileListBox1
    click --double DirectoryListBox1 gamma
    key Down
    shows "directory selected after a double click on the chosen folder and Down" inner \
        a11y selected DirectoryListBox1
    shows "Edit1 after a double click on the chosen folder" "typed by hand" a11y text Edit1
    shows "file list after a double click on the chosen folder" "$(lines g0.wav G1.wav)" \
        a11y entries FileListBox1
    shows "current directory after opening the chosen folder" "$deep/gamma" cwd
}

# A folder of 20,000 files: listed whole and in order, its ends reached with the keys, and the
# player answers at once.
many() {
    local inner=$deep/gamma/inner
    key Return
    shows "Edit1 in the large folder" "$inner" a11y text Edit1
    shows "number of files in the large folder" 20000 a11y count FileListBox1
    shows "first file of the large folder" "$inner_first" a11y entry FileListBox1 0
    shows "middle file of the large folder" "Track 10001.wav" a11y entry FileListBox1 10001
    shows "last file of the large folder" "$inner_last" a11y entry FileListBox1 -1
    local at x y
    at=$(a11y point-row FileListBox1 0) || fail "first file of the large folder not in sight"
    read -r x y <<<"$at"
    press_at "$x" "$y"
    shows "Edit1 after a click on the first file" "$inner_first" a11y text Edit1
    key End
    shows "Edit1 after End" "$inner_last" a11y text Edit1
    shows "file chosen after End" "19999	$inner_last" a11y row FileListBox1
    a11y point-row FileListBox1 -1 >/dev/null || fail "the list did not scroll to its last file"
    key Home
    shows "Edit1 after Home" "$inner_first" a11y text Edit1
    shows "file chosen after Home" "0	$inner_first" a11y row FileListBox1
}

# In the large folder: a click on gamma above it, Down and at once a double click on gamma. The
# toolkit may pair the first press of the double click with the click, or the two presses of the
# double click; either way the entry double-clicked is opened, not the one the key selected.
paired() {
    local at x y
    at=$(a11y point DirectoryListBox1 gamma) || fail "nothing to click: gamma"
    read -r x y <<<"$at"
    xdotool mousemove "$x" "$y" click 1 key Down click --repeat 2 --delay 40 1
    last_press=("$(date +%s%3N)" "$x" "$y")
    shows "Edit1 after a click, Down and a double click on gamma" "$deep/gamma" a11y text Edit1
    shows "directory chosen after the double click on gamma" gamma a11y selected DirectoryListBox1
    shows "file list after the double click on gamma" "$(lines g0.wav G1.wav new.wav)" \
        a11y entries FileListBox1
    shows "current directory after the double click on gamma" "$deep/gamma" cwd
}

# The root entry opens the root: it alone on the path, chosen, then its subdirectories.
root() {
    click --double DirectoryListBox1 /
    shows "Edit1 at the root" / a11y text Edit1
    shows "directory list at the root" "$(lines / "$(listed / dirs)")" \
        ties entries DirectoryListBox1
    shows "directory chosen at the root" / a11y selected DirectoryListBox1
    shows "file list at the root" "$(listed / waves)" a11y entries FileListBox1
    shows "current directory at the root" / cwd
    kill -0 "$pid" 2>/dev/null || fail "the player ended"
}

start
files
removed
keyboard
many
paired
root
echo "browser test passed in $SECONDS s"
