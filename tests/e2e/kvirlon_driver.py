"""Drives the real Kvirlon window program on a private X display, as a person would.

Used by the end-to-end suite (kvirlon_e2e.py) and by tools/screenshot. It needs
Xvfb, xdotool, xwininfo, xprop and ImageMagick's `import`; no window manager is
started unless a scenario asks for one (Openbox), so the windows stand where the
program puts them and have no frames. The texts
of message boxes are read through the accessibility bus (AT-SPI: dbus-daemon,
at-spi2-core, and Debian's python3 with python3-gi and gir1.2-atspi-2.0), which
each display gets a private instance of.

Everything is waited for by condition with generous limits (the machines it
runs on are slow and shared); fixed sleeps are only the poll interval.
"""

import contextlib
import ctypes
import ctypes.util
import fcntl
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time

# Time limits in seconds. Generous: CI shares a slow machine with other work.
START_LIMIT = 60.0
BOX_LIMIT = 60.0
POLL = 0.05

MAIN_TITLE = "Побайтное сравнение файлов"


class DriverError(AssertionError):
    """A condition that the driver waited for did not come true in time."""


def wait_for(predicate, limit, what, poll=POLL):
    """Calls predicate until it gives a true value, which is returned; raises
    DriverError naming `what` when `limit` seconds pass first."""
    deadline = time.monotonic() + limit
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise DriverError(f"timed out after {limit:.0f} s waiting for {what}")
        time.sleep(poll)


# ---------------------------------------------------------------------------
# Layout of the main window (client coordinates, pixels). The controls of
# the settings group lie in GroupBox1, whose client origin is (2, 19) in the
# window: Panel3 starts at y 17 and GroupBox1 at (2, 2) inside it. The four
# representation boxes lie in GroupBox2 at (512, 10) inside GroupBox1.
# ---------------------------------------------------------------------------

GROUP1 = (2, 19)
GROUP2 = (GROUP1[0] + 512, GROUP1[1] + 10)


def _in(origin, left, top, width, height):
    return (origin[0] + left, origin[1] + top, width, height)


RECTS = {
    "BitBtn1": _in(GROUP1, 16, 14, 97, 25),
    "BitBtn2": _in(GROUP1, 16, 54, 97, 25),
    "BitBtn3": _in(GROUP1, 16, 94, 97, 25),
    "ComboBox1": _in(GROUP1, 120, 16, 377, 21),
    "ComboBox2": _in(GROUP1, 120, 56, 377, 21),
    "Edit1": _in(GROUP1, 120, 96, 377, 21),
    "BitBtn4": _in(GROUP1, 176, 136, 97, 25),
    "CheckBox5": _in(GROUP1, 336, 124, 217, 17),
    "CheckBox6": _in(GROUP1, 336, 148, 217, 17),
    "SB_Clear": _in(GROUP1, 296, 136, 23, 22),
    "SBPauseResume": _in(GROUP1, 138, 122, 23, 22),
    "SB_Exit": _in(GROUP1, 138, 147, 23, 22),
    "SpeedButton1": _in(GROUP1, 616, 144, 23, 22),
    "CheckBox1": _in(GROUP2, 16, 16, 89, 17),
    "CheckBox2": _in(GROUP2, 16, 40, 89, 17),
    "CheckBox3": _in(GROUP2, 16, 64, 89, 17),
    "CheckBox4": _in(GROUP2, 16, 88, 97, 17),
    # The result pane's text area (Memo1 in GroupBox3 in Panel5), less its
    # frame and scroll bars.
    "Memo1": (2 + 2 + 2 + 2 + 4, 17 + 177 + 2 + 15 + 4, 644 - 8 - 20, 231 - 8 - 20),
}

CHECK_BOXES = ["CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"]


def centre(name):
    left, top, width, height = RECTS[name]
    return left + width // 2, top + height // 2


def check_indicator(name):
    """The square tick box at the left of a check box, vertically centred."""
    left, top, _, height = RECTS[name]
    size = 13
    return left, top + (height - size) // 2, size, size


# ---------------------------------------------------------------------------
# The X display
# ---------------------------------------------------------------------------


