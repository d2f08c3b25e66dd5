#!/usr/bin/env bash
# The real player driven like a user under a real X server: mouse clicks through xdotool, what it
# shows read from the accessibility bus, what it plays taken from SDL's disk audio driver and
# compared byte for byte with the samples of the wave files.
# usage: playback_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
heard=$work/heard.raw

# The folder the player starts in: the generator's tones, and a subfolder of files that are no
# waves beside a long tone that plays while they are refused.
music=$work/music
odd=$music/Odd\ files
"$makewaves" "$music"
mkdir "$odd"
printf 'Not a sound, only text.\n' >"$odd/bad.wav"
head -c 20 "$music/A4 tone.wav" >"$odd/short.wav" # the three marks, then the header breaks off
cp "$music/A4 tone.wav" "$odd/gone.wav"          # removed once it is listed
python3 - "$odd/long.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1), w.setsampwidth(2), w.setframerate(44100)
    tone = (round(12000 * math.sin(n / 20.0)) for n in range(6 * 44100))
    w.writeframes(b"".join(struct.pack("<h", s) for s in tone))
PY

# Waves from the wild: a LIST whose sub-chunk size wraps a parser's offset back onto its own
# marker, before and after the data, and a recording cut short whose header still claims it all.
hostile=$music/Wild
mkdir "$hostile"
python3 - "$hostile" "$music/C5 tone.wav" <<'PY'
import struct, sys, wave
folder, tone = sys.argv[1:]
fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
wraps = b"LIST" + struct.pack("<I", 12) + b"INFOxxxx" + struct.pack("<I", 0xFFFFFFF7)
def riff(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body
chunk = lambda tag, data: tag + struct.pack("<I", len(data)) + data
with open(f"{folder}/loops after.wav", "wb") as f:
    f.write(riff([chunk(b"fmt ", fmt), chunk(b"data", b"\1\0\2\0"), wraps]))
with open(f"{folder}/loops before.wav", "wb") as f:
    f.write(riff([chunk(b"fmt ", fmt), wraps, chunk(b"data", b"\1\0\2\0")]))
with wave.open(tone) as w:
    frame, frames = w.getnchannels() * w.getsampwidth(), w.getnframes()
with open(tone, "rb") as f:
    whole = f.read()
with open(f"{folder}/cut short.wav", "wb") as f:
    f.write(whole[: 44 + frames // 2 * frame])  # half of it, the header unchanged
PY

start_player "$music" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$heard"

# reports WHAT PATTERN: an error box opens, captioned with the program's title, its text matching
# PATTERN; Enter closes it and the player goes on. The text is left in $said.
reports() {
    local box="" end=$((SECONDS + 10))
    until box=$(a11y alert) && [ -n "$box" ]; do
        [ $SECONDS -ge $end ] && fail "$1: no error box"
        sleep 0.1
    done
    local caption=${box%%$'\t'*}
    said=${box#*$'\t'}
    [ "$caption" = Project1 ] || fail "$1: error box captioned [$caption]"
    [[ $said == $2 ]] || fail "$1: error box says [$said], expected [$2]"
    xdotool key Return
    shows "$1: error box after Enter" "" a11y alert
    kill -0 "$pid" 2>/dev/null || fail "$1: the player ended"
}

# A file chosen with the mouse plays from its first sample; Stop silences it.
play_and_stop() {
    shows "file list at start" "$(lines "A4 tone.wav" "C5 tone.wav" "E5 tone.wav" "Low hum.WAV")" \
        a11y entries FileListBox1
    shows "Edit1 at start" "*.wav" a11y text Edit1
    click FileListBox1 "A4 tone.wav"
    shows "Edit1 after choosing a file" "A4 tone.wav" a11y text Edit1
    click Play
    hears playing "$music/A4 tone.wav"
    click Stop
    hears cut "$music/A4 tone.wav"
}

# The playlist takes a folder's files as full paths, then a subfolder's over its top, and plays
# the chosen entry from any folder.
playlist() {
    click "Добавить выбранную музыку"
    shows "playlist" "$(lines "$music/A4 tone.wav" "$music/C5 tone.wav" "$music/E5 tone.wav" \
        "$music/Low hum.WAV")" a11y entries ListBox1
    click --double DirectoryListBox1 "More tones"
    shows "Edit1 in the subfolder" "$music/More tones" a11y text Edit1
    shows "file list in the subfolder" "A5 short.wav" a11y entries FileListBox1
    shows "file chosen in the subfolder" "" a11y selected FileListBox1
    click "Добавить выбранную музыку"
    shows "playlist after the subfolder" "$(lines "$music/More tones/A5 short.wav" \
        "$music/C5 tone.wav" "$music/E5 tone.wav" "$music/Low hum.WAV")" a11y entries ListBox1
    click ListBox1 "$music/More tones/A5 short.wav"
    shows "playlist entry chosen" "$music/More tones/A5 short.wav" a11y selected ListBox1
    click --double DirectoryListBox1 music
    shows "Edit1 back in the folder" "$music" a11y text Edit1
    click "Играть выбранную музыку"
    hears whole "$music/More tones/A5 short.wav"
}

# Play with nothing chosen, and files that are no waves, are reported in an error box; the sound
# that plays goes on, and the window takes the next click.
refusals() {
    click --double DirectoryListBox1 "Odd files"
    shows "Edit1 in the odd folder" "$odd" a11y text Edit1
    shows "file list in the odd folder" "$(lines bad.wav gone.wav long.wav short.wav)" \
        a11y entries FileListBox1
    rm "$odd/gone.wav"
    click Play
    reports "Play with nothing chosen" "List index out of bounds (-1)"
    click FileListBox1 long.wav
    shows "Edit1 after the error box" long.wav a11y text Edit1
    click Play
    hears playing "$odd/long.wav"
    # file|what the box says: the wave check's two refusals name the file, each in its own words
    local case file cases=("bad.wav|*bad.wav*." "short.wav|*short.wav*."
        "gone.wav|Cannot open file gone.wav.")
    declare -A told
    for case in "${cases[@]}"; do
        file=${case%%|*}
        click FileListBox1 "$file"
        shows "Edit1 after choosing $file" "$file" a11y text Edit1
        click Play
        reports "Play on $file" "${case#*|}"
        told[$file]=${said//$file/}
    done
    [ "${told[bad.wav]}" != "${told[short.wav]}" ] ||
        fail "a wrong mark and a short header are told alike: [${told[bad.wav]}]"
    hears playing "$odd/long.wav"
    hears whole "$odd/long.wav"
    click FileListBox1 long.wav
    shows "Edit1 after the last error box" long.wav a11y text Edit1
}

# CPU seconds the player has used so far.
cpu() { awk '{ print ($14 + $15) / 100 }' "/proc/$pid/stat"; }

# Hostile waves play what they hold and leave the window answering at once; a cut recording plays
# every frame that is there; nothing spins afterwards.
wild_waves() {
    click --double DirectoryListBox1 music
    shows "Edit1 back in the folder for the wild waves" "$music" a11y text Edit1
    click --double DirectoryListBox1 "Wild"
    shows "Edit1 in the wild folder" "$hostile" a11y text Edit1
    local file
    for file in "loops after.wav" "loops before.wav"; do
        click FileListBox1 "$file"
        shows "Edit1 after choosing $file" "$file" a11y text Edit1
        click Play
        click FileListBox1 "cut short.wav"
        shows "Edit1 right after playing $file" "cut short.wav" a11y text Edit1
    done
    click Play
    hears whole "$hostile/cut short.wav"
    local before
    before=$(cpu)
    sleep 2
    awk -v a="$before" -v b="$(cpu)" 'BEGIN { exit !(b - a < 0.5) }' ||
        fail "the player used $before -> $(cpu) s of CPU in 2 s while nothing played"
}

play_and_stop
playlist
refusals
wild_waves
echo "playback test passed in $SECONDS s"
