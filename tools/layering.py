#!/usr/bin/env python3
"""Checks that the tree keeps its layers. Every file under src is read for its includes (of any
file kind; the build may compile more than C++), and each include is resolved as the compiler
would: beside the including file, then in the include folders of the targets that compile it (as
CMake gives them, for the Linux and the Windows build alike), then among the system's headers.
An include must land in the including file's own layer or one below it, in code of its own system,
or in a system header its layer may use; an include that lands nowhere is a fault too. The CMake
link graph is checked against the same table: each target links only what the table lets it.
Prints each fault and exits non-zero when there is one.

usage: layering.py [ROOT]   (ROOT: the source tree, with CMakeLists.txt and src/)"""
import collections
import fnmatch
import glob
import os
import pathlib
import re
import sys

SYSTEMS = ("linux", "windows")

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
# Layers that see only the platform's interfaces (its top folder), not its implementations.
INTERFACES_ONLY = {"sound"}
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

# The system's headers, in groups; a name is matched without regard to letter case, as Windows
# and the MinGW headers match it. A header in no group is one no layer may use.
STANDARD = set(
    """algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
    concepts condition_variable coroutine deque exception execution expected flat_map flat_set
    format forward_list functional future generator initializer_list iomanip ios iosfwd iostream
    istream iterator latch limits list locale map mdspan memory memory_resource mutex new numbers
    numeric
    optional ostream print queue random ranges ratio regex scoped_allocator semaphore set
    shared_mutex source_location span spanstream sstream stack stacktrace stdexcept stdfloat
    stop_token streambuf string string_view syncstream system_error thread tuple type_traits
    typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
    cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
    assert.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h setjmp.h
    signal.h stdalign.h stdarg.h stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h time.h
    uchar.h wchar.h wctype.h""".split()
)
GROUPS = {
    # Reaching the file system past the platform's waiting.
    "files": {"names": {"filesystem", "fstream"}},
    "posix": {
        "system": "linux",
        "names": set(
            """aio.h arpa dirent.h dlfcn.h fcntl.h fnmatch.h ftw.h glob.h grp.h iconv.h
            langinfo.h libgen.h malloc.h mntent.h netdb.h poll.h pthread.h pwd.h regex.h
            sched.h search.h semaphore.h spawn.h strings.h syslog.h termios.h unistd.h utime.h
            wordexp.h""".split()
        ),
        "folders": {"sys", "linux", "asm", "arpa", "netinet", "net", "bits"},
    },
    "windows": {
        "system": "windows",
        "names": set(
            """ws2tcpip.h mmsystem.h mmreg.h mmdeviceapi.h audioclient.h commctrl.h
            commdlg.h shellapi.h shlobj.h shlwapi.h shobjidl.h knownfolders.h objbase.h objidl.h
            ole2.h oleacc.h oleauto.h uiautomation.h unknwn.h combaseapi.h propkey.h uxtheme.h
            dwmapi.h tlhelp32.h psapi.h dbghelp.h imm.h richedit.h tchar.h versionhelpers.h
            fileapi.h handleapi.h synchapi.h processthreadsapi.h libloaderapi.h sysinfoapi.h
            errhandlingapi.h timeapi.h initguid.h lmcons.h sddl.h aclapi.h direct.h io.h
            process.h""".split()
        ),
        "prefix": "win",  # windows.h, windowsx.h, winbase.h, winuser.rh, winnetwk.h…
    },
    "sdl": {"system": "linux", "names": {"sdl.h"}, "folders": {"sdl2"}, "prefix": "sdl_"},
    "sndfile": {"system": "linux", "names": {"sndfile.h", "sndfile.hh"}},
    "alsa": {"system": "linux", "folders": {"alsa"}},
    "xcb": {"system": "linux", "folders": {"xcb"}},
    "qt": {"system": "linux", "pattern": re.compile(r"qt\w*(/.*)?|q\w*(\.h)?|qpa/.*")},
}
# The system headers each part of src may use; the longest matching path wins. A group of one
# system's headers is only ever for that system's code (in sound: SDL2 for the Linux service,
# Windows headers for win32/).
HEADERS = {
    "platform": {"standard"},
    "platform/posix": {"standard", "files", "posix"},
    "platform/win32": {"standard", "files", "windows"},
    "sound": {"standard", "posix", "windows", "sdl", "sndfile", "alsa"},
    "controls": {"standard"},
    "wave": {"standard"},
    "app": {"standard"},
    "qt": {"standard", "posix", "qt", "xcb"},
    "win32": {"standard", "windows"},
    "Project1.cpp": {"standard", "qt"},
}
# The targets of the layers and what each may link, for both systems or for one.
LINKS = {
    "p1_platform_headers": {},
    "p1_platform": {
        "": {"p1_platform_headers"},
        "linux": {"Threads::Threads", "dl"},
        "windows": {"p1_sound", "mpr"},
    },
    "p1_waveimage": {},
    "p1_sndfile": {"linux": {"PkgConfig::SNDFILE", "*/libsndfile.a", "m"}},
    "p1_sound": {
        "": {"p1_platform_headers", "p1_waveimage"},
        "linux": {"SDL2::SDL2", "p1_sndfile", "PkgConfig::ALSA"},
        "windows": {"p1_platform", "winmm"},
    },
    "p1_controls": {"": {"p1_platform"}},
    "p1_wave": {"": {"p1_controls", "p1_platform", "p1_waveimage"}},
    "p1_app": {"": {"p1_controls", "p1_wave", "p1_platform"}},
    "p1_qt": {"linux": {"p1_controls", "p1_wave", "Qt6::Widgets", "Qt6::DBus", "PkgConfig::XCB"}},
    "p1_win32": {"windows": {"p1_controls", "gdi32", "user32"}},
    "Project1": {
        "linux": {"p1_app", "p1_qt"},
        "windows": {"p1_app", "p1_win32", "*/libwinmm-delay.a"},
    },
    "UninstallFinish": {"windows": {"shell32"}},
}
FORCED = re.compile(r"^(-include|--include|-imacros)")
INCLUDE = re.compile(r'^\s*(?:#|%:)\s*(?:include|include_next|import)\b\s*(.*)$')
NAMED = re.compile(r'^(?:<([^>]*)>|"([^"]*)")')


