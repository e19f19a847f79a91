"""Prints, as JSON, every accessible object of one process's windows as a
screen reader sees them: [{"role", "name", "description", "text", "value",
"showing", "states", "parent"}], in tree order; "text" is the whole text of
objects with a text interface, else null; "value" the current value of
objects with a value interface, else null; "showing" tells whether the object is on screen;
"states" are the object's state names ("editable", "focusable", ...);
"parent" is the index in the list of the object's parent, null for a window.

Usage: atspi_controls.py PID   (with the display's session bus in the environment)

It needs Debian's Python with the AT-SPI bindings (python3-gi,
gir1.2-atspi-2.0), so the driver runs it with /usr/bin/python3.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_texts import process_windows  # noqa: E402


def whole_text(accessible):
    if accessible.get_text_iface() is None:
        return None
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def value(accessible):
    if accessible.get_value_iface() is None:
        return None
    return Atspi.Value.get_current_value(accessible)


def walk(accessible, found, parent=None, depth=0):
    if depth > 30:
        return
    try:
        text = whole_text(accessible)
        states = accessible.get_state_set()
        found.append({"role": accessible.get_role_name(), "name": accessible.get_name(),
                      "description": accessible.get_description(), "text": text,
                      "value": value(accessible),
                      "showing": states.contains(Atspi.StateType.SHOWING),
                      "states": sorted(Atspi.StateType(s).value_nick
                                       for s in states.get_states()),
                      "parent": parent})
        index = len(found) - 1
        for i in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(i)
            if child is not None:
                walk(child, found, index, depth + 1)
    except gi.repository.GLib.Error:
        pass  # a part of the tree that went away while being read


def main():
    found = []
    for window in process_windows(int(sys.argv[1])):
        walk(window, found)
    json.dump(found, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
