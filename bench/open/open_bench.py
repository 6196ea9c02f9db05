#!/usr/bin/env python3
"""Opening captures with the real tarvel on a private Xvfb, timed by the
phase stamps it prints when TARVEL_PHASE_LOG=1 on the machine's monotonic
clock (Python's time.monotonic reads the same clock). The canvas window's
first frame is the first frame of its show transition over the screen, or,
without one, the canvas's first paint with the capture; a step's is the new
canvas's first paint.

Prints the medians of the runs:
- `tarvel big.tiff` (5120 x 2880 RGBA), process start -> first frame
  (goal <= 250 ms), beside a first start that shows the tips item
  (goal: at most 2x that),
- handing big.tiff to a running copy -> first frame (goal <= 150 ms),
- stepping to a 5K capture not in the cache -> first frame (goal <= 100 ms),
- RSS after 80 steps through 10 5K captures against after the first
  (goal <= 1.3x),
- process start -> first frame with 10,000 captures in the library against
  10 (goal: within 60 ms)."""

import os
import plistlib
import shutil
import signal
import statistics
import subprocess
import sys
import time
from datetime import datetime, timedelta, timezone

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from tarvel_e2e import Failure, Session, first_stamp_after, phase_stamps, wait_until  # noqa: E402
import tarvel_e2e  # noqa: E402

WIDTH, HEIGHT = 5120, 2880
RUNS = int(os.environ.get("TARVEL_BENCH_RUNS", "7"))
STEPS = 80
LARGE_LIBRARY = 10000


def wait_for_phase(session, log_index, name, after, timeout=60):
    return wait_until(lambda: first_stamp_after(phase_stamps(session, log_index), name, after), timeout, 0.005, "phase " + name)


def wait_for_window_frame(session, log_index, after, timeout=60):
    """The first frame of the canvas window: the first frame of its show
    transition (the overlay), or the canvas's own first (a plain window)."""
    def found():
        stamps = phase_stamps(session, log_index)
        times = [time for time in (first_stamp_after(stamps, "transition-frame", after),
                                   first_stamp_after(stamps, "canvas-first-frame", after)) if time]
        return min(times) if times else None
    return wait_until(found, timeout, 0.005, "the canvas window's first frame")


def median_ms(values):
    return statistics.median(values) * 1000 if values else float("nan")


def make_capture(session, path, shade):
    """A 5120 x 2880 picture like a desktop's, RGBA, as captures are stored."""
    draw = ["-fill", "rgb(236,236,236)", "-draw", "rectangle 0,0 %d,60" % WIDTH,
            "-fill", "rgb(40,44,%d)" % shade, "-draw", "rectangle 0,60 700,%d" % HEIGHT,
            "-fill", "rgb(250,250,250)", "-draw", "rectangle 760,120 4900,2700",
            "-fill", "rgb(30,110,220)", "-draw", "roundrectangle 900,300 1500,380 12,12"]
    # Lines of words in the window, as dark boxes of varying widths.
    for row in range(40):
        x = 800
        draw += ["-fill", "rgb(%d,%d,%d)" % (20 + row * 3, 20, shade)]
        for word in range(30):
            width = 30 + (row * 7 + word * 13) % 90
            draw += ["-draw", "rectangle %d,%d %d,%d" % (x, 430 + row * 55, x + width, 450 + row * 55)]
            x += width + 16
    session.run(["convert", "-size", "%dx%d" % (WIDTH, HEIGHT), "xc:rgb(60,70,90)"] + draw
                + ["-alpha", "on", "-depth", "8", "-compress", "none", "-define", "tiff:alpha=associated", path],
                timeout=300)


def write_item(folder, screenshot, date, link=True):
    os.makedirs(folder)
    if link:
        os.link(screenshot, os.path.join(folder, "screenshot.tiff"))
    else:
        shutil.copyfile(screenshot, os.path.join(folder, "screenshot.tiff"))
    with open(os.path.join(folder, "info.plist"), "wb") as file:
        plistlib.dump({"date": date}, file, fmt=plistlib.FMT_XML)


def fill_library(session, count, screenshot):
    folder = session.library_folder()
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    start = datetime(2024, 1, 1, 9, 0, 0, tzinfo=timezone.utc)
    for index in range(count):
        date = start + timedelta(minutes=7 * index)
        write_item(os.path.join(folder, date.strftime("%Y-%m-%d at %H.%M.%S")), screenshot, date.replace(tzinfo=None))


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def start_and_time(session, *arguments):
    """Starts tarvel and answers the seconds to its first frame; tarvel is
    then told to quit and must end cleanly."""
    index = len(session.logs)
    started = time.monotonic()
    process = session.start(*arguments)
    frame = wait_for_window_frame(session, index, started)
    # The canvas itself shows when the transition ends; the process is not
    # told to quit before.
    wait_for_phase(session, index, "canvas-first-frame", started)
    session.stop(process)
    if process.returncode != 0:
        raise Failure("tarvel ended with status %d" % process.returncode)
    return frame - started


