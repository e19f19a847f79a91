"""Prints, as JSON, the windows that one process shows through the
accessibility bus (AT-SPI): [{"role", "title", "texts"}], where texts are the
names of the labels in the window, in tree order.

Usage: atspi_texts.py PID   (with the display's session bus in the environment)

It needs Debian's Python with the AT-SPI bindings (python3-gi,
gir1.2-atspi-2.0), so the driver runs it with /usr/bin/python3.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def labels(accessible, found, depth=0):
    if depth > 30:
        return
    try:
        if accessible.get_role_name() == "label":
            found.append(accessible.get_name())
        for i in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(i)
            if child is not None:
                labels(child, found, depth + 1)
    except gi.repository.GLib.Error:
        pass  # a part of the tree that went away while being read


def process_windows(pid):
    """The top-level accessible windows of process pid, as they are read."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
            windows = [app.get_child_at_index(j) for j in range(app.get_child_count())]
        except gi.repository.GLib.Error:
            continue
        yield from windows


def main():
    windows = []
    for window in process_windows(int(sys.argv[1])):
        try:
            texts = []
            labels(window, texts)
            windows.append({"role": window.get_role_name(), "title": window.get_name(),
                            "texts": texts})
        except gi.repository.GLib.Error:
            continue
    json.dump(windows, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