class Display:
    """A private Xvfb server on a free display number (chosen by Xvfb itself)."""

    def __init__(self, width=1024, height=768):
        self.size = (width, height)
        read_end, write_end = os.pipe()
        self._proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        _started_pids.add(self._proc.pid)
        try:
            number = b""
            deadline = time.monotonic() + START_LIMIT
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise DriverError("Xvfb did not report a display number")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise DriverError("Xvfb ended before it reported a display number")
                number += chunk
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.runtime_dir = tempfile.mkdtemp(prefix="kvirlon-xdg-")
        os.chmod(self.runtime_dir, 0o700)
        self._helpers = []
        self.bus = None
        try:
            self._start_accessibility_bus()
        except BaseException:
            self.close()
            raise

    def _start_accessibility_bus(self):
        """A private session bus and, on it, the accessibility bus launcher,
        so that message box texts can be read without a screenshot."""
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               start_new_session=True)
        self._helpers.append(bus)
        _started_pids.add(bus.pid)
        if not select.select([bus.stdout], [], [], START_LIMIT)[0]:
            raise DriverError("dbus-daemon did not report its address")
        self.bus = bus.stdout.readline().decode().strip()
        if not self.bus:
            raise DriverError("dbus-daemon ended before it reported its address")
        launcher = next((p for p in ("/usr/libexec/at-spi-bus-launcher",
                                     "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                         if os.access(p, os.X_OK)), None)
        if launcher is None:
            raise DriverError("at-spi-bus-launcher not found (package at-spi2-core)")
        self._helpers.append(subprocess.Popen(
            [launcher, "--launch-immediately"], env=self.env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        _started_pids.add(self._helpers[-1].pid)

    def start_window_manager(self):
        """Starts Openbox on this display (package openbox), with its stock
        settings, and waits until it manages the screen; it ends with the
        display. Windows shown after this get frames and title bars."""
        self._helpers.append(subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        _started_pids.add(self._helpers[-1].pid)
        # A window manager names its check window on the root window once
        # it has taken over the screen.
        def managing():
            if self._helpers[-1].poll() is not None:
                raise DriverError("openbox ended at start")
            out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout
            return "window id #" in out
        wait_for(managing, START_LIMIT, "openbox to manage the screen")

    def env(self):
        """An environment for programs on this display (never offscreen),
        with the display's own session bus and Qt's accessibility on."""
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env["QT_QPA_PLATFORM"] = "xcb"
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("XAUTHORITY", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return env

    def _read_accessibility(self, script, pid):
        """Runs one of the AT-SPI readers beside this file for process pid
        and returns what it printed as JSON."""
        result = subprocess.run(
            ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), script),
             str(pid)],
            env=self.env(), capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise DriverError(f"reading the accessibility bus failed:\n{result.stderr}")
        return json.loads(result.stdout or "[]")

    def accessible_windows(self, pid):
        """The windows of process pid as the accessibility bus shows them:
        [{"role", "title", "texts"}] (see atspi_texts.py)."""
        return self._read_accessibility("atspi_texts.py", pid)

    def accessible_controls(self, pid):
        """Every accessible object of process pid's windows:
        [{"role", "name", "description", "text", "showing", "states", "parent"}]
        (see atspi_controls.py)."""
        return self._read_accessibility("atspi_controls.py", pid)

    def accessible_pane_texts(self, pid):
        """What a screen reader reads of the multi-line texts of process pid:
        [{"name", "role", "read_only", "count", "text", "lines", "caret"}]
        (see atspi_pane_text.py)."""
        return self._read_accessibility("atspi_pane_text.py", pid)

    def accessible_pane_window_move(self, pid):
        """What a screen reader gets of the result pane of process pid when it
        puts the caret at the start of the text it is shown: {"count", "text",
        "extents", "events", "after"} (see atspi_pane_window.py)."""
        return self._read_accessibility("atspi_pane_window.py", pid)

    def run(self, *args, timeout=60, check=True, text=True):
        """Runs an X client (xdotool, xwininfo, import) on this display."""
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=text,
                              timeout=timeout, check=check)

    def close(self):
        # The bus helpers first (the launcher's accessibility bus and registry
        # daemon are in its process group), then the X server.
        for helper in reversed(getattr(self, "_helpers", [])):
            _end_group(helper)
        _end_group(self._proc)
        _reap_orphans()
        if getattr(self, "runtime_dir", None):
            shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- windows --------------------------------------------------------

    def visible_windows(self, pid):
        """[(window id, title)] of the mapped windows of process pid."""
        result = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
        windows = []
        for line in result.stdout.split():
            name = self.run("xdotool", "getwindowname", line, check=False)
            if name.returncode == 0:
                windows.append((int(line), name.stdout.rstrip("\n")))
        return windows

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        out = self.run("xwininfo", "-id", str(window)).stdout
        def field(label):
            return int(re.search(rf"{label}:\s+(-?\d+)", out).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def frame_extents(self, window):
        """(left, right, top, bottom): how far the window manager's frame
        reaches beyond the window on each side; all 0 without one."""
        out = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False).stdout
        found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(n) for n in found.groups()) if found else (0, 0, 0, 0)

    def focus(self, window):
        self.run("xdotool", "windowfocus", "--sync", str(window), check=False)

    def click(self, window, x, y):
        """A left click at (x, y) in the window's client coordinates."""
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y),
                 "click", "1")

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "8", text)

    def clicks(self, window, points):
        """Left clicks at the given client points of the window, sent to the
        X server in one go (XTest), so that the program finds them all
        waiting together in its queue: a click that is to reach a run just
        started does not depend on how fast this machine starts processes."""
        x0, y0, _, _ = self.geometry(window)
        _fake_clicks(self.name, [(x0 + x, y0 + y) for x, y in points])

    def keys_at_once(self, *keys):
        """Presses and releases each key (X keysym names) in turn, all sent
        to the X server in one go (XTest), so that a key meant for a run that
        the first key starts waits in the program's queue already."""
        _fake_keys(self.name, keys)

    def close_request(self, window):
        """Asks the window to close as a window manager's close button does
        (a WM_DELETE_WINDOW message); the program decides what follows."""
        _send_delete_window(self.name, window)

    def capture(self, window):
        """The window's picture as an Image."""
        data = self.run("import", "-window", str(window), "-depth", "8", "ppm:-",
                        text=False).stdout
        return Image.from_ppm(data)

    def save_png(self, window, path):
        self.run("import", "-window", str(window), "png:" + path)