def bench_start(session, big):
    """Cold starts of `tarvel big.tiff` beside first starts showing the tips."""
    settings = os.path.join(session.env["XDG_CONFIG_HOME"], "tarvel", "tarvel.ini")
    opened, tips = [], []
    for run in range(RUNS + 1):
        shutil.rmtree(session.library_folder(), ignore_errors=True)
        session.write_settings({"usesOverlayWindow": 1, "did-add-tips": "true"})
        seconds = start_and_time(session, big)
        # A first start: no library yet, and the tips item shown.
        shutil.rmtree(session.library_folder(), ignore_errors=True)
        os.remove(settings)
        session.write_settings({"usesOverlayWindow": 1})
        tips_seconds = start_and_time(session, "--show")
        if run > 0:  # the first run warms the caches
            opened.append(seconds)
            tips.append(tips_seconds)
    return opened, tips


def bench_hand_over(session, big, small_capture):
    # A running copy with its window hidden, as after a start at login.
    fill_library(session, 1, small_capture)
    session.write_settings({"usesOverlayWindow": 1, "did-add-tips": "true"})
    index = len(session.logs)
    process = session.start("--show")
    wait_for_phase(session, index, "canvas-first-frame", 0)
    session.key("Escape")
    session.wait_for_no_window()
    times = []
    for run in range(RUNS + 1):
        handed = time.monotonic()
        code, output = session.start_and_wait(big)
        if code != 0:
            raise Failure("handing over failed: " + output)
        frame = wait_for_window_frame(session, index, handed)
        wait_for_phase(session, index, "canvas-first-frame", handed)
        if run > 0:
            times.append(frame - handed)
        time.sleep(0.5)
        session.key("Escape")
        session.wait_for_no_window()
    session.stop(process)
    return times


def bench_steps(session, big):
    """Steps back and forth through ten 5K captures, each step timed from the
    key press; a step is uncached when its capture is none of the last three
    shown."""
    fill_library(session, 10, big)
    session.write_settings({"usesOverlayWindow": 1, "did-add-tips": "true"})
    index = len(session.logs)
    process = session.start("--show")
    wait_for_phase(session, index, "canvas-first-frame", 0)
    # Let the thumbnails of every item be made before stepping.
    wait_until(lambda: all(os.path.exists(os.path.join(folder, "thumbnail.png")) for folder in session.item_folders()),
               120, 0.2, "the thumbnails")
    time.sleep(1)
    position, direction = 9, -1
    shown = [9]
    uncached, rss = [], []
    for step in range(STEPS):
        if not 0 <= position + direction <= 9:
            direction = -direction
        position += direction
        pressed = time.monotonic()
        session.run(["xdotool", "key", "ctrl+braceleft" if direction < 0 else "ctrl+braceright"])
        frame = wait_for_phase(session, index, "canvas-first-frame", pressed)
        if position not in shown[-3:]:
            uncached.append(frame - pressed)
        shown.append(position)
        # The user looks a while: the distance map is built meanwhile.
        time.sleep(0.4)
        rss.append(rss_kb(process.pid))
    session.stop(process)
    return uncached, rss


def bench_library_start(session, small_capture):
    results = {}
    for count in (10, LARGE_LIBRARY):
        fill_library(session, count, small_capture)
        session.write_settings({"usesOverlayWindow": 1, "did-add-tips": "true"})
        times = []
        for run in range(RUNS + 1):
            seconds = start_and_time(session, "--show")
            if run > 0:
                times.append(seconds)
        results[count] = times
    return results


def main():
    tarvel_e2e.SCREEN_WIDTH, tarvel_e2e.SCREEN_HEIGHT = WIDTH, HEIGHT
    session = Session("bench-open")
    session.env["TARVEL_PHASE_LOG"] = "1"
    try:
        big = os.path.join(session.root, "big.tiff")
        make_capture(session, big, 60)
        small = os.path.join(session.root, "small.png")
        tarvel_e2e.write_png(small, 320, 200, lambda x, y: (x % 256, y % 256, 120))

        opened, tips = bench_start(session, big)
        handed = bench_hand_over(session, big, small)
        uncached, rss = bench_steps(session, big)
        library = bench_library_start(session, small)

        print("opening a %dx%d capture, medians of %d runs:" % (WIDTH, HEIGHT, RUNS))
        print("  tarvel big.tiff, start -> first frame:         %7.1f ms  (goal <= 250 ms)" % median_ms(opened))
        print("  first start showing the tips, -> first frame:  %7.1f ms  (big.tiff = %.2fx of it, goal <= 2x)"
              % (median_ms(tips), median_ms(opened) / median_ms(tips)))
        print("  hand-over to the running copy -> first frame:  %7.1f ms  (goal <= 150 ms)" % median_ms(handed))
        print("  step to an uncached capture -> first frame:    %7.1f ms  (goal <= 100 ms; %d steps)"
              % (median_ms(uncached), len(uncached)))
        print("  RSS after the first step %.0f MB, after %d steps %.0f MB = %.2fx (goal <= 1.3x)"
              % (rss[0] / 1024, len(rss), rss[-1] / 1024, rss[-1] / rss[0]))
        small_start, large_start = median_ms(library[10]), median_ms(library[LARGE_LIBRARY])
        print("  start -> first frame with 10 captures %.1f ms, with %d %.1f ms = +%.1f ms (goal <= +60 ms)"
              % (small_start, LARGE_LIBRARY, large_start, large_start - small_start))
        session.check_logs()
        return 0
    except Failure as failure:
        print("open benchmark failed: %s" % failure)
        if session.logs:
            session.logs[-1].seek(0)
            print("the last tarvel said:\n" + session.logs[-1].read()[-2000:])
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