# ---- CMake, read as far as the layers need: targets, their sources, include folders and links.

class Target:
    def __init__(self, name, folder):
        self.name, self.folder = name, folder
        self.sources, self.unreadable, self.own_includes, self.usage_includes = [], [], [], []
        self.links, self.usage_links = [], []


class Scope:
    def __init__(self, parent=None, **values):
        self.parent = parent
        self.values = dict(parent.values) if parent else {}
        self.values.update(values)
        self.links = list(parent.links) if parent else []
        self.includes = list(parent.includes) if parent else []


def cmake_commands(text):
    """The commands of a CMake file as (name, [(argument, quoted)]), comments dropped."""
    commands, i, n = [], 0, len(text)
    bracket = re.compile(r"\[(=*)\[")
    while i < n:
        c = text[i]
        if c == "#":
            m = bracket.match(text, i + 1)
            end = text.find("]" + m.group(1) + "]", i) if m else -1
            i = end + len(m.group(1)) + 2 if m and end >= 0 else (text.find("\n", i) + 1 or n)
            continue
        m = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\s*\(").match(text, i)
        if not m:
            i += 1
            continue
        name, i, depth, arguments = m.group(0).rstrip("( \t\n").lower(), m.end(), 1, []
        while i < n and depth:
            c = text[i]
            if c.isspace():
                i += 1
            elif c == "#":
                b = bracket.match(text, i + 1)
                end = text.find("]" + b.group(1) + "]", i) if b else -1
                i = end + len(b.group(1)) + 2 if b and end >= 0 else (text.find("\n", i) + 1 or n)
            elif c == "(":
                depth, i = depth + 1, i + 1
                arguments.append(("(", False))
            elif c == ")":
                depth, i = depth - 1, i + 1
                if depth:
                    arguments.append((")", False))
            elif c == '"':
                j = i + 1
                while j < n and text[j] != '"':
                    j += 2 if text[j] == "\\" else 1
                arguments.append((text[i + 1 : j], True))
                i = j + 1
            elif b := bracket.match(text, i):
                end = text.find("]" + b.group(1) + "]", b.end())
                end = n if end < 0 else end
                arguments.append((text[b.end() : end], True))
                i = end + len(b.group(1)) + 2
            else:
                m = re.compile(r'(?:[^\s()"#\\]|\\.|"[^"]*")+').match(text, i)
                arguments.append((m.group(0), False))
                i = m.end()
        commands.append((name, arguments))
    return commands


class CMakeReader:
    """Runs the project's CMake files for one system, as far as targets are concerned. A condition
    on the system is decided; any other is taken both ways, so every link any build may make is
    seen."""

    def __init__(self, root, system):
        self.root, self.system = root, system
        self.build = root / "<build>"  # the binary folders, which nothing on disk is
        self.targets, self.aliases, self.functions = {}, {}, {}
        self.generated = {}  # path: (the source folder writing it, its text where CMake writes it)
        self.forced = []  # (source folder, what): includes the build adds to the files it compiles

    def run_file(self, path, scope):
        try:
            commands = cmake_commands(path.read_text(errors="replace"))
        except OSError:
            return
        self.run(commands, scope)

    def expand(self, text, scope):
        pattern = re.compile(r"\$(?:ENV)?\{([^${}]*)\}")
        while (m := pattern.search(text)) is not None:
            text = text[: m.start()] + scope.values.get(m.group(1), "") + text[m.end() :]
        return text

    def arguments(self, raw, scope):
        out = []
        for text, quoted in raw:
            value = self.expand(text, scope)
            if quoted:
                out.append(value)
            else:
                out.extend(part for part in value.split(";") if part)
        return out

    def decide(self, condition):
        """True or False for a condition on the system alone, None for one that depends on more;
        NOT, AND, OR and parentheses combine them as CMake does."""
        facts = {"WIN32": self.system == "windows", "MINGW": self.system == "windows",
                 "UNIX": self.system == "linux", "LINUX": self.system == "linux"}
        tokens, at = list(condition), 0

        def peek():
            return tokens[at].upper() if at < len(tokens) else None

        def chain(word, operand, settles):
            """Operands joined by word (OR, AND); one that is settles decides, an unknown one
            leaves the rest unknown."""
            nonlocal at
            value = operand()
            while peek() == word:
                at += 1
                other = operand()
                value = settles if settles in (value, other) else (None if None in (value, other) else value)
            return value

        def either():
            return chain("OR", both, True)

        def both():
            return chain("AND", negation, False)

        def negation():
            nonlocal at
            if peek() == "NOT":
                at += 1
                value = negation()
                return None if value is None else not value
            return atom()

        def atom():
            nonlocal at
            if peek() == "(":
                at += 1
                value = either()
                at += 1
                return value
            if peek() in ("DEFINED", "EXISTS", "TARGET", "COMMAND", "POLICY", "IS_DIRECTORY"):
                at += 2
                return None
            word = tokens[at] if at < len(tokens) else ""
            at += 1
            if peek() not in (None, "AND", "OR", ")"):
                operator, other = peek(), tokens[at + 1] if at + 1 < len(tokens) else ""
                at += 2
                if word == "CMAKE_SYSTEM_NAME" and operator == "STREQUAL":
                    return other == ("Windows" if self.system == "windows" else "Linux")
                return None
            return facts.get(word.upper())

        return either()

    def run(self, commands, scope):
        """Runs commands; returns True when a return() that is sure to run was met."""
        i = 0
        while i < len(commands):
            name, raw = commands[i]
            if name in ("if", "foreach", "while", "function", "macro"):
                end = self.block_end(commands, i)
                if name == "if":
                    if self.run_if(commands[i:end], scope):
                        return True
                elif name == "foreach":
                    words = self.arguments(raw, scope)
                    items = [w for w in words[1:] if w not in ("IN", "LISTS", "ITEMS")]
                    if "LISTS" in words:
                        items = sum((scope.values.get(w, "").split(";") for w in items), [])
                    for item in items or [""]:
                        scope.values[words[0] if words else ""] = item
                        if self.run(commands[i + 1 : end - 1], scope):
                            return True
                elif name == "while":
                    if self.run(commands[i + 1 : end - 1], scope):
                        return True
                else:
                    words = self.arguments(raw, scope)
                    if words:
                        self.functions[words[0].lower()] = (name, words[1:], commands[i + 1 : end - 1])
                i = end
                continue
            if name == "return":
                return True
            self.command(name, self.arguments(raw, scope), scope)
            i += 1
        return False

    @staticmethod
    def block_end(commands, start):
        """The index past the command that closes the block opened at start."""
        opener = commands[start][0]
        closer, depth = "end" + opener, 0
        for i in range(start, len(commands)):
            if commands[i][0] == opener:
                depth += 1
            elif commands[i][0] == closer:
                depth -= 1
                if depth == 0:
                    return i + 1
        return len(commands)

    def run_if(self, block, scope):
        """Runs the branches of an if() block that may be taken."""
        branches, depth, start = [], 0, 0
        for i, (name, raw) in enumerate(block):
            if name in ("if", "foreach", "while", "function", "macro"):
                depth += 1
            elif name.startswith("end") and name[3:] in ("if", "foreach", "while", "function", "macro"):
                depth -= 1
            if (depth == 1 and name in ("elseif", "else")) or (depth == 0 and name == "endif"):
                branches.append((block[start][1] if block[start][0] != "else" else None, start, i))
                start = i
        for condition, begin, end in branches:
            verdict = True if condition is None else self.decide(self.arguments(condition, scope))
            if verdict is False:
                continue
            sure = self.run(block[begin + 1 : end], scope)
            if verdict is True:
                return sure
        return False

    def target(self, name):
        return self.targets.get(self.aliases.get(name, name))

    def path(self, text, scope, base="CMAKE_CURRENT_SOURCE_DIR"):
        m = re.fullmatch(r"\$<BUILD_INTERFACE:(.*)>", text)
        if m:
            text = m.group(1)
        elif "$<" in text:
            return None
        return pathlib.Path(os.path.normpath(pathlib.Path(scope.values[base]) / text))

    def command(self, name, words, scope):
        if name in self.functions:
            kind, parameters, body = self.functions[name]
            inner = Scope(scope) if kind == "function" else scope
            for index, parameter in enumerate(parameters):
                inner.values[parameter] = words[index] if index < len(words) else ""
            inner.values["ARGN"] = ";".join(words[len(parameters) :])
            inner.values["ARGV"] = ";".join(words)
            self.run(body, inner)
            return
        if not words:
            return
        here = pathlib.Path(scope.values["CMAKE_CURRENT_SOURCE_DIR"])
        self.forced += [(here, w) for w in words if FORCED.match(w)]
        if name == "target_precompile_headers":
            self.forced.append((here, f"precompiled headers for {words[0]}"))
        elif name == "set":
            values = words[1:]
            if "CACHE" in values:
                values = values[: values.index("CACHE")]
            value = ";".join(v for v in values if v != "PARENT_SCOPE")
            for into in (scope.parent, ) if "PARENT_SCOPE" in values and scope.parent else (scope, ):
                into.values[words[0]] = value
        elif name == "list" and words[0] in ("APPEND", "PREPEND") and len(words) > 1:
            old = [v for v in scope.values.get(words[1], "").split(";") if v]
            new = words[2:]
            scope.values[words[1]] = ";".join(old + new if words[0] == "APPEND" else new + old)
        elif name == "file" and words[0] in ("GLOB", "GLOB_RECURSE") and len(words) > 1:
            found = []
            for pattern in words[2:]:
                if pattern in ("CONFIGURE_DEPENDS", "LIST_DIRECTORIES", "true", "false"):
                    continue
                where = self.path(pattern, scope)
                if where is None:
                    continue
                if words[0] == "GLOB_RECURSE":
                    found += [str(p) for p in where.parent.rglob(where.name) if p.is_file()]
                else:
                    found += [p for p in glob.glob(str(where)) if os.path.isfile(p)]
            scope.values[words[1]] = ";".join(sorted(found))
        elif name == "file" and words[0] in ("CONFIGURE", "GENERATE") and "OUTPUT" in words[:-1]:
            after = lambda key: words[words.index(key) + 1] if key in words[:-1] else None  # noqa: E731
            given = after("INPUT")
            text = after("CONTENT") if given is None else self.read_input(given, scope)
            self.generate(after("OUTPUT"), text, scope)
        elif name == "file" and words[0] in ("WRITE", "APPEND") and len(words) > 1:
            self.generate(words[1], "".join(words[2:]), scope)
        elif name == "configure_file" and len(words) > 1:
            self.generate(words[1], self.read_input(words[0], scope), scope)
        elif name == "add_custom_command" and "OUTPUT" in words:
            for output in words[words.index("OUTPUT") + 1 :]:
                if output.isupper():
                    break
                self.generate(output, None, scope)
        elif name in ("add_library", "add_executable"):
            self.add_target(words, scope)
        elif name == "add_subdirectory":
            source = self.path(words[0], scope)
            if source is None or not source.is_relative_to(self.root):
                return  # a library's own sources
            binary = self.build / source.relative_to(self.root)
            inner = Scope(scope, CMAKE_CURRENT_SOURCE_DIR=str(source), CMAKE_CURRENT_BINARY_DIR=str(binary),
                          CMAKE_CURRENT_LIST_DIR=str(source))
            self.run_file(source / "CMakeLists.txt", inner)
        elif name == "include":
            path = self.path(words[0], scope)
            if path is not None and path.is_file():
                self.run_file(path, scope)
        elif name == "target_sources" and (target := self.target(words[0])):
            scopes = ("PUBLIC", "PRIVATE", "INTERFACE")
            self.add_sources(target, [w for w in words[1:] if w not in scopes], scope)
        elif name == "target_include_directories" and (target := self.target(words[0])):
            self.add_includes(target, words[1:], scope)
        elif name == "target_link_libraries" and (target := self.target(words[0])):
            self.add_links(target, words[1:])
        elif name == "include_directories":
            scope.includes += [p for w in words if w not in ("BEFORE", "AFTER", "SYSTEM")
                               if (p := self.path(w, scope))]
        elif name == "link_libraries":
            scope.links += words
        elif name in ("set_property", "set_target_properties"):
            self.set_properties(name, words, scope)

    def generate(self, output, text, scope):
        path = self.path(output, scope, "CMAKE_CURRENT_BINARY_DIR") if output else None
        if path is not None:
            self.generated[path] = (pathlib.Path(scope.values["CMAKE_CURRENT_SOURCE_DIR"]), text)

    def read_input(self, name, scope):
        path = self.path(name, scope)
        try:
            return path.read_text(errors="replace") if path else None
        except OSError:
            return None

    def add_sources(self, target, words, scope):
        for word in words:
            path = self.path(word, scope)
            (target.sources if path else target.unreadable).append(path or word)

    def add_target(self, words, scope):
        name, rest = words[0], words[1:]
        if "ALIAS" in rest:
            self.aliases[name] = rest[-1]
            return
        if "IMPORTED" in rest:
            return
        target = Target(name, pathlib.Path(scope.values["CMAKE_CURRENT_SOURCE_DIR"]))
        kinds = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "WIN32", "MACOSX_BUNDLE",
                 "EXCLUDE_FROM_ALL"}
        self.add_sources(target, [w for w in rest if w not in kinds], scope)
        target.own_includes = list(scope.includes)
        target.links = list(scope.links)
        self.targets[name] = target

    def add_includes(self, target, words, scope):
        usage = own = True
        for word in words:
            if word in ("SYSTEM", "BEFORE", "AFTER"):
                continue
            if word in ("PUBLIC", "PRIVATE", "INTERFACE"):
                own, usage = word != "INTERFACE", word != "PRIVATE"
                continue
            path = self.path(word, scope)
            if path is None:
                continue
            if own:
                target.own_includes.append(path)
            if usage:
                target.usage_includes.append(path)

    def add_links(self, target, words):
        usage = own = True
        for word in words:
            if word in ("PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE",
                        "LINK_INTERFACE_LIBRARIES"):
                own = word not in ("INTERFACE", "LINK_INTERFACE_LIBRARIES")
                usage = word not in ("PRIVATE", "LINK_PRIVATE")
                continue
            if word in ("debug", "optimized", "general"):
                continue
            if own:
                target.links.append(word)
            if usage:
                target.usage_links.append(word)

    def set_properties(self, name, words, scope):
        if name == "set_property":
            if words[0] != "TARGET" or "PROPERTY" not in words:
                return
            at = words.index("PROPERTY")
            targets, pairs = words[1:at], [(words[at + 1], words[at + 2 :])] if at + 1 < len(words) else []
            targets = [t for t in targets if t not in ("APPEND", "APPEND_STRING")]
        else:
            if "PROPERTIES" not in words:
                return
            at = words.index("PROPERTIES")
            targets, rest = words[:at], words[at + 1 :]
            pairs = [(rest[k], rest[k + 1].split(";")) for k in range(0, len(rest) - 1, 2)]
        for target in filter(None, map(self.target, targets)):
            for prop, values in pairs:
                which = "INTERFACE" if prop.startswith("INTERFACE") else "PRIVATE"
                if prop in ("LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES"):
                    self.add_links(target, [which] + values)
                elif prop in ("INCLUDE_DIRECTORIES", "INTERFACE_INCLUDE_DIRECTORIES"):
                    self.add_includes(target, [which] + values, scope)

    def read(self):
        root = str(self.root)
        scope = Scope(None, CMAKE_SOURCE_DIR=root, PROJECT_SOURCE_DIR=root, CMAKE_CURRENT_SOURCE_DIR=root,
                      CMAKE_CURRENT_LIST_DIR=root, CMAKE_BINARY_DIR=str(self.build),
                      PROJECT_BINARY_DIR=str(self.build), CMAKE_CURRENT_BINARY_DIR=str(self.build),
                      CMAKE_DL_LIBS="dl" if self.system == "linux" else "",
                      WIN32="1" if self.system == "windows" else "")
        self.run_file(self.root / "CMakeLists.txt", scope)
        return self

    def named(self, item):
        """The project's targets a link item names (None for a name that is no target of ours);
        of a generator expression, each word."""
        return [self.target(word) for word in (re.split(r"[$<>:,;]+", item) if "$<" in item else [item])]

    def linked(self, target):
        """Each item a target links, for itself or for its users, with each target it names."""
        for item in dict.fromkeys(target.links + target.usage_links):
            for dependency in self.named(item):
                yield item, dependency

    def include_folders(self, target):
        """The include folders a target compiles with, in the compiler's order."""
        folders, seen, queue = list(target.own_includes), {target.name}, collections.deque()
        queue.extend(t for item in target.links for t in self.named(item) if t)
        while queue:
            dependency = queue.popleft()
            if dependency.name in seen:
                continue
            seen.add(dependency.name)
            folders += dependency.usage_includes
            queue.extend(t for item in dependency.usage_links for t in self.named(item) if t)
        return folders


