#!/usr/bin/env python3
"""The layering check against a violation of each kind, each made in a copy of the tree's sources
and CMake files, and against the clean copy.

usage: layering_test.py [ROOT]"""
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2]).resolve()
sys.path.insert(0, str(ROOT / "tools"))
import layering  # noqa: E402

MADE = "${CMAKE_CURRENT_BINARY_DIR}"
# (what, {file under src: text appended to it, or its text when new}, the fault's start, its words)
CASES = [
    ("quoted include up a link", {"platform/win32/FileReader.cpp": '#include "PlayableImage.h"'},
     "platform/win32/FileReader.cpp", "platform may not include sound"),
    ("quoted include up to a layer not linked", {"controls/Forms.cpp": '#include "Unit1.h"'},
     "controls/Forms.cpp", "found neither in the tree"),
    ("angle include of the tree, sideways", {"qt/QtHost.cpp": "#include <LMDWave.h>"},
     "qt/QtHost.cpp", "qt may not include wave"),
    ("relative path into the drawing layer", {"controls/Forms.cpp": '#include "../qt/QtHost.h"'},
     "controls/Forms.cpp", "controls may not include qt"),
    ("relative path in another letter case", {"controls/Forms.cpp": '#include "..\\QT\\qthost.h"'},
     "controls/Forms.cpp", "controls may not include qt"),
    ("relative path out of src",
     {"../tests/support/Extra.h": "", "controls/Forms.cpp": '#include "../../tests/support/Extra.h"'},
     "controls/Forms.cpp", "outside src"),
    ("Qt's lower-case header", {"app/Unit1.cpp": "#include <qstring.h>"},
     "app/Unit1.cpp", "a qt header, which app may not use"),
    ("Qt quoted", {"wave/LMDWave.cpp": '#include "QString"'},
     "wave/LMDWave.cpp", "a qt header, which wave may not use"),
    ("Qt in the sound layer", {"sound/WaveDecoder.cpp": "#include <QtCore/QByteArray>"},
     "sound/WaveDecoder.cpp", "a qt header, which sound may not use"),
    ("unistd.h in controls", {"controls/Forms.cpp": "#include <unistd.h>"},
     "controls/Forms.cpp", "a posix header, which controls may not use"),
    ("dirent.h in app", {"app/Unit1.h": "#include <dirent.h>"},
     "app/Unit1.h", "a posix header, which app may not use"),
    ("sys/ header in wave", {"wave/MediaSession.h": "#include <sys/stat.h>"},
     "wave/MediaSession.h", "a posix header, which wave may not use"),
    ("unistd.h in the platform's interfaces", {"platform/Paths.h": "#include <unistd.h>"},
     "platform/Paths.h", "a posix header, which platform may not use"),
    ("unistd.h in the chunk walker", {"sound/WaveImage.cpp": "#include <unistd.h>"},
     "sound/WaveImage.cpp", "a posix header in code of both systems"),
    ("the file system past the waiting", {"controls/FileCtrl.cpp": "#include <filesystem>"},
     "controls/FileCtrl.cpp", "a files header, which controls may not use"),
    ("windows.h in upper case", {"controls/Forms.cpp": "#include <WINDOWS.H>"},
     "controls/Forms.cpp", "a windows header, which controls may not use"),
    ("Windows header in POSIX code", {"platform/posix/Process.cpp": "#include <windows.h>"},
     "platform/posix/Process.cpp", "a windows header, which platform may not use"),
    ("Windows header in the Linux sound service", {"sound/SdlSoundOutput.cpp": "#include <windows.h>"},
     "sound/SdlSoundOutput.cpp", "a windows header in code of linux"),
    ("SDL in controls", {"controls/Classes.cpp": "#include <SDL.h>"},
     "controls/Classes.cpp", "a sdl header, which controls may not use"),
    ("XCB in controls", {"controls/Controls.h": "#include <xcb/xcb.h>"},
     "controls/Controls.h", "a xcb header, which controls may not use"),
    ("the sound service past the platform's interfaces",
     {"sound/SdlSoundOutput.cpp": '#include "../platform/posix/Waiting.h"'},
     "sound/SdlSoundOutput.cpp", "sees only the platform's interfaces"),
    ("a .hpp file", {"controls/Extra.hpp": "#include <QWidget>"},
     "controls/Extra.hpp", "a qt header, which controls may not use"),
    ("an .inc file", {"wave/Table.inc": '#include "../qt/QtHost.h"'},
     "wave/Table.inc", "wave may not include qt"),
    ("a .c file", {"app/Extra.c": "#include <windows.h>"},
     "app/Extra.c", "a windows header, which app may not use"),
    ("an unresolvable quoted include", {"controls/Forms.h": '#include "Missing.h"'},
     "controls/Forms.h", "found neither in the tree"),
    ("an unknown system header", {"controls/Forms.h": "#include <gtk/gtk.h>"},
     "controls/Forms.h", "found neither in the tree"),
    ("an include the check cannot read", {"controls/Forms.h": "#include HEADER"},
     "controls/Forms.h", "cannot read"),
    ("posix/ code from shared code", {"controls/Forms.cpp": '#include "posix/Waiting.h"'},
     "controls/Forms.cpp", "code of both systems includes linux code"),
    ("a system's header by its bare name from shared code", {"controls/Forms.cpp": '#include "Waiting.h"'},
     "controls/Forms.cpp", "code of both systems includes windows code"),
    ("Windows code including POSIX code", {"win32/FormWindow.cpp": '#include "../platform/posix/Waiting.h"'},
     "win32/FormWindow.cpp", "code of windows includes linux code"),
    ("Qt code including Windows code", {"qt/QtHost.cpp": '#include "../platform/win32/WideText.h"'},
     "qt/QtHost.cpp", "code of linux includes windows code"),
    ("a directive spelled unusually",
     {"controls/Forms.cpp": 'auto p = "/*";\n/**/ %: include \\\n <unistd.h>'},
     "controls/Forms.cpp", "a posix header, which controls may not use"),
    ("a header CMake writes",
     {"controls/CMakeLists.txt": f"file(CONFIGURE OUTPUT {MADE}/Made.h CONTENT [[#include <unistd.h>]])\n"
                                 f"target_include_directories(p1_controls PRIVATE {MADE})",
      "controls/Forms.cpp": '#include "Made.h"'},
     "controls/Made.h:1: unistd.h", "a posix header, which controls may not use"),
    ("a header a build command writes",
     {"controls/CMakeLists.txt": f"add_custom_command(OUTPUT {MADE}/Made.h COMMAND true)\n"
                                 f"target_include_directories(p1_controls PRIVATE {MADE})",
      "controls/Forms.cpp": '#include "Made.h"'},
     "controls/Forms.cpp", "written by a build command"),
    ("an include the build forces",
     {"controls/CMakeLists.txt": "target_compile_options(p1_controls PRIVATE -include unistd.h)"},
     "src/controls: -include", "an include the build forces"),
    ("a source from another layer's folder",
     {"controls/CMakeLists.txt": "target_sources(p1_controls PRIVATE ../qt/QtHost.cpp)"},
     "src/controls: p1_controls compiles", "not of its folder"),
    ("link upward", {"controls/CMakeLists.txt": "target_link_libraries(p1_controls PUBLIC p1_app)"},
     "src/controls: p1_controls links p1_app", "its layer may not"),
    ("link sideways", {"wave/CMakeLists.txt": "target_link_libraries(p1_wave PRIVATE p1_qt)"},
     "src/wave: p1_wave links p1_qt", "its layer may not"),
    ("SDL linked by controls",
     {"controls/CMakeLists.txt": "target_link_libraries(p1_controls PRIVATE SDL2::SDL2)"},
     "src/controls: p1_controls links SDL2::SDL2", "its layer may not"),
    ("a target the table lacks, linked by its folder",
     {"app/CMakeLists.txt": "link_libraries(p1_qt)\nadd_library(p1_more STATIC Unit1.cpp)"},
     "src/app: p1_more", "a target the layer table lacks"),
    ("link through a function and a variable",
     {"controls/CMakeLists.txt": "function(use t)\n  set(l p1_wave)\n"
                                 "  target_link_libraries(${t} PUBLIC ${l})\n"
                                 "endfunction()\nuse(p1_controls)"},
     "src/controls: p1_controls links p1_wave", "its layer may not"),
    ("link from another folder",
     {"../tests/CMakeLists.txt": "target_link_libraries(p1_platform PUBLIC p1_controls)"},
     "src/platform: p1_platform links p1_controls", "its layer may not"),
    ("Windows-only link on Linux",
     {"platform/CMakeLists.txt": "target_link_libraries(p1_platform PRIVATE mpr)"},
     "src/platform: p1_platform links mpr (linux)", "its layer may not"),
]


