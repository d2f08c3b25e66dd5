"""Reads a running application from the accessibility bus, for a test that drives it like a
user: where to click, what a text field or a list shows, what an error box says, and the whole
tree of its controls. Lists are also read one entry at a time, through their table, so that a
list of many thousand entries answers as quickly as a short one.

usage: a11y.py APP point NAME [ENTRY]   screen position of a control's centre, or of an entry
       a11y.py APP text NAME            the text of a text field
       a11y.py APP selection NAME       the selected part of a text field's text
       a11y.py APP entries NAME         a list's entries, one a line
       a11y.py APP selected NAME        a list's selected entry (nothing when none)
       a11y.py APP count NAME           the number of a list's entries
       a11y.py APP entry NAME INDEX     a list's entry at INDEX (negative: from the end)
       a11y.py APP row NAME             index and text of a list's selected entry, a tab between
                                        them (nothing when none)
       a11y.py APP point-row NAME INDEX screen position of the entry at INDEX, when in sight
       a11y.py APP top NAME             the index of a list's first entry in sight
       a11y.py APP point-alert          screen position of the open alert's text
       a11y.py APP focused              the name of the control that has the focus
       a11y.py APP alert                caption and text of the open alert (nothing when none)
       a11y.py APP tree                 every node, one a line: depth, role ("push-button"),
                                        name and (for text fields) the text, tab-separated

Each waits up to half a minute for the application and the control to appear. Positions are on
the screen; with A11Y_COORDS=window in the environment, in the window's client area (on Wayland,
where a client knows no place of its windows on the screen)."""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

WAIT_SECONDS = 30
COORDS = (
    Atspi.CoordType.WINDOW
    if os.environ.get("A11Y_COORDS") == "window"
    else Atspi.CoordType.SCREEN
)


def descendants(node):
    """The node and everything below it, depth first."""
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from descendants(child)


def role(node):
    """The node's role as the accessibility bus's enumeration names it ("list-item"), which
    changes less from one version of AT-SPI to the next than the readable names it gives."""
    return node.get_role().value_nick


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
    return find(app, lambda n: n.get_name() == name and role(n) != "list-item")


def entries(list_node):
    children = (list_node.get_child_at_index(i) for i in range(list_node.get_child_count()))
    return [c for c in children if c is not None and role(c) == "list-item"]


def centre(node):
    box = node.get_extents(COORDS)
    return box.x + box.width // 2, box.y + box.height // 2, box


def in_sight(item, box):
    """Where to click an entry of a list whose extents are box; None when it is scrolled out of
    sight, where it cannot be clicked."""
    x, y, _ = centre(item)
    inside = box.x <= x < box.x + box.width and box.y <= y < box.y + box.height
    return f"{x} {y}" if inside else None


def point(app, name, entry=None):
    node = control(app, name)
    if node is None:
        return None
    x, y, box = centre(node)
    if entry is None:
        return f"{x} {y}" if box.width > 0 else None
    for item in entries(node):
        if item.get_name() == entry:
            return in_sight(item, box)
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
    node = find(app, lambda n: role(n) == "alert")
    if node is None:
        return ""
    labels = [n.get_name() for n in descendants(node) if role(n) == "label"]
    return f"{node.get_name()}\t{' '.join(labels)}"


def selection(app, name):
    node = control(app, name)
    if node is None:
        return None
    if Atspi.Text.get_n_selections(node) == 0:
        return ""
    part = Atspi.Text.get_selection(node, 0)
    return Atspi.Text.get_text(node, part.start_offset, part.end_offset)


def cell(app, name, index):
    """A list's entry at a position, through the list's table: no walk over all entries."""
    node = control(app, name)
    if node is None:
        return None, None
    rows = Atspi.Table.get_n_rows(node)
    index = int(index)
    if index < 0:
        index += rows
    if not 0 <= index < rows:
        return node, None
    return node, Atspi.Table.get_accessible_at(node, index, 0)


def count(app, name):
    node = control(app, name)
    return None if node is None else str(Atspi.Table.get_n_rows(node))


def entry(app, name, index):
    _, item = cell(app, name, index)
    return None if item is None else item.get_name()


def row(app, name):
    node = control(app, name)
    if node is None:
        return None
    chosen = Atspi.Table.get_selected_rows(node)
    if not chosen:
        return ""
    return f"{chosen[0]}\t{Atspi.Table.get_accessible_at(node, chosen[0], 0).get_name()}"


def point_row(app, name, index):
    node, item = cell(app, name, index)
    if item is None:
        return None
    return in_sight(item, centre(node)[2])


def top(app, name):
    """The index of the first entry of a list that is in sight."""
    node = control(app, name)
    if node is None:
        return None
    box = centre(node)[2]
    for index, item in enumerate(entries(node)):
        if in_sight(item, box) is not None:
            return str(index)
    return None


def point_alert(app):
    node = find(app, lambda n: role(n) == "alert")
    if node is None:
        return None
    label = find(node, lambda n: role(n) == "label" and n.get_name())
    x, y, _ = centre(label if label is not None else node)
    return f"{x} {y}"


def focused(app):
    node = find(
        app,
        lambda n: role(n) != "list-item"
        and n.get_state_set().contains(Atspi.StateType.FOCUSED),
    )
    return None if node is None else node.get_name()


def tree(app):
    lines = []

    def walk(node, depth):
        kind = role(node)
        shown = ""
        if kind == "text":
            shown = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
        lines.append(f"{depth}\t{kind}\t{node.get_name()}\t{shown}")
        for i in range(node.get_child_count()):
            walk(node.get_child_at_index(i), depth + 1)

    walk(app, 0)
    return "\n".join(lines)


QUERIES = {
    "point": point,
    "text": text,
    "selection": selection,
    "entries": list_entries,
    "selected": selected,
    "count": count,
    "entry": entry,
    "row": row,
    "point-row": point_row,
    "top": top,
    "point-alert": point_alert,
    "focused": focused,
    "alert": alert,
    "tree": tree,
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
