#!/usr/bin/env bash
# Writes the package sources of a Debian release, SUITE (bookworm, trixie), for mmdebstrap: the
# mirrors this machine takes its own packages from, with that release's suites, updates and
# security updates. Prints the file's path.
# usage: tools/debian-sources.sh SUITE FILE
set -euo pipefail
suite=$1 out=$2
mirror= security=
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -s "$f" ] || continue
    while read -r uri; do
        case $uri in
        *debian-security*) security=${security:-$uri} ;;
        */debian | */debian/) mirror=${mirror:-${uri%/}} ;;
        esac
    done < <(sed -n -e 's/^URIs:[[:space:]]*//p' -e 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' "$f" |
        tr ' ' '\n')
done
[ -n "$mirror" ] || {
    echo "debian-sources.sh: no Debian package mirror among this machine's sources" >&2
    exit 1
}
{
    printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\n' "$mirror" "$suite" "$suite"
    printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
    if [ -n "$security" ]; then
        printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\n' "${security%/}" "$suite"
        printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
    fi
} >"$out"
echo "$out"
