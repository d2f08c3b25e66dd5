#!/usr/bin/env bash
# Formats every C++ file of the tree with clang-format: tools/format.sh rewrites them,
# tools/format.sh --check only says which are not formatted and fails then.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git -C "$root" ls-files '*.cpp' '*.h')
cd "$root"
if [ "${1:-}" = --check ]; then
    "$format" --dry-run --Werror "${files[@]}"
else
    "$format" -i "${files[@]}"
fi
