#!/usr/bin/env python3
"""Checks that every file under src includes only what its layer may see: the layers below it,
and the system's headers only where that system's code lives. Prints each include that crosses a
forbidden edge and exits non-zero when there is one.

usage: layering.py SRC"""
import pathlib
import re
import sys

# What each layer may include from the tree, besides itself.
BELOW = {
    "platform": set(),
    "sound": {"platform"},
    "controls": {"platform"},
    "wave": {"controls", "platform"},
    "app": {"wave", "controls", "platform"},
    "qt": {"controls", "platform"},
    "win32": {"controls", "platform"},
}
# Headers of a layer that are libraries of their own, and the layers beside it that link them:
# the chunk walker (p1_waveimage), which the wave player reads a sound's length with.
LIBRARIES = {"sound/WaveImage.h": {"wave"}}
# The entries, which put the program together: the layers each may reach.
ENTRIES = {
    "Project1.cpp": {"app", "wave", "controls", "platform", "qt"},
    "win32/Project1Win.cpp": {"app", "wave", "controls", "platform", "win32"},
}
# The layers built for both systems, outside their posix/ and win32/ folders.
SHARED = {"platform", "controls", "wave", "app"}
WINDOWS_HEADERS = {"windows.h", "mmsystem.h", "winnetwk.h", "shellapi.h", "commctrl.h", "winuser.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer(relative):
    return relative.parts[0] if len(relative.parts) > 1 else None


def system_of(relative):
    """The system whose code a file is: "win32", "posix", or None for code of both."""
    if relative.parts[0] == "win32" or "win32" in relative.parts[1:-1]:
        return "win32"
    if "posix" in relative.parts[1:-1]:
        return "posix"
    return None


def main(src):
    src = pathlib.Path(src).resolve()
    files = sorted(p for p in src.rglob("*") if p.suffix in {".h", ".cpp"})
    by_name = {}
    for path in files:
        by_name.setdefault(path.name, []).append(path)
    faults = []
    for path in files:
        relative = path.relative_to(src)
        own = layer(relative)
        allowed = ENTRIES.get(relative.as_posix(), ({own} | BELOW.get(own, set())) if own else set())
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, name = match.group(1) == '"', match.group(2)
            where = f"{relative}:{number}: {name}"
            if not quoted:
                if name.startswith("Q") and own != "qt" and relative.as_posix() != "Project1.cpp":
                    faults.append(f"{where}: Qt outside the drawing layer")
                if name.lower() in WINDOWS_HEADERS and system_of(relative) != "win32":
                    faults.append(f"{where}: a Windows header outside the Windows code")
                continue
            beside = path.parent / name
            targets = [beside] if beside.exists() else by_name.get(pathlib.Path(name).name, [])
            if not targets:
                continue  # generated, or a library's
            # Of several headers of that name, the one the build would find for this file's system.
            mine = [t for t in targets if system_of(t.relative_to(src)) in (None, system_of(relative))]
            target = (mine or targets)[0].relative_to(src)
            if layer(target) not in allowed and own not in LIBRARIES.get(target.as_posix(), set()):
                faults.append(f"{where}: {own or 'the entry'} may not include {layer(target)}")
            elif system_of(target) and system_of(relative) not in (None, system_of(target)):
                faults.append(f"{where}: {system_of(relative)} code includes {system_of(target)} code")
            elif system_of(target) and system_of(relative) is None and own in SHARED:
                faults.append(f"{where}: code of both systems includes {system_of(target)} code")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "src"))