# ---- The check.

def header_groups(name):
    """The groups a system header belongs to: "standard", a key of GROUPS, or none."""
    lowered = name.lower()
    if lowered in STANDARD:
        return {"standard"}
    first, base = lowered.split("/")[0], lowered.rsplit("/", 1)[-1]
    found = set()
    for group, kind in GROUPS.items():
        if (
            (lowered in kind.get("names", ()) and "/" not in lowered)
            or ("/" in lowered and first in kind.get("folders", ()))
            or ("prefix" in kind and base.startswith(kind["prefix"]) and "/" not in lowered)
            or ("pattern" in kind and kind["pattern"].fullmatch(lowered))
        ):
            found.add(group)
    return found


def part_of(relative, table):
    """The entry of table for the longest leading part of a path relative to src."""
    parts = relative.parts
    for length in range(len(parts), 0, -1):
        key = "/".join(parts[:length])
        if key in table:
            return table[key]
    return None


def layer(relative):
    return relative.parts[0] if len(relative.parts) > 1 else None


def folder_system(relative):
    """The system whose folder a file is in: "windows", "linux" (posix/), or None."""
    if relative.parts[0] == "win32" or "win32" in relative.parts[1:-1]:
        return "windows"
    if "posix" in relative.parts[1:-1]:
        return "linux"
    return None


