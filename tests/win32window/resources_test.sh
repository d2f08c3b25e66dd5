#!/usr/bin/env bash
# What Windows reads from the program before it runs a line of it, read back through the system's
# own calls (our shellinfo): the version resource, which Explorer's Properties show, with the
# version the Debian package has and the copyright its copyright file says, and the application
# manifest, as the system's activation context takes it.
# usage: resources_test.sh PROJECT1.EXE SHELLINFO.EXE (WINEPREFIX set, wine server running)
set -euo pipefail
exe=$(realpath "$1") shellinfo=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in wine python3; do
    command -v "$tool" >/dev/null || {
        echo "skipped: $tool is missing"
        exit 77
    }
done
fail() {
    echo "FAIL: $*"
    exit 1
}
# shellcheck source=../support/shell.sh
source "$root/tests/support/shell.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# reads WHAT EXPECTED COMMAND: shellinfo's answer to COMMAND on the program is EXPECTED.
reads() {
    local got
    got=$(wine "$shellinfo" "$3" "$exe" 2>&1 </dev/null) || fail "$1: $got"
    [ "$got" = "$2" ] || fail "$1: expected [$2], got [$got]"
}

version=$(sed -n '1s/^project1 (\([^)]*\)).*/\1/p' "$root/data/changelog")
[ -n "$version" ] || fail "no version in data/changelog"
# Four numbers, as many as the version has and zeros after them.
numbers=$(awk -F. '{ for (i = 1; i <= 4; i++) printf "%s%d", (i > 1 ? "." : ""), $i }' <<<"$version")
copyright="$(grep -m1 '^Copyright ' "$root/data/copyright") All rights reserved."
grep -q '<project_license>LicenseRef-proprietary</project_license>' \
    "$root/data/org.example.project1.metainfo.xml" || fail "the licence is no longer all rights reserved"

strings=$(sed 's/^/040904b0\t/' <<EOF
CompanyName	Project1 maintainers
FileDescription	Project1 wave player
FileVersion	$version
InternalName	Project1
LegalCopyright	$copyright
OriginalFilename	Project1.exe
ProductName	Project1
ProductVersion	$version
EOF
)
reads "version resource" "$(lines "FILEVERSION	$numbers" "PRODUCTVERSION	$numbers" "FILEFLAGS	0" \
    "FILEOS	nt-windows32" "FILETYPE	app" "$strings")" version

# Windows 7, 8, 8.1 and 10 or 11; system-aware, in the form Windows 7 to 8.1 read and in the one
# later systems read first; no dependency on another assembly, such as the visual-styles controls.
reads "what the system takes from the manifest" "$(
    lines "run level	asInvoker" \
        "supported os	{35138B9A-5D96-4FBD-8E2D-A2440225F93A}" \
        "supported os	{4A2F28E3-53B9-4441-BA9C-D69D4A4A6E38}" \
        "supported os	{1F676C76-80E1-4239-95BB-83D0F6D0DA78}" \
        "supported os	{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}" \
        "dependencies	0" "dpiAware	true" "dpiAwareness	system" "longPathAware	true"
)" context

# Windows refuses to start a program whose manifest is no well-formed XML, where Wine may not:
# the manifest itself, in UTF-8, naming the program with its version.
wine "$shellinfo" manifest "$exe" >"$work/manifest" 2>/dev/null </dev/null || fail "no manifest read"
identity=$(python3 - "$work/manifest" <<'PY'
import sys
import xml.etree.ElementTree as tree
data = open(sys.argv[1], "rb").read()
assert data.startswith(b'<?xml version="1.0" encoding="UTF-8"'), data[:60]
identity = tree.fromstring(data).find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
print(" ".join(identity.get(k, "") for k in ("type", "name", "version", "processorArchitecture")))
PY
) || fail "the manifest is not well-formed: $identity"
[ "$identity" = "win32 Project1 $numbers amd64" ] || fail "manifest's identity: [$identity]"
echo "version $version and the manifest read back from $(basename "$exe")"
