#!/usr/bin/env bash
# Formats every C++ file of the tree with clang-format: tools/format.sh rewrites them,
# tools/format.sh --check only says which are not formatted and fails then. One version writes the
# tree's format on every release: clang-format 19, which Debian 12 and Debian 13 both ship
# (tools/deps.sh installs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format=$(command -v clang-format-19) || {
    echo "format.sh: clang-format-19 is not installed (tools/deps.sh installs it)" >&2
    exit 1
}
mapfile -t files < <(git -C "$root" ls-files '*.cpp' '*.h')
cd "$root"
if [ "${1:-}" = --check ]; then
    "$format" --dry-run --Werror "${files[@]}" || {
        echo "format.sh: the files above are not as clang-format writes them (tools/format.sh mends them)" >&2
        exit 1
    }
else
    "$format" -i "${files[@]}"
fi
