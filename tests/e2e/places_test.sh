#!/usr/bin/env bash
# The real player in hostile places, read back from the accessibility bus: names that are not
# UTF-8 or hold control characters shown escaped on one line yet copied and played as they are;
# a folder deeper than the system's path limit read, entered and played from; a start folder that
# was removed before the start, left through its entries.
# usage: places_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
caption="Мой музыкальный проигрователь"
"$makewaves" "$work/samples"
tone=$(find "$work/samples" -name '*.wav' | head -n 1)
restart() {
    # shellcheck disable=SC2086 # none or one
    end_processes ${pid:-}
    local dir=$1
    shift
    start_player "$dir" SDL_AUDIODRIVER=dummy "$@"
    timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" >/dev/null ||
        fail "no window in $dir"
}
plays() {
    click "$1"
    handled "$1"
    shows "error box after $1 on $2" "" a11y alert
}

# Names as they are.
odd=$work/odd
mkdir -p "$odd/sub"$'\t'dir
for name in $'x\377.wav' $'x\376.wav' $'two\nlines.wav'; do
    cp "$tone" "$odd/$name"
done
restart "$odd"
shows "escaped file names" "$(lines 'two\nlines.wav' 'x\xFE.wav' 'x\xFF.wav')" a11y entries FileListBox1
shows "escaped folder name" 'sub\tdir' eval 'a11y entries DirectoryListBox1 | tail -n 1'
click FileListBox1 'x\xFE.wav'
shows "Edit1 after choosing an escaped name" 'x\xFE.wav' a11y text Edit1
plays Play 'x\xFE.wav'
click "Добавить выбранную музыку"
shows "escaped playlist" "$(lines "$odd/two\\nlines.wav" "$odd/x\\xFE.wav" "$odd/x\\xFF.wav")" \
    a11y entries ListBox1
click ListBox1 "$odd/x\\xFF.wav"
plays "Играть выбранную музыку" "$odd/x\\xFF.wav"

# Twenty names of 244 characters: a folder deeper than 4,096 bytes.
python3 - "$work" "$tone" <<'PY'
import os, shutil, sys
top, tone = sys.argv[1:]
fd = os.open(top, os.O_RDONLY)
for level in range(20):
    name = chr(ord("a") + level) * 244
    os.mkdir(name, dir_fd=fd)
    fd = os.open(name, os.O_RDONLY, dir_fd=fd)
os.mkdir("sub", dir_fd=fd)
for name in ("deep.wav", "sub/inner.wav"):
    with open(tone, "rb") as src, open(os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as out:
        shutil.copyfileobj(src, out)
os.fchdir(fd)
PY
deep=$work
for level in $(seq 0 19); do deep=$deep/$(printf "\\$(printf %o $((97 + level)))%.0s" $(seq 244)); done
[ ${#deep} -gt 4900 ] || fail "the deep folder is only ${#deep} characters deep"
# Entered piece by piece: the shell cannot change to the whole path at once either.
restart "$work" /usr/bin/python3 -c 'import os, sys
for part in sys.argv[1].split("/"):
    os.chdir(part)
os.execv(sys.argv[2], sys.argv[2:])' "${deep#"$work"/}"
shows "file list in the deep folder" deep.wav a11y entries FileListBox1
shows "subfolder of the deep folder" sub eval 'a11y entries DirectoryListBox1 | tail -n 1'
click FileListBox1 deep.wav
plays Play deep.wav
click DirectoryListBox1
key End
shows "subfolder chosen in the deep folder" sub a11y selected DirectoryListBox1
key Return
shows "Edit1 below the deep folder" "$deep/sub" a11y text Edit1
shows "file list below the deep folder" inner.wav a11y entries FileListBox1
click FileListBox1 inner.wav
plays Play inner.wav

# A start folder removed before the start.
mkdir -p "$work/vol/gone"
restart "$work/vol/gone" sh -c 'rmdir "$PWD" && exec "$@"' sh
shows "directory list in the removed folder" "$(lines / "$(basename "$work")" vol gone)" \
    eval 'a11y entries DirectoryListBox1 | tail -n 4 | sed "1s|.*|/|"'
shows "Edit1 in the removed folder" "*.wav" a11y text Edit1
click --double DirectoryListBox1 vol
shows "Edit1 after leaving the removed folder" "$work/vol" a11y text Edit1
click --double DirectoryListBox1 /
shows "Edit1 at the root" / a11y text Edit1
echo "places test passed"
