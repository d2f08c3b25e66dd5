#!/usr/bin/env bash
# Makes the Debian 13 (trixie) root that the Debian 13 leg builds and tests in: a minimal Debian 13
# by mmdebstrap, in which tools/deps.sh then installs what the project needs, as on a new Debian 13
# machine. Kept under CACHE/<key>, the key being the hash of the release, this script and
# tools/deps.sh: a new list makes a new root and the older ones are removed. Prints the folder
# (root/). Needs root; downloads Debian 13 and the packages (about 2 GB; a few minutes).
# usage: tools/debian13-root.sh CACHE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(dirname "$here")
cache=$(realpath -m "$1")
# shellcheck source=tools/cache-entry.sh
source "$here/cache-entry.sh"
suite=trixie
key=$(cat <(echo "$suite") "$here/debian13-root.sh" "$here/deps.sh" | sha256sum | cut -c 1-16)
dir=$cache/$key
if [ ! -e "$dir/done" ]; then
    new_cache_entry "$cache" "$dir"
    "$here/debian-sources.sh" "$suite" "$dir/sources" >/dev/null
    echo "debian13-root.sh: making the Debian 13 root in $dir" >&2
    # git for the format check's list of files, mount for tools/in-root.sh, which makes the root
    # its own and lets go of this machine's; the rest is what deps.sh installs.
    mmdebstrap --mode=root --variant=apt --include=git,ca-certificates,mount "$suite" "$dir/root" "$dir/sources" \
        >"$dir/mmdebstrap.log" 2>&1 || {
        tail -n 20 "$dir/mmdebstrap.log" >&2
        exit 1
    }
    "$here/in-root.sh" --writable "$dir/root" "$tree/tools/deps.sh" >"$dir/deps.log" 2>&1 || {
        tail -n 20 "$dir/deps.log" >&2
        exit 1
    }
    # What apt downloaded is not needed again.
    rm -f "$dir/root/var/cache/apt/archives/"*.deb
    touch "$dir/done"
fi
echo "$dir"
