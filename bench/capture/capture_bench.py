#!/usr/bin/env python3
"""Capture latency on a 5120 x 2880 screen: the real tarvel and its capture
helper on a private Xvfb, driven with xdotool, timed by the phase stamps
both programs print when TARVEL_PHASE_LOG=1 (one monotonic clock for every
process of the machine, the clock of Python's time.monotonic too).

Prints the medians of the runs:
- shortcut press -> frozen selection window on screen (goal <= 250 ms),
- mouse release on a full-screen selection -> canvas window showing the
  capture (goal <= 150 ms),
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

from tarvel_e2e import Failure, Session, wait_until  # noqa: E402
import tarvel_e2e  # noqa: E402

WIDTH, HEIGHT = 5120, 2880
RUNS = int(os.environ.get("TARVEL_BENCH_RUNS", "7"))


def phases(session):
    """Every phase stamp in the logs, as (name, seconds) in log order."""
    stamps = []
    for log in session.logs:
        log.flush()
        log.seek(0)
        for line in log:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "tarvel-phase":
                stamps.append((parts[1], int(parts[2]) / 1e6))
    return stamps


def first_after(stamps, name, after):
    for stamp_name, seconds in stamps:
        if stamp_name == name and seconds >= after:
            return seconds
    return None


def wait_for_phase(session, name, after, timeout=30):
    return wait_until(lambda: first_after(phases(session), name, after), timeout, 0.02, "phase " + name)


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
    results = {key: [] for key in ("press", "release", "planes", "requested", "frozen", "written", "tool-ended")}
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
            painted = wait_for_phase(session, "canvas-painted", released)
            ready = wait_for_phase(session, "distance-map-ready", released)
            stamps = phases(session)
            if run > 0:  # the first run warms the caches
                results["press"].append(shown - pressed)
                results["release"].append(painted - released)
                results["planes"].append(max(0.0, ready - painted))
                requested = first_after(stamps, "capture-requested", pressed)
                frozen = first_after(stamps, "capture-frozen", pressed)
                written = first_after(stamps, "capture-written", released)
                ended = first_after(stamps, "capture-tool-ended", released)
                if requested and frozen:
                    results["requested"].append(requested - pressed)
                    results["frozen"].append(frozen - requested)
                if written:
                    results["written"].append(written - released)
                if ended:
                    results["tool-ended"].append(ended - released)
            time.sleep(0.5)
            session.key("Escape", "Escape")
            session.wait_for_no_window()
            # Each run leaves a 59 MB capture; only the newest is needed.
            for folder in session.item_folders()[:-1]:
                shutil.rmtree(folder, ignore_errors=True)
        print("capture on a %dx%d screen, medians of %d runs:" % (WIDTH, HEIGHT, RUNS))
        print("  shortcut press -> frozen selection window shown: %7.1f ms  (goal <= 250 ms)" % median_ms(results["press"]))
        print("      press -> shortcut handled by tarvel:        %7.1f ms" % median_ms(results["requested"]))
        print("      handled -> screens frozen by the helper:     %7.1f ms" % median_ms(results["frozen"]))
        print("  mouse release -> canvas window painted:          %7.1f ms  (goal <= 150 ms)" % median_ms(results["release"]))
        print("      release -> capture written:                  %7.1f ms" % median_ms(results["written"]))
        print("      release -> helper ended, seen by tarvel:     %7.1f ms" % median_ms(results["tool-ended"]))
        print("  canvas painted -> distance planes ready:         %7.1f ms  (goal <= 50 ms)" % median_ms(results["planes"]))
        session.check_logs()
        return 0
    except Failure as failure:
        print("capture benchmark failed: %s" % failure)
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
