"""Reads more of a running application from the accessibility bus than a11y_drive.py does, and
answers its queries too: the selected part of a text field, and a list's entries by position,
read one at a time, so that a list of many thousand entries answers as quickly as a short one.

usage: a11y_more.py APP QUERY ARGS...         any query of a11y_drive.py, or one of these:
       a11y_more.py APP selection NAME        the selected part of a text field's text
       a11y_more.py APP count NAME            the number of a list's entries
       a11y_more.py APP entry NAME INDEX      a list's entry at INDEX (negative: from the end)
       a11y_more.py APP row NAME              index and text of a list's selected entry, a tab
                                              between them (nothing when none)
       a11y_more.py APP point-row NAME INDEX  screen position of the entry at INDEX, when in sight
       a11y_more.py APP focused               the name of the control that has the focus

Each waits a few seconds for the application and the control to appear."""
import sys

import a11y_drive as drive
from a11y_drive import Atspi


def selection(app, name):
    node = drive.control(app, name)
    if node is None:
        return None
    if Atspi.Text.get_n_selections(node) == 0:
        return ""
    part = Atspi.Text.get_selection(node, 0)
    return Atspi.Text.get_text(node, part.start_offset, part.end_offset)


def cell(app, name, index):
    """A list's entry at a position, through the list's table: no walk over all entries."""
    node = drive.control(app, name)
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
    node = drive.control(app, name)
    return None if node is None else str(Atspi.Table.get_n_rows(node))


def entry(app, name, index):
    _, item = cell(app, name, index)
    return None if item is None else item.get_name()


def row(app, name):
    node = drive.control(app, name)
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
    _, _, box = drive.centre(node)
    x, y, _ = drive.centre(item)
    inside = box.x <= x < box.x + box.width and box.y <= y < box.y + box.height
    return f"{x} {y}" if inside else None


def focused(app):
    node = drive.find(
        app,
        lambda n: n.get_role_name() != "list item"
        and n.get_state_set().contains(Atspi.StateType.FOCUSED),
    )
    return None if node is None else node.get_name()


MORE = {
    "selection": selection,
    "count": count,
    "entry": entry,
    "row": row,
    "point-row": point_row,
    "focused": focused,
}


if __name__ == "__main__":
    drive.QUERIES.update(MORE)
    if len(sys.argv) < 3 or sys.argv[2] not in drive.QUERIES:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(drive.main())
