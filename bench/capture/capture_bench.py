#!/usr/bin/env python3
"""Capture latency on a 5120 x 2880 screen: the real tarvel and its capture
helper on a private Xvfb, driven with xdotool, timed by the phase stamps
both programs print when TARVEL_PHASE_LOG=1 (one monotonic clock for every
process of the machine, the clock of Python's time.monotonic too).

Prints the medians of the runs:
- shortcut press -> frozen selection window on screen (goal <= 250 ms),
- mouse release on a full-screen selection -> canvas window showing the
  capture (goal <= 150 ms): its first frame, in which the capture starts
  flying from where it was into the canvas,
- canvas shown -> distance planes ready (goal <= 50 ms),
and the phases between them."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from tarvel_e2e import Failure, Session, first_stamp_after, phase_stamps, wait_until  # noqa: E402
import tarvel_e2e  # noqa: E402

WIDTH, HEIGHT = 5120, 2880
RUNS = int(os.environ.get("TARVEL_BENCH_RUNS", "7"))


def wait_for_phase(session, name, after, timeout=30):
    return wait_until(lambda: first_stamp_after(phase_stamps(session), name, after), timeout, 0.02, "phase " + name)


def paint_root(session):
    """A screen like a desktop's: panels, bars, text."""
    path = os.path.join(session.root, "root.png")
    draw = ["-fill", "rgb(236,236,236)", "-draw", "rectangle 0,0 %d,60" % WIDTH,
            "-fill", "rgb(40,44,52)", "-draw", "rectangle 0,60 700,%d" % HEIGHT,
            "-fill", "rgb(250,250,250)", "-draw", "rectangle 760,120 4900,2700",
            "-fill", "rgb(30,110,220)", "-draw", "roundrectangle 900,300 1500,380 12,12"]
    for row in range(40):
        draw += ["-fill", "rgb(%d,%d,%d)" % (20 + row * 3, 20, 60), "-draw",
                 "text %d,%d 'Lorem ipsum dolor sit amet, consectetur adipiscing elit %d'" % (800, 450 + row * 55, row)]
    session.run(["convert", "-size", "%dx%d" % (WIDTH, HEIGHT), "xc:rgb(60,70,90)", "-font", "DejaVu-Sans", "-pointsize", "28"] + draw
                + ["-depth", "8", path], timeout=120)
    session.run(["display", "-window", "root", path], check_result=False, timeout=120)


def median_ms(values):
    return statistics.median(values) * 1000 if values else float("nan")


def main():
    tarvel_e2e.SCREEN_WIDTH, tarvel_e2e.SCREEN_HEIGHT = WIDTH, HEIGHT
    session = Session("bench-capture", settings={"captureSelectionShortcut": '"key,$@,0015"'})
    session.env["TARVEL_PHASE_LOG"] = "1"
    results = {key: [] for key in ("press", "release", "planes", "canvas", "requested", "frozen", "written", "tool-ended")}
    try:
        paint_root(session)
        # A running copy with its window hidden, as after a start at login.
        session.start("--show")
        session.wait_for_window(timeout=120)
        session.key("Escape")
        session.wait_for_no_window()
        for run in range(RUNS + 1):
            session.run(["xdotool", "mousemove", "0", "0"])
            time.sleep(0.5)
            pressed = time.monotonic()
            session.run(["xdotool", "key", "ctrl+shift+4"])
            shown = wait_for_phase(session, "capture-windows-shown", pressed)
            time.sleep(0.3)
            session.run(["xdotool", "mousedown", "1"])
            for step in range(1, 5):
                session.run(["xdotool", "mousemove", str(WIDTH * step // 4), str(HEIGHT * step // 4)])
            session.run(["xdotool", "mousemove", str(WIDTH), str(HEIGHT)])
            time.sleep(0.2)
            session.run(["xdotool", "mouseup", "1"])
            released = wait_for_phase(session, "capture-released", pressed)
            shown_capture = wait_for_phase(session, "transition-frame", released)
            painted = wait_for_phase(session, "canvas-first-frame", released)
            ready = wait_for_phase(session, "distance-map-ready", released)
            stamps = phase_stamps(session)
            if run > 0:  # the first run warms the caches
                results["press"].append(shown - pressed)
                results["release"].append(shown_capture - released)
                results["planes"].append(max(0.0, ready - shown_capture))
                results["canvas"].append(painted - released)
                requested = first_stamp_after(stamps, "capture-requested", pressed)
                frozen = first_stamp_after(stamps, "capture-frozen", pressed)
                written = first_stamp_after(stamps, "capture-written", released)
                ended = first_stamp_after(stamps, "capture-tool-ended", released)
                if requested and frozen:
                    results["requested"].append(requested - pressed)
                    results["frozen"].append(frozen - requested)
                if written:
                    results["written"].append(written - released)
                if ended:
                    results["tool-ended"].append(ended - released)
            if os.environ.get("TARVEL_BENCH_VERBOSE") == "1":
                for name, seconds in stamps:
                    if seconds >= pressed:
                        print("    %-28s %8.1f ms" % (name, (seconds - pressed) * 1000))
            time.sleep(0.5)
            session.key("Escape", "Escape")
            session.wait_for_no_window()
            # Each run leaves a 59 MB capture; only the newest is needed.
            for folder in session.item_folders()[:-1]:
                shutil.rmtree(folder, ignore_errors=True)
        print("capture on a %dx%d screen, medians of %d runs:" % (WIDTH, HEIGHT, RUNS))
        rows = [
            ("shortcut press -> frozen selection window shown", "press", "goal <= 250 ms"),
            ("    press -> shortcut handled by tarvel", "requested", ""),
            ("    handled -> screens frozen by the helper", "frozen", ""),
            ("mouse release -> canvas window showing the capture", "release", "goal <= 150 ms"),
            ("    release -> capture written", "written", ""),
            ("    release -> helper ended, seen by tarvel", "tool-ended", ""),
            ("    release -> canvas view painted, after the fly-in", "canvas", ""),
            ("canvas shown -> distance planes ready", "planes", "goal <= 50 ms"),
        ]
        for label, key, goal in rows:
            print("  %-54s %7.1f ms  %s" % (label, median_ms(results[key]), goal))
        session.check_logs()
        return 0
    except Failure as failure:
        print("capture benchmark failed: %s" % failure)
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
