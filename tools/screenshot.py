"""Takes the README's picture of the main window (see tools/screenshot).

Usage: screenshot.py PROGRAM OUTPUT.png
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


def main():
    program_file, output = sys.argv[1], sys.argv[2]
    tmp = tempfile.mkdtemp(prefix="kvirlon-shot-")
    try:
        demo = os.path.join(tmp, "demo")
        os.makedirs(demo)
        for name, data in (("old.txt", OLD), ("new.txt", NEW)):
            with open(os.path.join(demo, name), "wb") as f:
                f.write(data)
        with kd.Display() as display:
            program = kd.Program(display, program_file, os.path.join(tmp, "app"))
            try:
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
                os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
                display.save_png(window, os.path.abspath(output))
                display.close_request(window)
                program.wait_exit()
            finally:
                program.kill()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"wrote {output}")


if __name__ == "__main__":
    main()
