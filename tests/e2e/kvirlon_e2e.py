"""End-to-end checks of the real Kvirlon window program, driven with xdotool
on a private Xvfb display from a fresh temporary folder holding a copy of the
program (so its settings files land there).

Usage: kvirlon_e2e.py --program PATH/kvirlon [--drag-source PATH/kvirlon-dragsource]
                      [unittest arguments, e.g. a test name]

The drag-and-drop scenarios need the drag source helper (dragsource.cpp,
built with the tests); they fail without it.

The program allows one instance per user and runtime folder; each scenario
has its own display with its own XDG_RUNTIME_DIR, so its own lock.
"""

import argparse
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kvirlon_driver as kd  # noqa: E402

PROGRAM = None  # set from the command line
DRAG_SOURCE = None  # likewise

DONE_TITLE = "Kvirlon"
ERROR_TITLE = "Error"


# ---------------------------------------------------------------------------
# The expected report, built here from the layout rules (not by the program's
# code): header line, rule line, a line per differing offset, rule line.
# ---------------------------------------------------------------------------

ALL = (True, True, True, True)  # ASCII, HEX, DEC, BIN


def header_line(rep=ALL):
    ascii_, hex_, dec, bin_ = rep
    left = "Nбайта|" + ("ASCII|" if ascii_ else "") + (" HEX |" if hex_ else "") \
        + (" DEC |" if dec else "") + ("   BIN  |" if bin_ else "")
    right = ("ASCII|" if ascii_ else "") + (" HEX |" if hex_ else "") \
        + (" DEC |" if dec else "") + ("  BIN   |" if bin_ else "")
    return (left + " : |" + right).encode("cp1251")


def byte_cells(b, rep):
    ascii_, hex_, dec, bin_ = rep
    out = b""
    if ascii_:
        out += (b"<?>" if b < 0x20 else bytes([b])).rjust(5) + b" "
    if hex_:
        out += (b"%02X" % b).rjust(5) + b" "
    if dec:
        out += (b"%3d" % b).rjust(5) + b" "
    if bin_:
        out += format(b, "08b").encode() + b" "
    return out


def diff_line(offset, b1, b2, rep=ALL):
    return str(offset).encode().rjust(6) + b"|" + byte_cells(b1, rep) + b"   |" \
        + byte_cells(b2, rep)


def to_866(line):
    """The DOS Cyrillic form of a Windows-1251 line: only the letters
    0xC0..0xFF change; every other byte stays as it is."""
    return b"".join(bytes([c]).decode("cp1251").encode("cp866") if c >= 0xC0 else bytes([c])
                    for c in line)


def report(diffs, rep=ALL, dos=True):
    """The report file's bytes for the (offset, b1, b2) differences."""
    convert = to_866 if dos and rep[0] else (lambda line: line)
    header = header_line(rep)
    rule = b"-" * len(header)
    lines = [convert(header), rule] + [convert(diff_line(*d, rep)) for d in diffs] + [rule]
    return b"".join(line + b"\r\n" for line in lines)


def read_ini(path):
    """[(section, [(key, value)])] of a settings file, in file order; every
    line must end in CR LF."""
    with open(path, "rb") as f:
        data = f.read()
    assert data.endswith(b"\r\n"), f"{path} does not end in CR LF"
    sections = []
    for line in data[:-2].split(b"\r\n"):
        assert b"\n" not in line and b"\r" not in line, f"bare line end in {path}"
        if not line.strip():
            continue
        if line.startswith(b"["):
            sections.append((line.strip()[1:-1].decode(), []))
        else:
            key, _, value = line.partition(b"=")
            sections[-1][1].append((key.strip().decode(), value.decode("cp1251")))
    return sections


# ---------------------------------------------------------------------------
# Scenarios
# ---------------------------------------------------------------------------


