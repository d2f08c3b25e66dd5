#!/usr/bin/env bash
# The real player seen through the accessibility bus: its window and every control can be told
# apart by name, with the captions and texts they show.
# usage: accessibility_test.sh PROJECT1 MAKEWAVES XCLIENT
set -euo pipefail
player=$(realpath "$1") makewaves=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$makewaves" "$work/samples"

cat >"$work/session.sh" <<SESSION
set -euo pipefail
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=\$!
for _ in \$(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":\$(cat "$work/display")"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=\$!
cd "$work/samples"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$player" >/dev/null 2>&1 &
pid=\$!
status=0
/usr/bin/python3 "$here/a11y_tree.py" Project1 >"$work/tree" || status=\$?
kill \$pid \$bus \$xvfb 2>/dev/null || true
exit \$status
SESSION
dbus-run-session -- bash "$work/session.sh" 2>/dev/null || { echo "FAIL: no accessible tree"; exit 1; }

fail() { echo "FAIL: $*"; cat "$work/tree"; exit 1; }
has() { grep -qP "^\\d+\\t$1\\t$2\\t" "$work/tree" || fail "no $1 named '$2'"; }
has frame "Мой музыкальный проигрователь"
for caption in Play Stop "Очистить выбранную музыку" "Играть выбранную музыку" "Добавить выбранную музыку"; do
    has "push button" "$caption"
done
has "check box" Enter
# On Linux a combo box is named by the entry it shows: the volume of the start-up folder.
grep -qP '^\d+\tcombo box\t/ \[' "$work/tree" || fail "no combo box showing a volume"
for list in DirectoryListBox1 FileListBox1 ListBox1; do has list "$list"; done
grep -qP '^\d+\ttext\tEdit1\t' "$work/tree" || fail "no text field named Edit1"
echo "accessibility test passed"
