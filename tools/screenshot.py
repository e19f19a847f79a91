"""Takes the README's pictures (see tools/screenshot): the main window after
a comparison of two short texts, the difference viewer over two versions
of a small record file, and the viewer's rows aligned across shifts (F7)
over a version with an inserted line.

Usage: screenshot.py PROGRAM MAIN.png VIEWER.png SHIFTS.png
"""

import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import kvirlon_driver as kd  # noqa: E402

# Two versions of a short text: a changed word, a Cyrillic letter, a line end.
OLD = "Kvirlon 1.02: сравнение!\r\n".encode("cp1251")
NEW = "Kvirlon 1.03: сравнениЕ?\n\n".encode("cp1251")

VIEWER_TITLE = "Просмотр различий"


def record_files():
    """Two versions of a record file: a header, a Russian text line and a
    table of numbers; the newer one has a new version byte, a changed word,
    a few changed table bytes and a longer tail."""
    text = "Отчёт за март 2026: итого 1024 записи, сверено.\r\n"
    old = b"KVRL\x01\x00\x02\x00" + text.encode("cp1251") + bytes(range(256)) + b"\x00" * 40
    new = bytearray(old)
    new[4] = 0x02
    changed = text.replace("март", "май ").replace("1024", "1031")
    new[8:8 + len(changed)] = changed.encode("cp1251")
    for offset in (0xA0, 0xA1, 0xF7, 0x130):
        new[offset] ^= 0x21
    return old, bytes(new) + b"END-OF-DATA"


def shifted_file():
    """The older record file with a line inserted after its text line."""
    old, _ = record_files()
    line = "Добавлено: 7 записей, из них 2 новых.\r\n".encode("cp1251")
    at = 8 + len("Отчёт за март 2026: итого 1024 записи, сверено.\r\n")
    return old[:at] + line + old[at:]


def main_window(display, program, demo):
    """Compares the two texts in the main window; gives the window to take."""
    window = program.main_window()
    program.fill("ComboBox1", os.path.join(demo, "old.txt"))
    program.fill("ComboBox2", os.path.join(demo, "new.txt"))
    program.fill("Edit1", os.path.join(demo, "report.txt"))
    program.click("BitBtn4")
    box, _ = program.wait_box("Kvirlon")
    program.dismiss(box)
    # Let the greeting ticker put its text in the status line.
    status = (2, 448 + 2, 652, 17)
    kd.wait_for(lambda: len(program.picture().colours(status)) > 1, 30,
                "the greeting in the status line", poll=0.25)
    return window


def viewer(display, program, demo):
    """Waits for the viewer (started with --view) to be drawn and hold still."""
    window, _ = program.wait_box(VIEWER_TITLE)
    previous = [None]

    def still():
        picture = display.capture(window)
        rows = picture.rows(0, picture.height)
        same = rows == previous[0]
        previous[0] = rows
        return same and len(picture.colours((0, 0, picture.width, picture.height))) > 8
    kd.wait_for(still, 60, "the viewer to be drawn", poll=0.3)
    return window


def viewer_shifts(display, program, demo):
    """The viewer drawn, then F7 for rows aligned across shifts."""
    window = viewer(display, program, demo)
    display.focus(window)
    display.key("F7")
    return viewer(display, program, demo)


def take(program_file, output, arrange, args=(), screen=(1024, 768)):
    """Starts the program with `args` on a fresh display, the demo files in
    $TMPDIR/kvirlon-demo, lets `arrange` bring the window to show, saves its
    picture as output and closes it."""
    tmp = tempfile.mkdtemp(prefix="kvirlon-shot-")
    # The demo files' folder has a fixed name: the viewer shows their paths.
    demo = os.path.join(tempfile.gettempdir(), "kvirlon-demo")
    shutil.rmtree(demo, ignore_errors=True)
    try:
        os.makedirs(demo)
        files = {"old.txt": OLD, "new.txt": NEW}
        files.update(zip(("report-old.dat", "report-new.dat"), record_files()))
        files["report-added.dat"] = shifted_file()
        for name, data in files.items():
            with open(os.path.join(demo, name), "wb") as f:
                f.write(data)
        with kd.Display(*screen) as display:
            program = kd.Program(display, program_file, os.path.join(tmp, "app"),
                                 [a.format(demo=demo) for a in args])
            try:
                window = arrange(display, program, demo)
                os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
                display.save_png(window, os.path.abspath(output))
                display.close_request(window)
                program.wait_exit()
            finally:
                program.kill()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
        shutil.rmtree(demo, ignore_errors=True)
    print(f"wrote {output}")


def main():
    program_file, main_output, viewer_output, shifts_output = sys.argv[1:5]
    take(program_file, main_output, main_window)
    # The viewer alone, with the cursor on the first difference.
    take(program_file, viewer_output, viewer,
         ["--view", "{demo}/report-old.dat", "{demo}/report-new.dat", "4"], (1280, 800))
    # Rows aligned across the inserted line, the cursor on the byte after it.
    take(program_file, shifts_output, viewer_shifts,
         ["--view", "{demo}/report-old.dat", "{demo}/report-added.dat", "57"], (1280, 800))


if __name__ == "__main__":
    main()
