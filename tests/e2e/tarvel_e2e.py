"""Drives the real tarvel program the way a person would: on an X server of
its own, with a fresh home folder, typing and clicking with xdotool, reading
the clipboard with xclip, the screen with ImageMagick's import and the saved
canvas from the library's info.plist files."""

import os
import plistlib
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SCREEN_WIDTH = 1600
SCREEN_HEIGHT = 1000

RED = (220, 40, 40)
BLUE = (40, 90, 220)
WHITE = (245, 245, 245)
# Where the red block lies in the fixture's pixels.
RED_ORIGIN = (50, 40)
FIXTURE_SIZE = (400, 300)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout=20.0, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def write_png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
                   + chunk(b"IEND", b""))


def fixture_pixel(x, y):
    if 50 <= x < 150 and 40 <= y < 120:
        return RED
    if 200 <= x < 350 and 150 <= y < 260:
        return BLUE
    return WHITE


def png_size(path):
    with open(path, "rb") as file:
        data = file.read(24)
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG file")
    return struct.unpack(">II", data[16:24])


class Screen:
    """A screenshot of the whole X screen as raw RGB rows."""

    def __init__(self, session):
        path = os.path.join(session.root, "screen-%d.png" % time.monotonic_ns())
        session.run(["import", "-window", "root", path])
        self.path = path
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        self.raw = raw
        self.width = SCREEN_WIDTH
        self.height = SCREEN_HEIGHT

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.raw[offset:offset + 3])

    def block(self, colour, run=20, area=None):
        """The bounding box (x, y, width, height) of the first block of the
        exact colour at least run pixels wide, scanning top down."""
        left, top, right, bottom = area or (0, 0, self.width, self.height)
        needle = bytes(colour) * run
        found = None
        for y in range(top, bottom):
            row = self.raw[(y * self.width + left) * 3:(y * self.width + right) * 3]
            index = row.find(needle)
            while index != -1 and index % 3:
                index = row.find(needle, index + 1)
            if index == -1:
                if found:
                    break
                continue
            x = left + index // 3
            end = x
            while end < right and self.pixel(end, y) == colour:
                end += 1
            if not found:
                found = [x, y, end - x, 1]
            else:
                found[3] = y - found[1] + 1
        return tuple(found) if found else None