def copy_tree(root, into):
    """src and every CMake file of root, into a folder of the same shape."""
    shutil.copytree(root / "src", into / "src")
    for folder, folders, files in os.walk(root):
        here = pathlib.Path(folder)
        folders[:] = [f for f in folders if not f.startswith(("build", ".")) and here / f != root / "src"]
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                (into / here.relative_to(root)).mkdir(parents=True, exist_ok=True)
                shutil.copy(here / name, into / here.relative_to(root) / name)


class LayeringTest(unittest.TestCase):
    def faults(self, edits):
        with tempfile.TemporaryDirectory() as temporary:
            tree = pathlib.Path(temporary)
            copy_tree(ROOT, tree)
            for name, text in edits.items():
                path = tree / "src" / name
                old = path.read_text() if path.exists() else ""
                path.write_text(old + ("\n" if old and not old.endswith("\n") else "") + text + "\n")
            return layering.Checker(tree).check()

    def test_clean_tree_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_each_violation_is_caught(self):
        for what, edits, where, words in CASES:
            with self.subTest(what):
                faults = self.faults(edits)
                self.assertTrue(any(f.startswith(where) and words in f for f in faults), faults)

    def test_directives_as_the_preprocessor_reads_them(self):
        cases = [
            ('#include "a.h"\n  #  include <b>\n', [(1, '"a.h"'), (2, "<b>")]),
            ("/* #include <no>\n */ #include <yes>\n", [(2, "<yes>")]),
            ("// #include <no>\n#include <yes> // a note\n", [(2, "<yes>")]),
            ('auto s = "/*";\n#include <yes>\n', [(2, "<yes>")]),
            ('auto s = R"x(\n#include <no>\n)x";\n#include <yes>\n', [(4, "<yes>")]),
            ("int n = 1'000;\n#include <yes>\n", [(2, "<yes>")]),
            ("#inc\\\nlude <yes>\n%:include <also>\n#include_next <next>\n",
             [(1, "<yes>"), (3, "<also>"), (4, "<next>")]),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(list(layering.include_lines(text)), expected)


if __name__ == "__main__":
    unittest.main()
