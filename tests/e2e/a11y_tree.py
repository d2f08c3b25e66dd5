"""Prints the accessible tree of the application named on the command line, one node a line:
depth, role, name and (for text fields) the text, tab-separated."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, depth):
    role = node.get_role_name()
    text = ""
    if role == "text":
        text = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    print(f"{depth}\t{role}\t{node.get_name()}\t{text}")
    for i in range(node.get_child_count()):
        walk(node.get_child_at_index(i), depth + 1)


def main():
    wanted = sys.argv[1]
    deadline = time.time() + 20
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == wanted and app.get_child_count() > 0:
                walk(app, 0)
                return 0
        time.sleep(0.2)
    print(f"no application {wanted} on the accessibility bus", file=sys.stderr)
    return 1


sys.exit(main())