class Scenario(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kvirlon-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.display = kd.Display()
        self.addCleanup(self.display.close)

    def start(self, folder="app", args=(), env=None):
        """Starts the program from its copy in tmp/folder, with tmp as its
        working folder, `args` as its command line and `env` changed in its
        environment (see kd.Program); ended at cleanup."""
        program = kd.Program(self.display, PROGRAM, os.path.join(self.tmp, folder), args, env)
        self.addCleanup(program.kill)
        return program

    def path(self, name):
        return os.path.join(self.tmp, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def assert_no_box_for(self, program, seconds):
        """No message box shows during `seconds` (polled all the time)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(program.boxes(), [], "a message box showed")
            time.sleep(0.2)

    def compare(self, program, one, two):
        """Compares the files in the window into tmp/result.txt and closes the
        done box."""
        program.fill("ComboBox1", one)
        program.fill("ComboBox2", two)
        program.fill("Edit1", self.path("result.txt"))
        program.click("BitBtn4")
        box, _ = program.wait_box(DONE_TITLE)
        program.dismiss(box)

    def close_and_wait(self, program):
        program.display.close_request(program.window)
        self.assertEqual(program.wait_exit(), 0, program.log())


class FirstStartAndCompare(Scenario):
    def test_compare_three_differing_bytes_through_the_window(self):
        program = self.start()
        program.main_window()
        for name in kd.settings_files(program.folder).values():
            self.assertFalse(os.path.exists(name), f"{name} before the first close")

        picture = program.picture()
        for field in ("ComboBox1", "ComboBox2", "Edit1"):
            self.assertTrue(program.field_is_empty(field, picture), f"{field} is not empty")
        self.assertEqual(program.ticks(), [True] * 6)

        # Offsets 0, 4 and 7 differ: a control byte, a Cyrillic letter
        # (converted to code page 866 in the file) and DEL against 0xFF.
        # File N 2 is longer; its last bytes lie beyond the common length.
        one = self.write("one.bin", b"Abcd\xe9fg\x7f")
        two = self.write("two.bin", b"\x0abcd fg\xff-tail")
        result = self.path("result.txt")

        program.fill("ComboBox1", "  " + one + " ")  # the run trims the blanks
        program.fill("ComboBox2", two)
        program.fill("Edit1", result)
        program.click("BitBtn4")

        box, _ = program.wait_box(DONE_TITLE)
        # The designed line, then what was found: here the lengths differ.
        self.assertEqual(program.box_text(DONE_TITLE),
                         "Проснись! Готово ...\nДлины файлов разные: файл N 1 — 8 байт, "
                         "файл N 2 — 13 байт; сравнено только общее начало, 8 байт, и в них "
                         "различаются 3 байта.")
        program.dismiss(box)

        with open(result, "rb") as f:
            self.assertEqual(f.read(), report([(0, 0x41, 0x0A), (4, 0xE9, 0x20),
                                               (7, 0x7F, 0xFF)]))
        self.assertTrue(program.running())


class FailedCheck(Scenario):
    def test_empty_paths_show_the_error_box_and_the_window_goes_on(self):
        program = self.start()
        program.main_window()
        result = self.path("result.txt")

        # Nothing given: file N 1 is missing.
        program.click("BitBtn4")
        box, _ = program.wait_box(ERROR_TITLE)
        self.assertEqual(program.box_text(ERROR_TITLE), "Бестолочь! Файл N 1 НЕ задан !")
        program.dismiss(box)
        self.assert_no_box_for(program, 1.5)

        # The button is usable again; now file N 2 is only blanks.
        program.fill("ComboBox1", self.write("one.bin", b"abc"))
        program.fill("ComboBox2", "   ")
        program.fill("Edit1", result)
        program.click("BitBtn4")
        box, _ = program.wait_box(ERROR_TITLE)
        self.assertEqual(program.box_text(ERROR_TITLE), "Бестолочь! Файл N 2 НЕ задан !")
        program.dismiss(box)
        self.assert_no_box_for(program, 1.5)

        self.assertFalse(os.path.exists(result), "a failed check created the report")
        self.assertTrue(program.running())


def red_pixels(picture, control):
    """Pixels of the abort button's red prohibition ring (none when hidden)."""
    return picture.count(kd.RECTS[control], lambda p: p[0] > 160 and p[1] < 90 and p[2] < 90)


class BigPair:
    """A pair of 512 MiB files whose run takes long enough to be paused."""
    SIZE = 512 << 20
    BLOCK = 1 << 20
    STEP = 4096  # every STEP-th byte differs

    def make_pair(self):
        """Two files of real data (the run skips holes of sparse files in
        no time): a random block repeated, and the same with every STEP-th
        byte changed."""
        block = os.urandom(self.BLOCK)
        changed = bytearray(block)
        for i in range(self.STEP - 1, self.BLOCK, self.STEP):
            changed[i] ^= 0xA5
        one, two = self.path("big1.bin"), self.path("big2.bin")
        for name, data in ((one, block), (two, bytes(changed))):
            with open(name, "wb") as f:
                for _ in range(self.SIZE // self.BLOCK):
                    f.write(data)
        self.block = block
        return one, two


class BigRunPauseAbortResume(BigPair, Scenario):

    def test_abort_while_held_ends_the_run_on_resume_without_notice(self):
        one, two = self.make_pair()
        result = self.path("big.txt")
        program = self.start()
        window = program.main_window()
        program.fill("ComboBox1", one)
        program.fill("ComboBox2", two)
        program.fill("Edit1", result)
        program.click_check_box("CheckBox5")  # pane off
        kd.wait_for(lambda: program.ticks()[4] is False, kd.BOX_LIMIT, "CheckBox5 unticked")

        # Compare and, in the same breath, pause: the window handles the pause
        # click right after the compare click while the run goes on on its
        # own thread, long before 512 MiB are compared.
        self.display.clicks(window, [kd.centre("BitBtn4"), kd.centre("SBPauseResume")])

        kd.wait_for(lambda: os.path.exists(result), kd.BOX_LIMIT, "the report file")
        program.wait_idle()  # held: waiting for events, not comparing
        self.assertEqual(program.boxes(), [], "the run ended before the pause took effect")
        self.assertGreater(red_pixels(program.picture(), "SB_Exit"), 0,
                           "the abort button is not shown during the run")

        program.click("SB_Exit")  # abort while held: nothing happens yet
        program.wait_idle()
        self.assertEqual(program.boxes(), [])
        rule = b"-" * len(header_line())
        with open(result, "rb") as f:
            self.assertLess(f.read().count(rule + b"\r\n"), 2, "closed while held")

        program.click("SBPauseResume")  # resume: the run ends at once
        def closed():
            with open(result, "rb") as f:
                data = f.read()
            return data if data.endswith(b"\r\n" + rule + b"\r\n") else None
        data = kd.wait_for(closed, kd.BOX_LIMIT, "the closing rule line")
        self.assert_no_box_for(program, 3.0)
        kd.wait_for(lambda: red_pixels(program.picture(), "SB_Exit") == 0, kd.BOX_LIMIT,
                    "the abort button to hide after the run")

        lines = data[:-2].split(b"\r\n")
        self.assertEqual(lines[0], to_866(header_line()))
        self.assertEqual(lines[1], rule)
        self.assertEqual(lines[-1], rule)
        offsets = [int(line.split(b"|")[0]) for line in lines[2:-1]]
        for offset, line in zip(offsets, lines[2:-1]):
            self.assertEqual(offset % self.STEP, self.STEP - 1)
            b1 = self.block[offset % self.BLOCK]
            self.assertEqual(line, to_866(diff_line(offset, b1, b1 ^ 0xA5)))
        self.assertEqual(offsets, sorted(offsets))
        self.assertLess(len(offsets), self.SIZE // self.STEP, "the whole pair was compared")
        self.assertTrue(program.running())


class KeyboardOnlySession(BigPair, Scenario):
    """A whole session without the mouse: files named in their fields and
    taken through the picker's dialog, an option unticked, a run started, paused, resumed and aborted, the pane
    cleared, the About box shown and closed, and the window closed, all with
    keys (xdotool key) under a window manager, as a keyboard user has it."""

    def focused(self, program):
        """(role, name) of the control with the keyboard focus, as a screen
        reader is told."""
        def find():
            hits = [(c["role"], c["name"]) for c in
                    self.display.accessible_controls(program.pid)
                    if "focused" in c["states"] and c["showing"]]
            return hits[0] if hits else None
        return kd.wait_for(find, kd.BOX_LIMIT, "a focused control", poll=0.5)

    def pause_states(self, program):
        """The state names of the pause button, as a screen reader is told."""
        return next(c["states"] for c in self.display.accessible_controls(program.pid)
                    if c["name"] == "Пауза / продолжить")

    def tab_to(self, program, role, name, limit=20):
        """Presses Tab until the focus is on the control; fails after `limit`."""
        for _ in range(limit):
            if self.focused(program) == (role, name):
                return
            self.display.key("Tab")
        self.fail(f"Tab never reached {role} {name!r}")

    def pick(self, program, field, path):
        """The path typed into a path field, then Tab to its picker button and
        Space: the dialog opens on that path, and Enter takes it."""
        self.tab_to(program, "combo box", field)
        self.display.type_text(path)
        self.display.key("Tab")
        self.assertEqual(self.focused(program), ("push button", field))
        self.display.key("space")
        dialog, _ = program.wait_box("Открыть файл для сравнения")
        self.display.key("Return")
        kd.wait_for(lambda: all(w != dialog for w, _ in program.windows()), kd.BOX_LIMIT,
                    "the dialog to close")

    def test_pick_tick_compare_pause_resume_abort_clear_about_and_quit(self):
        one, two = self.make_pair()
        result = self.path("keys.txt")
        self.display.start_window_manager()
        program = self.start()
        program.main_window()

        self.pick(program, "Файл N 1", one)
        self.pick(program, "Файл N 2", two)
        # Tab walks on from the second picker to the options: DEC unticked.
        self.tab_to(program, "check box", "DEC")
        self.display.key("space")
        kd.wait_for(lambda: program.ticks()[2] is False, kd.BOX_LIMIT, "DEC unticked")
        self.tab_to(program, "text", "Результат")
        self.display.type_text(result)

        # The pause and abort buttons are hidden: Tab goes from the result's
        # picker straight to «Сравнить».
        self.tab_to(program, "push button", "Результат")
        self.display.key("Tab")
        self.assertEqual(self.focused(program), ("push button", "Сравнить"))
        # Enter starts the run and Pause, already waiting in the queue, holds
        # it at its first chance.
        self.display.keys_at_once("Return", "Pause")
        kd.wait_for(lambda: os.path.exists(result), kd.BOX_LIMIT, "the report file")
        program.wait_idle()
        self.assertEqual(program.boxes(), [], "the run ended before the pause took effect")
        # A button with a pressed state: Qt tells it as a check box.
        self.assertEqual(self.focused(program), ("check box", "Пауза / продолжить"))
        self.assertIn("checked", self.pause_states(program), "held: the pause button checked")
        self.assertIn("pressed", self.pause_states(program), "held: the pause button pressed")
        self.display.key("Tab")
        self.assertEqual(self.focused(program), ("push button", "Прервать процесс"))
        rule = b"-" * len(header_line((True, True, False, True)))
        with open(result, "rb") as f:
            held = f.read()
        self.assertFalse(held.endswith(b"\r\n" + rule + b"\r\n"), "closed while held")

        # Pause resumes, Escape aborts: the report closes with fewer lines
        # than the whole pair has, and no done notice comes. (Both at once: the
        # rest of the run takes less time than reading the button's states.)
        self.display.key("Pause", "Escape")
        def closed():
            with open(result, "rb") as f:
                data = f.read()
            return data if data.endswith(b"\r\n" + rule + b"\r\n") else None
        data = kd.wait_for(closed, kd.BOX_LIMIT, "the closing rule line")
        lines = data[:-2].split(b"\r\n")
        self.assertLess(len(lines) - 3, self.SIZE // self.STEP, "the whole pair was compared")
        self.assertGreater(len(lines) - 3, len(held.split(b"\r\n")) - 3, "resumed")
        self.assert_no_box_for(program, 2.0)
        self.assertEqual(self.focused(program), ("push button", "Сравнить"))
        states = self.pause_states(program)
        self.assertNotIn("pressed", states, "resumed: the pause button still pressed")
        self.assertNotIn("checked", states, "resumed: the pause button still checked")
        gauges = [c["value"] for c in self.display.accessible_controls(program.pid)
                  if c["role"] == "progress bar"]
        # An aborted run leaves the gauge where it stopped, short of 100.
        self.assertEqual(len(gauges), 1, gauges)
        self.assertLess(gauges[0], 100.0, "the gauge's value at the end of an aborted run")

        # Ctrl+L clears the pane to the header of the ticks (DEC off).
        self.display.key("ctrl+l")
        def pane_text():
            panes = self.display.accessible_pane_texts(program.pid)
            return panes[0]["text"] if panes and panes[0]["count"] < 1000 else None
        cleared = kd.wait_for(pane_text, kd.BOX_LIMIT, "the pane cleared", poll=0.5)
        header = header_line((True, True, False, True)).decode("cp1251")
        self.assertEqual(cleared, header + "\n" + "-" * len(header))

        # F1 shows the About box, its OK button focused; Enter closes it.
        self.display.key("F1")
        about, _ = program.wait_box("About")
        self.assertEqual(self.focused(program), ("push button", "OK"))
        self.display.key("Return")
        kd.wait_for(lambda: all(w != about for w, _ in program.windows()), kd.BOX_LIMIT,
                    "the About box to close")
        self.assertEqual(self.focused(program), ("push button", "Сравнить"))

        # Alt+F4 asks the window manager to close the window: the settings
        # keep what the keyboard chose.
        self.display.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0, program.log())
        sections = dict(read_ini(kd.settings_files(program.folder)["lurven.ini"]))
        self.assertEqual(dict(sections["FILES"]),
                         {"File1": one, "File2": two, "FileRes": result})
        self.assertEqual(dict(sections["ANY"])["YesDEC"], "0")


class CloseAndRestore(Scenario):
    def test_close_saves_what_is_on_screen_and_the_next_start_restores_it(self):
        one, two = self.path("first file.bin"), self.path("second.bin")
        result = "  " + self.path("report.txt")  # kept with its blanks
        program = self.start()
        program.main_window()
        program.fill("ComboBox1", one)
        program.fill("ComboBox2", two)
        program.fill("Edit1", result)
        program.click_check_box("CheckBox2")  # HEX off
        program.click_check_box("CheckBox5")  # pane off
        kd.wait_for(lambda: program.ticks() == [True, False, True, True, False, True],
                    kd.BOX_LIMIT, "HEX and the pane unticked")
        self.close_and_wait(program)

        files = kd.settings_files(program.folder)
        sections = read_ini(files["lurven.ini"])
        self.assertEqual([name for name, _ in sections], ["FILES", "ANY", "ANY1"])
        values = dict(sections[0][1])
        self.assertEqual(list(values), ["File1", "File2", "FileRes"])
        self.assertEqual(values["File1"], one)
        self.assertEqual(values["File2"], two)
        self.assertIn(result, values["FileRes"])
        self.assertEqual(sections[1][1], [("YesASCII", "1"), ("YesHEX", "0"), ("YesDEC", "1"),
                                          ("YesBIN", "1")])
        self.assertEqual(sections[2][1], [("YesDISP", "0"), ("YesWINCyr", "1")])
        for history in ("Files1.ini", "Files2.ini"):
            self.assertEqual(os.path.getsize(files[history]), 0, history)

        # Histories as a user's earlier picks left them, then a second start.
        with open(files["Files1.ini"], "wb") as f:
            f.write(b"/tmp/a.bin\r\n/tmp/b.bin\r\n")
        with open(files["Files2.ini"], "wb") as f:
            f.write(b"/tmp/c.bin\r\n\r\n/tmp/c.bin\r\n")
        saved = {}
        for name, path in files.items():
            with open(path, "rb") as f:
                saved[name] = f.read()

        again = self.start()
        again.main_window()
        picture = again.picture()
        self.assertEqual(again.ticks(), [True, False, True, True, False, True])
        self.assertFalse(again.field_is_empty("ComboBox1", picture))
        self.assertFalse(again.field_is_empty("Edit1", picture))
        white = picture.count(kd.RECTS["Memo1"], lambda p: p == (255, 255, 255))
        self.assertEqual(white, 0, "the result pane shows although its box is unticked")
        self.close_and_wait(again)

        # Loaded and saved again without a change: every byte as before.
        for name, path in files.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), saved[name], name)


class SecondStartRefused(Scenario):
    def test_second_start_shows_its_box_and_ends_with_code_0(self):
        first = self.start("first")
        first.main_window()
        # The lock lies in the display's runtime folder, out of other users' reach.
        self.assertFalse(kd.instance_lock_free(self.display.runtime_dir))

        second = self.start("second")
        box, title = second.wait_box()
        self.assertNotEqual(title, kd.MAIN_TITLE)
        self.assertEqual(len(second.windows()), 1, "the second start opened more than its box")
        self.assertEqual(second.box_text(title), "Программа уже загружена !")
        second.dismiss(box)
        self.assertEqual(second.wait_exit(), 0, second.log())
        for name in kd.settings_files(second.folder).values():
            self.assertFalse(os.path.exists(name), f"the refused start wrote {name}")

        # The first instance goes on as before and ends normally.
        self.assertTrue(first.running())
        self.assertIn(first.window, [w for w, _ in first.windows()])
        self.close_and_wait(first)
        for name in kd.settings_files(first.folder).values():
            self.assertTrue(os.path.exists(name), name)


class ScreenReader(Scenario):
    def test_the_result_pane_reads_back_the_report_lines(self):
        program = self.start()
        program.main_window()
        one = self.write("one.bin", b"Abcd\xe9fg\x7f")
        two = self.write("two.bin", b"\x0abcd fg\xff")
        self.compare(program, one, two)

        header = header_line()
        rule = b"-" * len(header)
        lines = [header, rule] + [diff_line(*d) for d in [(0, 0x41, 0x0A), (4, 0xE9, 0x20),
                                                            (7, 0x7F, 0xFF)]] + [rule]
        lines = [line.decode("cp1251") for line in lines]
        panes = program.display.accessible_pane_texts(program.pid)
        self.assertEqual(len(panes), 1, panes)
        pane = panes[0]
        self.assertTrue(pane["read_only"])
        self.assertEqual(pane["text"], "\n".join(lines))
        self.assertEqual(pane["count"], len("\n".join(lines)))
        self.assertEqual(pane["lines"], [line + "\n" for line in lines[:-1]] + lines[-1:])

    def test_a_large_result_is_read_through_a_window_that_follows_the_caret(self):
        # 10 000 differences: some 660 000 characters, over twice the window.
        program = self.start()
        program.main_window()
        one = self.write("one.bin", bytes(i % 256 for i in range(10_000)))
        two = self.write("two.bin", bytes((i + 1) % 256 for i in range(10_000)))
        self.compare(program, one, two)
        header = header_line()
        rule = b"-" * len(header)
        lines = [header, rule] + [diff_line(i, i % 256, (i + 1) % 256) for i in range(10_000)]
        # The pane shows 0x98, which has no 1251 character, as U+FFFD.
        whole = "\n".join(line.decode("cp1251", errors="replace") for line in lines + [rule])

        seen = program.display.accessible_pane_window_move(program.pid)
        # The view followed the run to the end, the caret left at the top: the
        # window is the last whole lines, at most 262 144 characters.
        window = seen["text"]
        self.assertEqual(seen["count"], len(window))
        self.assertLessEqual(len(window), 262_144)
        self.assertGreater(len(window), 262_144 - 100)
        self.assertTrue(whole.endswith("\n" + window), "not the last lines")
        x, y, width, height = seen["extents"]
        self.assertGreater(width, 0, "no extents of the window's rows on screen")
        self.assertGreater(height, 0, "no extents of the window's rows on screen")

        # The caret put at its start left the middle: the window moved around
        # the caret's line, and the reader heard the old text removed, the new
        # one inserted and the caret.
        after = seen["after"]
        moved = whole.index(after["text"])
        self.assertTrue(moved > 0 and whole[moved - 1] == "\n", "not at a line's start")
        self.assertTrue(whole[moved + after["count"]:].startswith("\n"), "not whole lines")
        self.assertEqual(after["count"], len(after["text"]))
        self.assertLessEqual(after["count"], 262_144)
        first_line = window[:window.index("\n")]
        caret = after["caret"]
        self.assertEqual(after["text"][caret:caret + len(first_line) + 1], first_line + "\n")
        self.assertGreater(caret, after["count"] // 4, "the caret is not near the middle")
        self.assertLess(caret, after["count"] * 3 // 4, "the caret is not near the middle")
        events = seen["events"]
        self.assertIn(["object:text-changed:delete", 0, len(window)], events)
        self.assertIn(["object:text-changed:insert", 0, after["count"]], events)
        self.assertIn(["object:text-caret-moved", caret, 0], events)


def field_texts(program):
    """The three path fields as a screen reader finds them: {name: text}."""
    def read():
        found = {}
        for c in program.display.accessible_controls(program.pid):
            if c["name"] in PATH_FIELDS and c["role"] == "text":
                found.setdefault(c["name"], c["text"])
        return found if len(found) == len(PATH_FIELDS) else None
    found = None

    def ready():
        nonlocal found
        found = read()
        return found is not None
    kd.wait_for(ready, kd.BOX_LIMIT, "the path fields on the accessibility bus")
    return found


PATH_FIELDS = ("Файл N 1", "Файл N 2", "Результат")


class AccessibleNames(Scenario):
    def test_controls_are_named_by_caption_label_or_hint(self):
        # The path fields hold paths, which must not become their names.
        paths = {"Файл N 1": self.write("one.bin", b"1"), "Файл N 2": self.write("two.bin", b"2")}
        program = self.start(args=list(paths.values()))
        program.main_window()
        everything = program.display.accessible_controls(program.pid)
        controls = [c for c in everything if c["showing"]]
        by_name = {}
        for c in controls:
            by_name.setdefault(c["name"], []).append(c)
        # The path fields by their pickers' captions, described by their hints.
        wanted = {
            "Файл N 1": "Этот файл будет сравниваться побайтово с файлом N 2",
            "Файл N 2": "Этот файл будет сравниваться побайтово с файлом N 1",
            "Результат": "В этот ТЕКСТОВЫЙ файл будет направлен результат сравнения",
        }
        for name, description in wanted.items():
            fields = [c for c in by_name.get(name, []) if c["role"] == "text"]
            self.assertTrue(fields, f"no text field named {name!r}: {controls}")
            self.assertIn(description, [c["description"] for c in fields], name)
        # The path combo boxes themselves by their fields, never by their
        # paths: editable, each with its path in the line edit inside.
        boxes = {c["name"]: i for i, c in enumerate(everything)
                 if c["role"] == "combo box" and c["showing"]}
        self.assertEqual(sorted(boxes), sorted(paths),
                         [c for c in everything if c["role"] == "combo box"])
        for name, path in paths.items():
            box = everything[boxes[name]]
            self.assertEqual(box["description"], wanted[name], name)
            self.assertLessEqual({"editable", "focusable", "expandable"}, set(box["states"]),
                                 name)
            edits = [(c["name"], c["text"]) for c in everything
                     if c["parent"] == boxes[name] and c["role"] == "text"]
            self.assertEqual(edits, [(name, path)], name)
        self.assertEqual([c for c in everything if c["name"] in paths.values()], [],
                         "announced by its path")
        # Buttons by their captions, icon-only buttons by their hints.
        buttons = [c["name"] for c in controls if c["role"] == "push button"]
        for name in ("Сравнить", "Файл N 1", "Файл N 2", 'Очистить "Результат"'):
            self.assertIn(name, buttons, buttons)
        self.assertNotIn("", buttons, "a push button without a name")
        # Each group is named by its own title; besides the groups only the
        # result pane is named by one (its group's): no control, shown or
        # hidden (glyph holders, animation, gauge), by the group it stands in.
        group_titles = ("Настройка :", "Результат :", "Дополнительно :")
        announced = sorted(c["name"].strip() for c in everything
                           if c["name"].strip() in group_titles)
        self.assertEqual(announced, ["Дополнительно :", "Настройка :", "Результат :",
                                     "Результат :"], "announced by a group's title")
        options = next(i for i, c in enumerate(everything) if c["name"] == "Дополнительно :")
        self.assertEqual([c["name"] for c in everything if c["parent"] == options],
                         ["ASCII", "HEX", "DEC", "BIN"])
        for name in ("Образец значка «продолжить» (не показывается)",
                     "Образец значка «пауза» (не показывается)", "Анимация поиска"):
            self.assertEqual([c["showing"] for c in everything if c["name"] == name], [False],
                             name)
        # The gauge is a progress bar with its value; the window a frame.
        gauges = [(c["name"], c["value"]) for c in everything if c["role"] == "progress bar"]
        self.assertEqual(gauges, [("Ход сравнения", 0.0)])
        windows = [w["role"] for w in program.display.accessible_windows(program.pid)
                   if w["title"] == kd.MAIN_TITLE]
        self.assertEqual(windows, ["frame"])
        self.close_and_wait(program)


class CommandLinePaths(Scenario):
    def test_files_on_the_command_line_fill_the_fields_after_the_settings(self):
        one = self.write("one.bin", b"abc")
        # Absent files are filled in all the same: the run's checks report them.
        program = self.start(args=["one.bin", "missing.bin", "report.txt"])
        program.main_window()
        self.assertEqual(field_texts(program), {
            "Файл N 1": self.path("one.bin"),
            "Файл N 2": self.path("missing.bin"),
            "Результат": self.path("report.txt"),
        })
        self.assertEqual(one, self.path("one.bin"))
        self.close_and_wait(program)
        values = dict(read_ini(kd.settings_files(program.folder)["lurven.ini"])[0][1])
        self.assertEqual(values["File2"], self.path("missing.bin"))


class SecondStartHandsFilesOver(Scenario):
    def test_a_second_start_with_files_fills_the_running_window_and_shows_no_box(self):
        first = self.start("first")
        first.main_window()
        before = field_texts(first)

        a = self.write("a.bin", b"12")
        b = self.write("b.bin", b"13")
        second = self.start("second", args=[a, b])
        self.assertEqual(second.wait_exit(), 0, second.log())
        self.assertEqual(second.windows(), [], "the second start showed a window or a box")
        for name in kd.settings_files(second.folder).values():
            self.assertFalse(os.path.exists(name), f"the second start wrote {name}")

        got = None

        def handed_over():
            nonlocal got
            got = field_texts(first)
            return got["Файл N 1"] == a and got["Файл N 2"] == b
        kd.wait_for(handed_over, kd.BOX_LIMIT, "the running window to take the files")
        self.assertEqual(got["Результат"], before["Результат"], "the report field changed")
        self.assertTrue(first.running())
        self.close_and_wait(first)


VIEWER_TITLE = "Просмотр различий"


def cmp_offsets(one, two):
    """The differing offsets, counted from 0, as GNU cmp -l lists them (it
    counts from 1; a length difference only goes to its standard error)."""
    result = subprocess.run(["cmp", "-l", one, two], capture_output=True, text=True)
    return [int(line.split()[0]) - 1 for line in result.stdout.splitlines()]


class ViewerFromThePane(Scenario):
    """Enter on a difference line of the result pane opens the viewer at
    that line's offset; its next-difference key goes where cmp -l says."""

    def viewer_offset(self, program, after=None):
        """The offset in the viewer's status line and the whole line, as a
        screen reader gets it over the accessibility bus (the label's
        description); waits until the line differs from `after`."""
        found = None

        def read():
            nonlocal found
            for c in self.display.accessible_controls(program.pid):
                text = c["description"]
                if c["name"] == "Строка состояния" and c["role"] == "label" and text:
                    match = re.match(r"Смещение: 0x([0-9A-F]+) \((\d+)\)", text)
                    if match and text != after:
                        found = (int(match.group(2)), text)
                        self.assertEqual(int(match.group(1), 16), found[0], text)
                        return True
            return False
        kd.wait_for(read, kd.BOX_LIMIT, "the viewer's status line", poll=0.5)
        return found

    def test_enter_on_a_pane_line_opens_the_viewer_there_and_f3_goes_where_cmp_says(self):
        # Differences in different rows of 16, two of them side by side, the
        # last in the final byte; the rest of the files is the same.
        base = bytes((i * 7) & 0xFF for i in range(1000))
        changed = bytearray(base)
        for offset in (5, 300, 301, 999):
            changed[offset] ^= 0x5A
        one = self.write("one.bin", base)
        two = self.write("two.bin", bytes(changed))
        listed = cmp_offsets(one, two)
        self.assertEqual(listed, [5, 300, 301, 999])

        program = self.start()
        window = program.main_window()
        self.compare(program, one, two)

        # The caret to the pane's third difference line (below the header and
        # the rule), then Enter.
        left, top, _, _ = kd.RECTS["Memo1"]
        self.display.focus(window)
        self.display.click(window, left + 20, top + 4)
        self.display.key("ctrl+Home")
        for _ in range(2 + 1):
            self.display.key("Down")
        self.display.key("Return")
        viewer, _ = program.wait_box(VIEWER_TITLE)
        offset, status = self.viewer_offset(program)
        self.assertEqual(offset, listed[1], status)
        self.assertIn("Файл N 1: 1000 байт   Файл N 2: 1000 байт", status)

        # F3 from each difference lands on the next one cmp lists, and past
        # the last one the viewer says there is none and stays.
        self.display.focus(viewer)
        for expected in listed[2:]:
            self.display.key("F3")
            offset, status = self.viewer_offset(program, after=status)
            self.assertEqual(offset, expected, status)
        self.display.key("F3")
        offset, status = self.viewer_offset(program, after=status)
        self.assertEqual(offset, listed[-1], status)
        self.assertIn("Различий больше нет", status)
        # Shift+F3 goes back to the one before.
        self.display.key("shift+F3")
        offset, status = self.viewer_offset(program, after=status)
        self.assertEqual(offset, listed[-2], status)
        self.assertTrue(program.running())


def viewer_row(offset, one, two):
    """A row of the viewer as a screen reader reads it (both files printable
    ASCII): a '*' after each byte that differs, "--" past a file's end."""
    def side(mine, other):
        cells = ""
        for i in range(16):
            here, there = mine[i:i + 1], other[i:i + 1]
            cells += ("%02X" % here[0]) if here else "--"
            cells += "*" if here != there and (here or there) else " "
        return cells + " " + mine.decode("ascii").ljust(16)
    return "%08X  %s | %s" % (offset, side(one, two), side(two, one))


class ViewerScreenReader(Scenario):
    """`kvirlon --view` read by a screen reader: the rows on screen with the
    differences marked, the caret on the cursor byte, the text following
    the keys, and every control named."""

    def viewer_text(self, program, after=None):
        """The bytes' text as the bus gives it; waits until it differs from `after`."""
        found = None

        def read():
            nonlocal found
            for pane in self.display.accessible_pane_texts(program.pid):
                if pane["name"] == "Байты файлов N 1 и N 2" and pane["text"] != after:
                    found = pane
                    return True
            return False
        kd.wait_for(read, kd.BOX_LIMIT, "the viewer's text on the accessibility bus", poll=0.5)
        return found

    def test_the_rows_on_screen_are_read_with_the_differences_marked(self):
        one = (b"ABCDEFGHIJKLMNOP" * 200)[:3000]
        two = bytearray(one[:2990])
        two[3] = ord("x")
        one_path = self.path("one.bin")
        self.write("one.bin", one)
        self.write("two.bin", bytes(two))
        program = self.start(args=["--view", one_path, self.path("two.bin"), "0"])
        viewer, _ = program.wait_box(VIEWER_TITLE)

        pane = self.viewer_text(program)
        self.assertTrue(pane["read_only"])
        lines = pane["text"].split("\n")
        self.assertEqual(lines[0], viewer_row(0, one[:16], bytes(two[:16])))
        self.assertEqual(lines[1], viewer_row(16, one[16:32], bytes(two[16:32])))
        self.assertEqual(pane["count"], len(pane["text"]))
        self.assertEqual(pane["lines"], [line + "\n" for line in lines[:-1]] + lines[-1:])
        self.assertEqual(pane["caret"], 10)  # the first byte's hex digits

        # The last screen: the tail of file 2 reads "--", marked as differing.
        self.display.focus(viewer)
        self.display.key("ctrl+End")
        pane = self.viewer_text(program, after=pane["text"])
        last = pane["text"].split("\n")[-1]
        self.assertEqual(last, viewer_row(2992, one[2992:], bytes(two[2992:])))
        self.assertIn("--*", last)
        self.assertEqual(pane["caret"], len(pane["text"]) - len(last) + 10 + 3 * 7)

        # Every control a screen reader meets in the viewer has a name.
        named = set()
        for c in self.display.accessible_controls(program.pid):
            if c["showing"] and c["role"] in ("text", "label", "scroll bar"):
                self.assertTrue(c["name"], c)
                named.add(c["name"])
        self.assertLessEqual({"Байты файлов N 1 и N 2", "Перейти к смещению", "Файлы", "Клавиши",
                              "Строка состояния", "Прокрутка строк"}, named)
        self.assertTrue(program.running())


class ViewerCountStripSearchReload(Scenario):
    """`kvirlon --view`: the count of differences beside the status line, the
    overview strip's marks and a click on one, Ctrl+F, F5 after a file got
    shorter, and Escape closing the viewer."""

    def control_text(self, program, name, pattern, after=None):
        """The description of the label `name` once it matches `pattern`
        (and differs from `after`)."""
        found = None

        def read():
            nonlocal found
            for c in self.display.accessible_controls(program.pid):
                text = c["description"]
                if c["name"] == name and text and re.search(pattern, text) and text != after:
                    found = text
                    return True
            return False
        kd.wait_for(read, kd.BOX_LIMIT, "%s matching %s" % (name, pattern), poll=0.5)
        return found

    def test_count_strip_search_reload_and_escape(self):
        one = bytearray((b"ABCDEFGHIJKLMNOP" * 200)[:3000])
        one[2500:2502] = b"MZ"
        two = bytearray(one)
        for offset in (3, 1000, 2000):
            two[offset] = ord("x")
        one_path = self.write("one.bin", bytes(one))
        two_path = self.write("two.bin", bytes(two))
        self.assertEqual(cmp_offsets(one_path, two_path), [3, 1000, 2000])
        program = self.start(args=["--view", one_path, two_path, "0"])
        viewer, _ = program.wait_box(VIEWER_TITLE)
        self.control_text(program, "Число различий", r"^Различий до курсора: 0 из 3$")
        self.display.focus(viewer)
        self.display.key("F3")
        self.control_text(program, "Число различий", r"^Различие 1 из 3$")

        # The strip at the right edge: one red mark for each difference.
        _, _, width, height = self.display.geometry(viewer)
        self.assertLessEqual(width, 1024)  # within the screen
        x = width - 10
        picture = self.display.capture(viewer)
        red = [y for y in range(height)
               if (lambda p: p[0] > 150 and p[1] < 90 and p[2] < 90)(picture.pixel(x, y))]
        marks = [y for i, y in enumerate(red) if i == 0 or red[i - 1] != y - 1]
        self.assertEqual(len(marks), 3, red)
        # A click on the last mark goes just before the difference at 2000.
        self.display.click(viewer, x, marks[2])
        status = self.control_text(program, "Строка состояния", r"^Смещение: 0x([0-9A-F]+)",
                                   after=None)
        offset = int(re.match(r"Смещение: 0x([0-9A-F]+)", status).group(1), 16)
        self.assertTrue(1900 <= offset <= 2000, status)

        # Ctrl+F, hex bytes, Enter: the match in file N 1.
        self.display.key("ctrl+f")
        self.display.type_text("4D 5A")
        self.display.key("Return")
        self.control_text(program, "Строка состояния",
                          r"Найдено в файле N 1 по смещению 0x000009C4 \(2500\)$")

        # File N 2 cut shorter: the hint, then F5 opens both again.
        os.truncate(two_path, 1500)
        self.control_text(program, "Строка состояния", r"Файл изменён на диске \(F5 — перечитать\)")
        self.display.key("F5")
        self.control_text(program, "Строка состояния", r"Файл N 2: 1500 байт")
        self.control_text(program, "Число различий", r"^Различий до курсора: 3 из 3$")

        # Escape hides the search bar, then closes the viewer.
        self.display.key("Escape")
        self.display.key("Escape")
        self.assertEqual(program.wait_exit(), 0, program.log())


class BoxesCentred(Scenario):
    """The done box, an error box and the second-start notice stand in the
    middle of the screen. The
    program places its boxes itself: without a window manager nobody else
    would, and Qt's own placement makes room for a guessed title bar and
    lands above the middle."""

    def arrange(self):
        """What the display needs before the program starts: nothing here."""

    def test_the_done_box_an_error_box_and_the_second_start_notice_stand_in_the_middle(self):
        self.arrange()
        program = self.start()
        program.main_window()

        program.click("BitBtn4")  # nothing given: the error box
        box, _ = program.wait_box(ERROR_TITLE)
        self.assertEqual(program.box_text(ERROR_TITLE), "Бестолочь! Файл N 1 НЕ задан !")
        self.assert_centred(box)
        program.dismiss(box)

        program.fill("ComboBox1", self.write("one.bin", b"ab"))
        program.fill("ComboBox2", self.write("two.bin", b"ac"))
        program.fill("Edit1", self.path("result.txt"))
        program.click("BitBtn4")
        box, _ = program.wait_box(DONE_TITLE)
        self.assertEqual(program.box_text(DONE_TITLE),
                         "Проснись! Готово ...\nРазличается 1 байт из 2.")
        self.assert_centred(box)
        program.dismiss(box)

        # The second-start notice: shown by a program that has no main
        # window, so no frame to learn from before its box is framed.
        second = self.start("second")
        box, title = second.wait_box()
        self.assertEqual(second.box_text(title), "Программа уже загружена !")
        self.assert_centred(box)
        second.dismiss(box)
        self.assertEqual(second.wait_exit(), 0, second.log())

    def assert_centred(self, box):
        """The box with its frame (none without a window manager) has its
        middle within 2 pixels of the screen's middle, once it stands
        still."""
        last = [None]

        def still():
            now = self.display.geometry(box), self.display.frame_extents(box)
            same = now == last[0]
            last[0] = now
            return same
        kd.wait_for(still, kd.BOX_LIMIT, "the box to stand still", poll=0.3)
        (left, top, width, height), (frame_left, frame_right, frame_top, frame_bottom) = last[0]
        self.check_frame(frame_top)
        left -= frame_left
        top -= frame_top
        width += frame_left + frame_right
        height += frame_top + frame_bottom
        screen_width, screen_height = self.display.size
        where = f"box and frame at {left},{top} size {width}x{height} " \
            f"on a {screen_width}x{screen_height} screen"
        # In half pixels: twice the middle's offset from the screen's middle.
        self.assertLessEqual(abs(2 * left + width - screen_width), 4, where)
        self.assertLessEqual(abs(2 * top + height - screen_height), 4, where)

    def check_frame(self, top):
        """Without a window manager nothing frames the box."""
        self.assertEqual(top, 0, "a frame without a window manager")


class BoxesCentredUnderWindowManager(BoxesCentred):
    """The same with a window manager (Openbox) that frames the boxes: the
    box and its frame, title bar included, stand in the middle together. The
    window manager keeps the box's own area where the program asks for it, so
    the program makes room for the frame, as it has learnt it from the main
    window's, or, in a program without a main window (the second start), from
    the box's own once the window manager has framed it."""

    def arrange(self):
        self.display.start_window_manager()

    def check_frame(self, top):
        self.assertGreater(top, 0, "the window manager did not frame the box")


# A bare spot of the window: in the settings group, left of «Сравнить».
BARE_SPOT = (kd.GROUP1[0] + 60, kd.GROUP1[1] + 140)


class Drops(Scenario):
    """Files dragged from another program (the drag source helper) and
    dropped on the window over X's own drag and drop protocol, as from a
    file manager."""

    def setUp(self):
        super().setUp()
        self.assertTrue(DRAG_SOURCE and os.access(DRAG_SOURCE, os.X_OK),
                        "the drag source helper is needed: --drag-source PATH")

    def drag(self, window, files, target, accept=True):
        """Drags files onto target (a control's name or a client point of
        the window) and gives how the drag ended: "copy" or "none"."""
        point = kd.centre(target) if isinstance(target, str) else target
        source = kd.DragSource(self.display, DRAG_SOURCE, files)
        try:
            return source.drag_to(window, *point, accept=accept)
        finally:
            source.close()

    def assert_fields(self, program, expected):
        """The path fields come to hold the expected texts ({name: text})."""
        got = {}

        def same():
            nonlocal got
            got = field_texts(program)
            return got == expected
        with contextlib.suppress(kd.DriverError):
            kd.wait_for(same, 10, "the path fields to show the drop", poll=0.5)
        self.assertEqual(got, expected)

    def assert_no_run(self, program, report_path):
        """Nothing was compared: no box shows and no report was written."""
        self.assert_no_box_for(program, 1.5)
        self.assertFalse(os.path.exists(report_path), "a drop started a run")
        self.assertTrue(program.running())

    def start_with_fields(self):
        """The program with its three fields filled from the command line,
        so that a drop that sets a wrong field shows; (program, window,
        {field name: text})."""
        paths = [self.path("keep1.bin"), self.path("keep2.bin"), self.path("report.txt")]
        program = self.start(args=paths)
        window = program.main_window()
        expected = dict(zip(PATH_FIELDS, paths))
        self.assert_fields(program, expected)
        return program, window, expected


class DropOneFileOnAField(Drops):
    def test_one_file_sets_the_field_it_is_dropped_on_and_nothing_else(self):
        program, window, expected = self.start_with_fields()
        for control, name in zip(("ComboBox1", "ComboBox2", "Edit1"), PATH_FIELDS):
            with self.subTest(control):
                dropped = self.write(f"on {control}.bin", b"x")
                self.assertEqual(self.drag(window, [dropped], control), "copy")
                expected[name] = dropped
                self.assert_fields(program, expected)
        # One file beside the fields is refused while it is dragged.
        self.assertEqual(self.drag(window, [self.write("beside.bin", b"x")], BARE_SPOT,
                                   accept=False), "none")
        self.assert_fields(program, expected)
        self.assert_no_run(program, self.path("report.txt"))


class DropTwoFilesOnTheWindow(Drops):
    def test_two_files_set_file_1_and_file_2_wherever_they_are_dropped(self):
        program, window, expected = self.start_with_fields()
        for where, target in (("a bare spot", BARE_SPOT), ("the result pane", "Memo1"),
                              ("the result field", "Edit1")):
            with self.subTest(where):
                one = self.write(f"first for {where}.bin", b"1")
                two = self.write(f"second for {where}.bin", b"2")
                self.assertEqual(self.drag(window, [one, two], target), "copy")
                expected.update({"Файл N 1": one, "Файл N 2": two})
                self.assert_fields(program, expected)
        # Three files are refused, on a field as beside the fields.
        three = [self.write(f"{n}.bin", b"3") for n in ("x", "y", "z")]
        for target in ("ComboBox1", BARE_SPOT):
            self.assertEqual(self.drag(window, three, target, accept=False), "none")
        self.assert_fields(program, expected)
        self.assert_no_run(program, expected["Результат"])


OPEN_DIALOG_TITLE = "Открыть файл для сравнения"
SAVE_DIALOG_TITLE = "Сохранить результат в ТЕКСТОВЫЙ файл"


class LargeWorkingFolder(Scenario):
    """Started in a folder of 20,000 files, as from a full Downloads folder:
    the idle window reads none of them and watches no folder, a change in
    the folder costs it nothing, and a picker opened there shows at once."""

    FILES = 20000

    def test_an_idle_window_opens_and_watches_nothing_of_its_working_folder(self):
        for n in range(self.FILES):
            # No extension and text content: what a type guess would open.
            self.write(f"file{n:05d}", b"#!/bin/sh\n")
        opens = kd.FileOpens(self.tmp)
        self.addCleanup(opens.close)
        program = self.start()
        program.main_window()
        program.wait_idle()
        own = {"app.out"}  # the driver's record of the program's output
        self.assertEqual([n for n in opens.read() if n not in own], [],
                         "the idle window opened files of its working folder")
        self.assertFalse(opens.overflowed)
        self.assertEqual(program.inotify_watches(), 0, "a folder is watched with no dialog open")

        # A change in the folder, then a click: the tick is painted (waited
        # for; how fast is measured in bench/dialog, not here).
        self.write("file00000", b"changed\n")
        self.write("new file", b"new\n")
        own |= {"file00000", "new file"}  # written here, just now
        time.sleep(0.5)
        before = program.ticks()
        program.click_check_box("CheckBox2")
        after = kd.wait_for(lambda: (lambda t: t if t[1] != before[1] else None)(program.ticks()),
                            kd.BOX_LIMIT, "the click to be painted")
        self.assertEqual(after[0], before[0], "only the clicked box changed")

        # The picker: shown, listing the folder without opening its files;
        # nothing watched again once it is closed.
        program.click("BitBtn1")
        dialog = kd.wait_for(lambda: next((w for w, t in program.windows()
                                           if t == OPEN_DIALOG_TITLE), None),
                             kd.BOX_LIMIT, "the open dialog")
        program.wait_idle()
        self.assertEqual([n for n in opens.read() if n not in own], [],
                         "the dialog opened files to list them")
        self.display.focus(dialog)
        self.display.key("Escape")
        kd.wait_for(lambda: all(w != dialog for w, _ in program.windows()), kd.BOX_LIMIT,
                    "the dialog to close")
        kd.wait_for(lambda: program.inotify_watches() == 0, kd.BOX_LIMIT,
                    "the closed dialog's folder watch to end")
        self.close_and_wait(program)


class NoFilesInConfigurationFolders(Scenario):
    """A copy run from its own folder keeps its settings beside it and writes
    nothing in the user's configuration folder: not even Qt's own
    QtProject.conf, where the file dialog would record the folders it
    visited."""

    def test_a_session_with_both_dialogs_leaves_the_home_folder_untouched(self):
        home = self.path("home")
        os.mkdir(home)
        program = self.start(env={"HOME": home, "XDG_CONFIG_HOME": None})
        program.main_window()
        picked = self.write("picked.bin", b"x")
        for button, title in (("BitBtn1", OPEN_DIALOG_TITLE), ("BitBtn3", SAVE_DIALOG_TITLE)):
            program.click(button)
            dialog = kd.wait_for(lambda: next((w for w, t in program.windows() if t == title),
                                              None), kd.BOX_LIMIT, f"the dialog {title!r}")
            program.wait_idle()
            self.display.focus(dialog)
            if button == "BitBtn1":
                # A real pick: the dialog is accepted with a typed path.
                self.display.key("ctrl+a")
                self.display.type_text(picked)
                self.display.key("Return")
            else:
                self.display.key("Escape")
            kd.wait_for(lambda: all(w != dialog for w, _ in program.windows()), kd.BOX_LIMIT,
                        "the dialog to close")
            # Nothing of the dialog stays behind, such as its completion list.
            self.assertEqual(program.boxes(), [], "a window left over the main window")
        self.assertEqual(field_texts(program)["Файл N 1"], picked)
        self.close_and_wait(program)
        for name in kd.settings_files(program.folder).values():
            self.assertTrue(os.path.exists(name), name)
        left = [os.path.join(root, name) for root, dirs, files in os.walk(home)
                for name in files + dirs]
        self.assertEqual([p for p in left if not p.startswith(os.path.join(home, ".cache"))],
                         [], "files written in the home folder")


def main():
    global PROGRAM, DRAG_SOURCE
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--drag-source")
    args, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(args.program)
    DRAG_SOURCE = args.drag_source and os.path.abspath(args.drag_source)
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