class Session:
    """One private X server, one fresh home folder and the tarvel processes
    started in them, with the test's own side programs (a tray, another
    client) beside them."""

    def __init__(self, name, overlay=True, settings=None):
        self.name = name
        self.executable = os.environ.get("TARVEL_EXECUTABLE")
        check(self.executable and os.access(self.executable, os.X_OK), "TARVEL_EXECUTABLE names no program")
        self.root = tempfile.mkdtemp(prefix="tarvel-e2e-%s-" % name)
        self.env = dict(os.environ)
        for variable, folder in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                                 ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp")):
            path = os.path.join(self.root, folder)
            os.makedirs(path, mode=0o700)
            self.env[variable] = path
        self.env.pop("TarvelInDebugger", None)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "..", "support", "lsan.supp"))
        values = {"usesOverlayWindow": 1 if overlay else 0}
        values.update(settings or {})
        self.write_settings(values)
        self.processes = []
        self.side_processes = []
        self.logs = []
        self.xvfb = None
        self._start_server()
        self.fixture = os.path.join(self.root, "fixture.png")
        write_png(self.fixture, FIXTURE_SIZE[0], FIXTURE_SIZE[1], fixture_pixel)

    # The server ----------------------------------------------------------

    def _start_server(self):
        read_end, write_end = os.pipe()
        # Without -noreset the server starts afresh whenever its last client
        # leaves, and a picture painted on the root window would be gone.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (SCREEN_WIDTH, SCREEN_HEIGHT),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        check(number.strip(), "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def close(self, keep=False):
        for process in self.side_processes + self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        for log in self.logs:
            log.close()
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # Settings and files --------------------------------------------------

    def write_settings(self, values):
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "tarvel")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "tarvel.ini"), "w") as file:
            file.write("[General]\n")
            for key, value in values.items():
                file.write("%s=%s\n" % (key, value))

    def library_folder(self):
        return os.path.join(self.env["XDG_DATA_HOME"], "tarvel", "Screenshots")

    def item_folders(self):
        folder = self.library_folder()
        if not os.path.isdir(folder):
            return []
        return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                      if os.path.isdir(os.path.join(folder, name)))

    def canvas_of_item(self, folder):
        path = os.path.join(folder, "info.plist")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as file:
            return plistlib.load(file).get("canvas")

    def saved_rectangles(self, folder):
        canvas = self.canvas_of_item(folder) or {}
        return [(r["x"], r["y"], r["width"], r["height"]) for r in canvas.get("rectangles", [])]

    def item_showing_fixture(self):
        """The library folder whose screenshot is the fixture's copy."""
        with open(self.fixture, "rb") as file:
            fixture = file.read()
        for folder in self.item_folders():
            path = os.path.join(folder, "screenshot.tiff")
            if os.path.exists(path):
                with open(path, "rb") as file:
                    if file.read() == fixture:
                        return folder
        return None

    # Processes -----------------------------------------------------------

    def run(self, command, check_result=True, timeout=60):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check_result and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), result.stderr.strip()))
        return result

    def start(self, *arguments):
        """Starts tarvel; answers the process."""
        log = open(os.path.join(self.root, "tarvel-%d.log" % len(self.logs)), "w+")
        self.logs.append(log)
        process = subprocess.Popen([self.executable, *arguments], env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def start_side(self, command, **options):
        """Starts one of the test's side programs, on the session's server;
        answers the process. Not tarvel: the exit and log checks leave it
        out, and close() ends it."""
        process = subprocess.Popen(command, env=self.env, **options)
        self.side_processes.append(process)
        return process

    def start_and_wait(self, *arguments, timeout=60):
        """Starts another tarvel that hands its work to the running one and
        ends; answers its exit code and output."""
        result = subprocess.run([self.executable, *arguments], env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        return result.returncode, result.stdout + result.stderr

    def stop(self, process, timeout=30):
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise Failure("tarvel did not quit on SIGTERM")

    def check_logs(self):
        """Quits every tarvel still running, as the user would, and checks
        that each ended cleanly and that the sanitizers found nothing."""
        for process in self.processes:
            if process.poll() is None:
                self.stop(process)
            check(process.returncode == 0, "tarvel ended with status %d" % process.returncode)
        for log in self.logs:
            text = read_log(log)
            check("ERROR: AddressSanitizer" not in text and "runtime error:" not in text
                  and "ERROR: LeakSanitizer" not in text, "the sanitizers reported an error:\n" + text[-4000:])

    # Windows -------------------------------------------------------------

    def visible_windows(self, name="^Tarvel$"):
        result = self.run(["xdotool", "search", "--onlyvisible", "--name", name], check_result=False)
        return [line for line in result.stdout.split() if line]

    def wait_for_window(self, timeout=60):
        return wait_until(lambda: self.visible_windows(), timeout, what="the canvas window")[0]

    def wait_for_no_window(self, timeout=30):
        wait_until(lambda: not self.visible_windows(), timeout, what="the canvas window to go away")

    def window_geometry(self, window):
        result = self.run(["xwininfo", "-id", window])
        values = {}
        for line in result.stdout.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])

    def focus(self, window):
        self.run(["xdotool", "windowfocus", "--sync", window], check_result=False)

    def key(self, *keys, pause=0.25):
        for key in keys:
            self.run(["xdotool", "key", key])
            time.sleep(pause)

    def type_text(self, text):
        self.run(["xdotool", "type", "--delay", "20", text])

    def drag(self, start, end, steps=6):
        (x0, y0), (x1, y1) = start, end
        self.run(["xdotool", "mousemove", str(x0), str(y0)])
        time.sleep(0.2)
        self.run(["xdotool", "mousedown", "1"])
        time.sleep(0.2)
        for step in range(1, steps + 1):
            x = round(x0 + (x1 - x0) * step / steps)
            y = round(y0 + (y1 - y0) * step / steps)
            self.run(["xdotool", "mousemove", str(x), str(y)])
            time.sleep(0.08)
        time.sleep(0.2)
        self.run(["xdotool", "mouseup", "1"])
        time.sleep(0.4)

    def click(self, point):
        self.run(["xdotool", "mousemove", str(point[0]), str(point[1])])
        time.sleep(0.2)
        self.run(["xdotool", "click", "1"])
        time.sleep(0.4)

    def clipboard_text(self):
        result = self.run(["xclip", "-o", "-selection", "clipboard"], check_result=False, timeout=20)
        return result.stdout if result.returncode == 0 else None

    def clipboard_targets(self):
        result = self.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"], check_result=False, timeout=20)
        return result.stdout.split() if result.returncode == 0 else []

    def screen(self):
        return Screen(self)

    def show_fixture_at_magnification_one(self, window, *keys, attempts=3):
        """Focuses the window, presses the keys (ending in ctrl+1) and
        answers canvas_origin(). Keys pressed while a window is still
        coming up can be lost on a loaded machine, so they are pressed
        again when the fixture does not show at magnification 1."""
        for attempt in range(attempts):
            self.focus(window)
            self.key(*keys)
            try:
                return self.canvas_origin(timeout=8)
            except Failure:
                if attempt == attempts - 1:
                    raise

    def canvas_origin(self, timeout=20):
        """Where the fixture's pixel (0, 0) is on the screen, at magnification
        1: found from its red block."""
        def find():
            block = self.screen().block(RED)
            if not block or block[2] != 100 or block[3] != 80:
                return None
            return (block[0] - RED_ORIGIN[0], block[1] - RED_ORIGIN[1])
        return wait_until(find, timeout, interval=0.3, what="the fixture at magnification 1 on the screen")


def read_log(log):
    log.flush()
    log.seek(0)
    return log.read()


def log_text(session):
    """All that the session's programs wrote to their logs so far."""
    return "".join(read_log(log) for log in session.logs)


def phase_stamps(session, log_index=None):
    """The phase stamps tarvel and its helper print with TARVEL_PHASE_LOG=1,
    as (name, seconds on the monotonic clock) in log order: of one of the
    session's logs, or of all of them."""
    logs = session.logs if log_index is None else [session.logs[log_index]]
    stamps = []
    for log in logs:
        for line in read_log(log).splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[0] == "tarvel-phase":
                stamps.append((parts[1], int(parts[2]) / 1e6))
    return stamps


def first_stamp_after(stamps, name, after):
    for stamp_name, seconds in stamps:
        if stamp_name == name and seconds >= after:
            return seconds
    return None


def main(cases):
    """Runs the case named on the command line."""
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        print("usage: %s CASE, with CASE one of %s" % (sys.argv[0], ", ".join(sorted(cases))))
        return 2
    name = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "xclip", "xwininfo", "import", "convert"):
        if not shutil.which(tool):
            print("e2e %s: %s is not installed (scripts/deps installs it)" % (name, tool))
            return 1
    try:
        cases[name]()
    except Failure as failure:
        print("e2e %s: FAILED: %s" % (name, failure))
        return 1
    print("e2e %s: passed" % name)
    return 0
