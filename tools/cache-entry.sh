# shellcheck shell=bash
# new_cache_entry CACHE DIR: DIR, the entry of the cache folder CACHE for the current key, made
# anew and empty; the cache's other entries, made for older keys, are removed. Sourced by the
# scripts that keep roots.
new_cache_entry() {
    local cache=$1 dir=$2 old
    mkdir -p "$cache"
    for old in "$cache"/*/; do
        [ "$old" = "$dir/" ] || [ ! -d "$old" ] || rm -rf --one-file-system "$old"
    done
    rm -rf --one-file-system "$dir"
    mkdir -p "$dir"
}
