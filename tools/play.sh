#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it in a folder of sample wave files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
"$root/tools/build.sh" "$root/build"
"$root/build/tools/makewaves" "$root/build/samples"
cd "$root/build/samples"
exec "$root/build/Project1"
