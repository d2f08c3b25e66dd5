"""Reads the controls of a running application from the accessibility bus, for a test that drives
it like a user: where to click, what a text field or a list shows, and what an error box says.

usage: a11y_drive.py APP point NAME [ENTRY]   screen position of a control's centre, or of an entry
       a11y_drive.py APP text NAME            the text of a text field
       a11y_drive.py APP entries NAME         a list's entries, one a line
       a11y_drive.py APP selected NAME        a list's selected entry (nothing when none)
       a11y_drive.py APP alert                caption and text of the open alert (nothing when none)

Each waits a few seconds for the application and the control to appear."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

WAIT_SECONDS = 10


def descendants(node):
    """The node and everything below it, depth first."""
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from descendants(child)


def find(node, test):
    return next((n for n in descendants(node) if test(n)), None)


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name and app.get_child_count() > 0:
            return app
    return None


def control(app, name):
    return find(app, lambda n: n.get_name() == name and n.get_role_name() != "list item")


def entries(list_node):
    children = (list_node.get_child_at_index(i) for i in range(list_node.get_child_count()))
    return [c for c in children if c is not None and c.get_role_name() == "list item"]


def centre(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    return box.x + box.width // 2, box.y + box.height // 2, box


def point(app, name, entry=None):
    node = control(app, name)
    if node is None:
        return None
    x, y, box = centre(node)
    if entry is None:
        return f"{x} {y}" if box.width > 0 else None
    for item in entries(node):
        if item.get_name() == entry:
            ex, ey, _ = centre(item)
            # An entry scrolled out of sight cannot be clicked.
            inside = box.x <= ex < box.x + box.width and box.y <= ey < box.y + box.height
            return f"{ex} {ey}" if inside else None
    return None


def text(app, name):
    node = control(app, name)
    if node is None:
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def list_entries(app, name):
    node = control(app, name)
    return None if node is None else "\n".join(e.get_name() for e in entries(node))


def selected(app, name):
    node = control(app, name)
    if node is None:
        return None
    chosen = (e for e in entries(node) if e.get_state_set().contains(Atspi.StateType.SELECTED))
    return "\n".join(e.get_name() for e in chosen)


def alert(app):
    node = find(app, lambda n: n.get_role_name() == "alert")
    if node is None:
        return ""
    labels = [n.get_name() for n in descendants(node) if n.get_role_name() == "label"]
    return f"{node.get_name()}\t{' '.join(labels)}"


QUERIES = {
    "point": point,
    "text": text,
    "entries": list_entries,
    "selected": selected,
    "alert": alert,
}


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in QUERIES:
        print(__doc__, file=sys.stderr)
        return 2
    name, query, args = sys.argv[1], QUERIES[sys.argv[2]], sys.argv[3:]
    deadline = time.time() + WAIT_SECONDS
    while True:
        try:
            app = application(name)
            result = query(app, *args) if app is not None else None
        except GLib.Error:
            result = None  # a node went away while it was read: read again
        if result is not None:
            print(result)
            return 0
        if time.time() > deadline:
            print(f"{sys.argv[2]} {' '.join(args)}: not found in {name}", file=sys.stderr)
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
