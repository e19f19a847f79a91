"""Prints, as JSON, what a screen reader gets from the first multi-line text
(the result pane) of one process when it moves the caret to the start of
the text it is shown: {"count", "text", "extents", "events", "after"}, where
count and text are the text before the move, extents the [x, y, width,
height] of all of it (GetRangeExtents(0, -1), on screen), events the
[type, detail1, detail2] of the text-changed and caret-moved events that
came within two seconds of the move, and after {"count", "text", "caret"}
the text and caret once the events came.

Usage: atspi_pane_window.py PID   (with the display's session bus in the environment)

Like atspi_texts.py, it needs Debian's Python with the AT-SPI bindings.
"""

import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from atspi_pane_text import program_texts  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)


def main():
    pid = int(sys.argv[1])
    pane = program_texts(pid)[0]
    count = pane.get_character_count()
    text = pane.get_text(0, -1)
    r = pane.get_range_extents(0, -1, Atspi.CoordType.SCREEN)

    events = []

    def heard(event):
        if event.source is not None and event.source.get_process_id() == pid:
            events.append([event.type, event.detail1, event.detail2])

    listener = Atspi.EventListener.new(heard)
    listener.register("object:text-changed")
    listener.register("object:text-caret-moved")
    pane.set_caret_offset(0)
    GLib.timeout_add(2000, Atspi.event_quit)
    Atspi.event_main()
    json.dump({"count": count, "text": text, "extents": [r.x, r.y, r.width, r.height],
               "events": events,
               "after": {"count": pane.get_character_count(), "text": pane.get_text(0, -1),
                         "caret": pane.get_caret_offset()}},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