def _become_subreaper():
    """Makes this process the reaper of its orphaned descendants (the
    accessibility bus and its registry daemon outlive their launcher for a
    moment), so that they do not stay behind as zombies when the system's
    first process does not reap them."""
    with contextlib.suppress(OSError, AttributeError):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER


def _reap_orphans():
    """Reaps ended processes that came to this one as orphans: children of
    this process that no Popen object started are not waited for elsewhere."""
    me = str(os.getpid())
    deadline = time.monotonic() + 10
    while True:
        left = False
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[1] != me or int(entry) in _started_pids:
                continue
            if fields[0] == "Z":
                with contextlib.suppress(ChildProcessError):
                    os.waitpid(int(entry), 0)
            else:
                left = True
        if not left or time.monotonic() > deadline:
            return
        time.sleep(POLL)


_started_pids = set()
_become_subreaper()


def _end_group(proc):
    """Ends a process started in a session of its own, with its group."""
    if proc.poll() is None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    for stream in (proc.stdout, proc.stderr):
        if stream:
            stream.close()


def _libraries():
    """Xlib and XTest through ctypes, with the signatures used here."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                          ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
    return x11, xtst


@contextlib.contextmanager
def _display(display_name):
    """A connection of our own to the X server: (Xlib, XTest, display)."""
    x11, xtst = _libraries()
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise DriverError(f"cannot open display {display_name}")
    try:
        yield x11, xtst, display
    finally:
        x11.XCloseDisplay(display)


def _fake_clicks(display_name, points):
    with _display(display_name) as (x11, xtst, display):
        for x, y in points:
            xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
            xtst.XTestFakeButtonEvent(display, 1, 1, 0)
            xtst.XTestFakeButtonEvent(display, 1, 0, 0)
        x11.XSync(display, 0)


def _fake_keys(display_name, names):
    with _display(display_name) as (x11, xtst, display):
        codes = []
        for name in names:
            code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
            if not code:
                raise DriverError(f"no key for {name!r} on {display_name}")
            codes.append(code)
        for code in codes:
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XSync(display, 0)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _send_delete_window(display_name, window):
    with _display(display_name) as (x11, _, display):
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise DriverError("XSendEvent refused the close request")
        x11.XFlush(display)


class Image:
    """An RGB picture read from PPM (P6) bytes."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self._pixels = width, height, pixels

    @classmethod
    def from_ppm(cls, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise DriverError("unexpected picture format from import")
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, data[pos + 1:pos + 1 + width * height * 3])

    def rows(self, top, bottom):
        """The raw pixel bytes of rows top..bottom-1."""
        return self._pixels[top * self.width * 3:bottom * self.width * 3]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self._pixels[i:i + 3])

    def count(self, rect, test):
        left, top, width, height = rect
        return sum(1 for y in range(top, top + height) for x in range(left, left + width)
                   if test(self.pixel(x, y)))

    def dark_pixels(self, rect):
        return self.count(rect, lambda p: sum(p) < 3 * 96)

    def colours(self, rect):
        left, top, width, height = rect
        return {self.pixel(x, y) for y in range(top, top + height)
                for x in range(left, left + width)}


