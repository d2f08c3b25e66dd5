#!/usr/bin/env bash
# The real player seen through the accessibility bus: its window and every control can be told
# apart by name, with the captions and texts they show.
# usage: accessibility_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"
"$makewaves" "$work/samples"
start_player "$work/samples"
# The file system that holds the folder: on some systems / itself, on others a /tmp of its own.
volume=$(stat -c %m "$work/samples")

# has ROLE NAME: says so when the tree read last has no such control.
has() { grep -qP "^\\d+\\t$1\\t$2\\t" "$work/tree" || echo "no $1 named '$2'"; }
# What the tree lacks, one line each; nothing once the window's controls are all there.
lacks() {
    a11y tree >"$work/tree" || { echo "no accessible tree"; return; }
    has frame "Мой музыкальный проигрователь"
    for caption in Play Stop "Очистить выбранную музыку" "Играть выбранную музыку" "Добавить выбранную музыку"; do
        has '(?:push-)?button' "$caption" # newer AT-SPI names the role so
    done
    has check-box Enter
    # On Linux a combo box is named by the entry it shows: the volume of the start-up folder.
    grep -qP "^\\d+\\tcombo-box\\t\\Q$volume\\E( \\[|\\t)" "$work/tree" || echo "no combo box showing $volume"
    for list in DirectoryListBox1 FileListBox1 ListBox1; do has list "$list"; done
    grep -qP '^\d+\ttext\tEdit1\t' "$work/tree" || echo "no text field named Edit1"
}
sees "the accessible tree" "" lacks || {
    echo "FAIL: $got"
    cat "$work/tree"
    exit 1
}
echo "accessibility test passed"
