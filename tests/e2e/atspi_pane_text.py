"""Prints, as JSON, what a screen reader reads of the multi-line text
controls (the result pane) that one process shows through the accessibility
bus (AT-SPI): [{"name", "role", "read_only", "count", "text", "lines",
"caret"}], where text is the whole text read at once and lines the text read
line by line from the start (each with its line break).

Usage: atspi_pane_text.py PID   (with the display's session bus in the environment)

Like atspi_texts.py, it needs Debian's Python with the AT-SPI bindings.
"""

import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Qt's bridge answers the older by-boundary calls, not GetStringAtOffset.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def multi_line_texts(accessible, found, depth=0):
    if depth > 30:
        return
    try:
        states = accessible.get_state_set()
        if "Text" in accessible.get_interfaces() and states.contains(Atspi.StateType.MULTI_LINE):
            found.append(accessible)
        for i in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(i)
            if child is not None:
                multi_line_texts(child, found, depth + 1)
    except gi.repository.GLib.Error:
        pass  # a part of the tree that went away while being read


def read(accessible):
    count = accessible.get_character_count()
    lines = []
    offset = 0
    while offset < count and len(lines) < 1000:
        # By line starts: the piece runs from a line's start to the next's.
        piece = accessible.get_text_at_offset(offset, Atspi.TextBoundaryType.LINE_START)
        if piece.end_offset <= offset:
            break
        lines.append(piece.content)
        offset = piece.end_offset
    return {"name": accessible.get_name(), "role": accessible.get_role_name(),
            "read_only": accessible.get_state_set().contains(Atspi.StateType.READ_ONLY),
            "count": count, "text": accessible.get_text(0, -1), "lines": lines,
            "caret": accessible.get_caret_offset()}


def program_texts(pid):
    """The multi-line text objects of the program with process id pid."""
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
            multi_line_texts(app, found)
        except gi.repository.GLib.Error:
            continue
    return found


def main():
    found = program_texts(int(sys.argv[1]))
    json.dump([read(a) for a in found], sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