# ---------------------------------------------------------------------------
# The program
# ---------------------------------------------------------------------------


def instance_lock_path(runtime_dir):
    """Where the program keeps its single-instance lock when its
    XDG_RUNTIME_DIR is runtime_dir (each Display has its own)."""
    return os.path.join(runtime_dir, "kvirlon", "instance.lock")


def instance_lock_free(runtime_dir):
    """True unless some process holds the instance lock under runtime_dir."""
    path = instance_lock_path(runtime_dir)
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError:
        return True
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        fcntl.flock(fd, fcntl.LOCK_UN)
        return True
    except BlockingIOError:
        return False
    finally:
        os.close(fd)


class Program:
    """One start of the program, from its own copy in `folder` (its settings
    files land there), with `folder`'s parent as working directory."""

    def __init__(self, display, program_file, folder, args=(), env=None):
        """env: variables to set (a value of None removes the variable)."""
        self.display = display
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.exe = os.path.join(folder, "kvirlon")
        if not os.path.exists(self.exe):
            shutil.copy2(program_file, self.exe)
        self.output = open(os.path.join(os.path.dirname(folder) or ".",
                                        os.path.basename(folder) + ".out"), "wb")
        environment = display.env()
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.proc = subprocess.Popen([self.exe, *args], cwd=os.path.dirname(folder) or ".",
                                     env=environment, stdin=subprocess.DEVNULL,
                                     stdout=self.output, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        self.pid = self.proc.pid
        _started_pids.add(self.pid)

    # -- life -------------------------------------------------------------

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, limit=START_LIMIT):
        try:
            return self.proc.wait(limit)
        except subprocess.TimeoutExpired:
            raise DriverError(f"the program (pid {self.pid}) did not end within {limit:.0f} s")

    def kill(self):
        """Ends the program and anything it started, if still running."""
        if self.proc.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(self.pid, signal.SIGKILL)
            self.proc.wait()
        self.output.close()

    def log(self):
        self.output.flush()
        with open(self.output.name, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def cpu_seconds(self):
        """User plus system CPU time used so far."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_idle(self, seconds=1.0, max_cpu=0.15, limit=BOX_LIMIT):
        """Waits until the program has used at most max_cpu seconds of CPU in
        a stretch of `seconds` (it waits for events instead of working)."""
        def idle():
            before = self.cpu_seconds()
            time.sleep(seconds)
            return self.cpu_seconds() - before <= max_cpu
        wait_for(idle, limit, "the program to go idle", poll=0)

    def inotify_watches(self):
        """How many file-system watches (inotify) the program holds now."""
        count = 0
        fdinfo = f"/proc/{self.pid}/fdinfo"
        for fd in os.listdir(fdinfo):
            with contextlib.suppress(OSError):
                with open(os.path.join(fdinfo, fd)) as f:
                    count += sum(1 for line in f if line.startswith("inotify wd:"))
        return count

    # -- windows ----------------------------------------------------------

    def windows(self):
        return self.display.visible_windows(self.pid)

    def main_window(self, limit=START_LIMIT):
        def find():
            if not self.running():
                raise DriverError(f"the program ended with code {self.proc.returncode}"
                                  f" before its window showed:\n{self.log()}")
            return next((w for w, title in self.windows() if title == MAIN_TITLE), None)
        self.window = wait_for(find, limit, "the main window")
        self.wait_painted(limit)
        return self.window

    def wait_painted(self, limit=START_LIMIT):
        """Waits until the window's picture holds still (the status line,
        where the greeting moves, left aside) and is not a blank area: a
        window just mapped may not have been drawn yet."""
        status_top = 448
        previous = [None]
        def still():
            picture = self.picture()
            rows = picture.rows(0, status_top)
            same = rows == previous[0]
            previous[0] = rows
            return same and len(picture.colours((0, 0, picture.width, status_top))) > 8
        wait_for(still, limit, "the main window to be drawn", poll=0.2)

    def boxes(self):
        """Visible windows other than the main window: message boxes."""
        return [(w, t) for w, t in self.windows() if t != MAIN_TITLE]

    def wait_box(self, title=None, limit=BOX_LIMIT):
        """The first message box (of the given title) to show; (id, title)."""
        def find():
            for w, t in self.boxes():
                if title is None or t == title:
                    return (w, t)
            if not self.running():
                raise DriverError(f"the program ended while a box was awaited:\n{self.log()}")
            return None
        return wait_for(find, limit, f"a box titled {title!r}" if title else "a box")

    def box_text(self, title):
        """The message text of the program's box with the given title, read
        through the accessibility bus (the box must be showing)."""
        def text():
            for window in self.display.accessible_windows(self.pid):
                if window["title"] == title and window["texts"]:
                    return "\n".join(t for t in window["texts"] if t)
            return None
        return wait_for(text, BOX_LIMIT, f"the text of the box {title!r}", poll=0.5)

    def dismiss(self, box):
        """Presses Enter on the box and waits until it has gone."""
        def gone():
            if all(w != box for w, _ in self.windows()):
                return True
            self.display.focus(box)
            self.display.key("Return")
            return False
        wait_for(gone, BOX_LIMIT, "the box to close", poll=0.5)

    # -- controls of the main window --------------------------------------

    def click(self, control):
        self.display.click(self.window, *centre(control))

    def click_check_box(self, name):
        left, top, size, _ = check_indicator(name)
        self.display.click(self.window, left + size // 2, top + size // 2)

    def fill(self, control, text):
        """Clicks into a text field, selects what it holds and types text."""
        self.click(control)
        self.display.key("ctrl+a")
        self.display.key("BackSpace")
        if text:
            self.display.type_text(text)

    def picture(self):
        return self.display.capture(self.window)

    def ticks(self):
        """The six check boxes as seen on screen: True for a tick."""
        picture = self.picture()
        return [picture.dark_pixels(_inner(check_indicator(n))) > 0 for n in CHECK_BOXES]

    def field_is_empty(self, control, picture=None):
        picture = picture or self.picture()
        left, top, width, height = RECTS[control]
        # The text area: inside the sunken frame, left of a combo box's arrow.
        text_area = (left + 3, top + 3, width - 6 - (18 if control.startswith("Combo") else 0),
                     height - 6)
        # Nothing dark but, at most, the text cursor (one thin upright line).
        left, top, width, height = text_area
        columns = {x for x in range(left, left + width) for y in range(top, top + height)
                   if sum(picture.pixel(x, y)) < 3 * 96}
        return len(columns) <= 2


def _inner(rect):
    left, top, width, height = rect
    return left + 3, top + 3, width - 6, height - 6


class DragSource:
    """The drag source helper (dragsource.cpp) on a display: a small window
    at (x, y) on the screen that drags the given files, over X's own drag and
    drop protocol (XDND), wherever the mouse takes them. Ended at close()."""

    SIZE = (96, 64)

    def __init__(self, display, helper_file, files, x=8, y=8):
        self.display = display
        self.place = (x, y)
        self.proc = subprocess.Popen([helper_file, str(x), str(y), *files], env=display.env(),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     start_new_session=True)
        _started_pids.add(self.proc.pid)
        self._buffer = b""
        self.lines = []
        try:
            self.wait_line("ready", START_LIMIT)
        except BaseException:
            self.close()
            raise

    def close(self):
        _end_group(self.proc)

    def _read(self, seconds):
        """Takes in what the helper printed within `seconds` (unbuffered:
        select on the pipe itself, so that no line waits unseen in a buffer)."""
        if select.select([self.proc.stdout], [], [], seconds)[0]:
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                raise DriverError(f"the drag source ended with code {self.proc.wait()}")
            self._buffer += chunk
            *done, self._buffer = self._buffer.split(b"\n")
            self.lines += [line.decode() for line in done]

    def wait_line(self, prefix, limit):
        """The rest of the first line not yet taken that starts with prefix
        (lines before it are taken as well)."""
        def taken():
            self._read(POLL)
            while self.lines:
                line = self.lines.pop(0)
                if line.startswith(prefix):
                    return line[len(prefix):].strip() or True
            return None
        return wait_for(taken, limit, f"the drag source to report {prefix!r}", poll=0)

    def drag_to(self, window, x, y, accept):
        """Drags the files from the middle of the source to (x, y) in the
        window's client coordinates and lets go; gives how the drag ended:
        "copy" when the target took the files, "none" when it refused them.

        The mouse goes in steps, as a hand moves it, and then rests on the
        target with a few one-pixel moves a moment apart: the source sends
        the target a new position only once the target has answered the one
        before, so a move made while an answer is outstanding would be lost
        and the drop would land where the mouse was earlier. With `accept`
        the button is released only after the target has said it takes the
        files (the drop is cancelled when it comes before that answer)."""
        left, top = self.place
        start = (left + self.SIZE[0] // 2, top + self.SIZE[1] // 2)
        wx, wy, _, _ = self.display.geometry(window)
        end = (wx + x, wy + y)
        self.display.run("xdotool", "mousemove", *map(str, start))
        self.lines.clear()
        self.display.run("xdotool", "mousedown", "1")
        try:
            self.wait_line("dragging", START_LIMIT)
            steps = 12
            for i in range(1, steps + 1):
                self.display.run("xdotool", "mousemove",
                                 str(start[0] + (end[0] - start[0]) * i // steps),
                                 str(start[1] + (end[1] - start[1]) * i // steps))
                time.sleep(POLL)
            # Each round rests on the target with two moves; the round after
            # the one in which the target took the files makes sure that a
            # position on the target went out after that answer.
            taken = [False]

            def settled():
                before = taken[0]
                for dx in (1, 0):
                    self.display.run("xdotool", "mousemove", str(end[0] + dx), str(end[1]))
                    time.sleep(0.2)
                self._read(0)
                actions = [line for line in self.lines if line.startswith("action ")]
                taken[0] = not accept or bool(actions and actions[-1] == "action copy")
                return before and taken[0]
            wait_for(settled, BOX_LIMIT, "the drop target to take the files", poll=0)
        finally:
            self.display.run("xdotool", "mouseup", "1")
        result = self.wait_line("dropped", BOX_LIMIT)
        # The target fetches the names after the drop: the source must live
        # until it is done.
        self.wait_line("finished", BOX_LIMIT)
        return result


class FileOpens:
    """Records the opening of files (not folders) directly in one folder, by
    any process, through inotify, from its creation until close()."""

    _IN_OPEN = 0x20
    _IN_ISDIR = 0x40000000
    _IN_Q_OVERFLOW = 0x4000
    _IN_NONBLOCK = 0o4000
    _IN_CLOEXEC = 0o2000000

    def __init__(self, folder):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self._fd = libc.inotify_init1(self._IN_NONBLOCK | self._IN_CLOEXEC)
        if self._fd < 0:
            raise DriverError(f"inotify_init1: {os.strerror(ctypes.get_errno())}")
        if libc.inotify_add_watch(self._fd, os.fsencode(folder), self._IN_OPEN) < 0:
            os.close(self._fd)
            raise DriverError(f"inotify_add_watch: {os.strerror(ctypes.get_errno())}")
        self.names = []
        self.overflowed = False

    def read(self):
        """The names of the files opened so far (every opening once)."""
        while True:
            try:
                data = os.read(self._fd, 65536)
            except BlockingIOError:
                return self.names
            offset = 0
            while offset < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].rstrip(b"\0")
                offset += 16 + length
                if mask & self._IN_Q_OVERFLOW:
                    self.overflowed = True
                elif not mask & self._IN_ISDIR:
                    self.names.append(os.fsdecode(name))

    def close(self):
        os.close(self._fd)


def settings_files(folder):
    return {name: os.path.join(folder, name) for name in ("lurven.ini", "Files1.ini", "Files2.ini")}