def include_lines(text):
    """The (line number, rest of line) of each include directive, read as the preprocessor reads
    it: continued lines joined, comments and raw string literals gone."""
    lines, starts, joined, continued = [], [], "", False
    for number, line in enumerate(text.split("\n"), 1):
        line = line.removesuffix("\r")
        if not continued:
            starts.append(number)
        continued = line.endswith("\\")
        joined += line[:-1] if continued else line
        if not continued:
            lines.append(joined)
            joined = ""
    if continued:
        lines.append(joined)
    text, out, i = "\n".join(lines), [], 0
    n = len(text)
    raw = re.compile(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(')
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(" " + "\n" * text.count("\n", i, end))
            i = end
        elif (m := raw.match(text, i)) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + m.group(1) + '"', m.end())
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'" and not (c == "'" and i and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] not in (c, "\n"):
                j += 2 if text[j] == "\\" else 1
            out.append(text[i : j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    for index, line in enumerate("".join(out).split("\n")):
        m = INCLUDE.match(line)
        if m:
            yield starts[index], m.group(1).strip()


class Checker:
    def __init__(self, root):
        self.root = pathlib.Path(root).resolve()
        self.src = self.root / "src"
        self.faults = set()
        self.readers = {system: CMakeReader(self.root, system).read() for system in SYSTEMS}
        self.generated = {p: made for reader in self.readers.values() for p, made in reader.generated.items()}
        self.files = sorted(p for p in self.src.rglob("*") if p.is_file()
                            and p.name != "CMakeLists.txt" and p.suffix != ".cmake")
        self.by_lower = {}
        for path in self.files:
            self.by_lower.setdefault(str(path).lower(), path)
        self.text = {}

    def fault(self, relative, number, name, message):
        self.faults.add(f"{relative}:{number}: {name}: {message}")

    def locate(self, candidate, system):
        """The file at a path: in the tree (its letter case aside), or one the build writes."""
        candidate = pathlib.Path(os.path.normpath(candidate))
        if candidate in self.readers[system].generated:
            return candidate
        if candidate.is_file():
            return candidate
        return self.by_lower.get(str(candidate).lower())

    def resolve(self, path, name, quoted, folders, system):
        """The file an include names, beside the including file (when quoted), then in the
        folders in order; None for one the tree has not."""
        name = name.replace("\\", "/")
        if os.path.isabs(name):
            return None
        if quoted:
            found = self.locate(path.parent / name, system)
            if found:
                return found
        for folder in folders:
            found = self.locate(folder / name, system)
            if found:
                return found
        return None

    def where(self, path):
        """A path relative to src, and for a file the build writes, that of the folder writing it."""
        if path in self.generated:
            path = self.generated[path][0] / path.name
        return path.relative_to(self.src) if path.is_relative_to(self.src) else None

    def contexts(self):
        """(system, include folders) of every file the targets compile, and of every file those
        include in turn, as the compiler meets them; then for each file no target reaches, those
        of its folder's targets."""
        found = collections.defaultdict(set)
        queue = collections.deque()
        for system, reader in self.readers.items():
            for target in reader.targets.values():
                folders = tuple(reader.include_folders(target))
                for source in target.sources:
                    queue.append((source, (system, folders)))
        by_folder = collections.defaultdict(set)
        for source, context in list(queue):
            by_folder[source.parent].add(context)
        while queue:
            path, context = queue.popleft()
            if context in found[path] or self.where(path) is None:
                continue
            found[path].add(context)
            system, folders = context
            for _, line in self.includes(path):
                m = NAMED.match(line)
                if m:
                    target = self.resolve(path, m.group(1) or m.group(2), bool(m.group(2)), folders, system)
                    if target:
                        queue.append((target, context))
        for path in self.files:
            if not found[path]:
                parent = path.parent
                while parent != self.src and not by_folder[parent]:
                    parent = parent.parent
                found[path] = by_folder[parent] or {(s, ()) for s in SYSTEMS}
        return found

    def includes(self, path):
        if path not in self.text:
            text = self.generated[path][1] if path in self.generated else path.read_text(errors="replace")
            self.text[path] = list(include_lines(text or ""))
        return self.text[path]

    def check_include(self, path, number, line, context):
        relative = self.where(path)
        m = NAMED.match(line)
        if not m:
            self.fault(relative, number, line, "an include this check cannot read (write <name> or \"name\")")
            return
        name = m.group(1) or m.group(2)
        for fault in self.include_faults(path, relative, name, bool(m.group(2)), context):
            self.fault(relative, number, name, fault)

    def include_faults(self, path, relative, name, quoted, context):
        """What is wrong with one include of a file, compiled for a system with include folders."""
        system, folders = context
        own = layer(relative)
        # Qt's moc output of this very file, which the build writes (AUTOMOC): it includes only
        # what the file does.
        if quoted and own == "qt" and name == path.stem + ".moc":
            return
        mine = folder_system(relative) or (None if own in SHARED else self.systems.get(path))
        target = self.resolve(path, name, quoted, folders, system)
        if target is None:
            groups = header_groups(name) if not os.path.isabs(name) else set()
            if not groups:
                yield "found neither in the tree nor among the system headers"
            allowed = part_of(relative, HEADERS) or {"standard"}
            for group in groups:
                group_system = GROUPS.get(group, {}).get("system")
                if group not in allowed:
                    yield f"a {group} header, which {own or 'the entry'} may not use"
                elif group_system and mine != group_system:
                    yield f"a {group} header in code of {mine or 'both systems'}"
            return
        where = self.where(target)
        if where is None:
            yield f"outside src ({target})"
        elif target in self.generated and self.generated[target][1] is None:
            yield "written by a build command, which this check cannot read"
        else:
            allowed = ENTRIES.get(relative.as_posix(), ({own} | BELOW.get(own, set())) if own else set())
            theirs = folder_system(where) or (None if layer(where) in SHARED else self.systems.get(target))
            if layer(where) not in allowed and own not in LIBRARIES.get(where.as_posix(), set()):
                yield f"{own or 'the entry'} may not include {layer(where) or where}"
            elif own in INTERFACES_ONLY and layer(where) == "platform" and len(where.parts) > 2:
                yield f"{own} sees only the platform's interfaces, not {where}"
            elif theirs and mine != theirs:
                yield f"code of {mine or 'both systems'} includes {theirs} code ({where})"

    def check_targets(self):
        for system, reader in self.readers.items():
            for folder, what in reader.forced:
                self.faults.add(f"{folder.relative_to(self.root)}: {what}: an include the build forces")
            for target in reader.targets.values():
                here = target.folder
                where = f"{here.relative_to(self.root)}: {target.name}"
                if target.name not in LINKS:
                    if here.is_relative_to(self.src):
                        self.faults.add(f"{where}: a target the layer table lacks")
                    continue
                for source in target.sources + target.unreadable:
                    ours = source in reader.generated or source in target.sources and (
                        source.is_relative_to(self.src) and source.is_relative_to(here)
                    )
                    if not ours:
                        self.faults.add(f"{where} compiles {source}, which is not of its folder in src")
                table = LINKS[target.name]
                allowed = table.get("", set()) | table.get(system, set())
                for item, dependency in reader.linked(target):
                    name = dependency.name if dependency else item
                    if not any(fnmatch.fnmatchcase(name, pattern) for pattern in allowed):
                        self.faults.add(f"{where} links {name} ({system}), which its layer may not")

    def check(self):
        contexts = self.contexts()
        # The system a file is compiled for, where it is compiled for one only.
        self.systems = {path: next(iter({s for s, _ in found}))
                        for path, found in contexts.items() if len({s for s, _ in found}) == 1}
        for path in sorted(p for p, found in contexts.items() if found):
            for number, line in self.includes(path):
                for context in sorted(contexts[path]):
                    self.check_include(path, number, line, context)
        self.check_targets()
        return sorted(self.faults)


def main(root):
    faults = Checker(root).check()
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent))
