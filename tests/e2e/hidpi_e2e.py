#!/usr/bin/env python3
"""End-to-end tests on screens of scale 1.5 and 2 (QT_SCREEN_SCALE_FACTORS):
one screenshot pixel at magnification 1 is one device pixel, and the
pointer, which xdotool moves in device pixels as X11 counts them, must
measure the pixel it is on, the odd ones between two points included."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarvel_e2e import Session, check, main, wait_until  # noqa: E402

# Rectangles dragged between odd device pixels of the picture, and what
# they must save and copy.
RECTANGLE_DRAGS = [
    ((101, 51), (201, 151), (101.0, 51.0, 100.0, 100.0)),
    ((31, 171), (64, 188), (31.0, 171.0, 33.0, 17.0)),
]

# Grapples placed on odd columns (vertical) and odd rows (horizontal, with
# the option key) of the fixture's red block (50…149 × 40…119) and blue
# block (200…349 × 150…259), and the lines they must save.
GRAPPLES = [
    ((101, 81), False, (101.0, 40.0, 1.0, 80.0)),
    ((201, 205), False, (201.0, 150.0, 1.0, 110.0)),
    ((251, 171), True, (200.0, 171.0, 150.0, 1.0)),
]


def session_at_scale(name, scale, tool):
    """A windowed session on a screen of the scale showing the fixture at
    magnification 1 with the tool's key pressed; answers the session and
    where the fixture's origin is on the screen, in device pixels."""
    session = Session("%s-%s" % (name, scale), overlay=False)
    session.env["QT_SCREEN_SCALE_FACTORS"] = scale
    session.start(session.fixture)
    window = session.wait_for_window()
    session.focus(window)
    session.key(tool, "ctrl+1")
    return session, session.canvas_origin()


def on_screen(origin, pixel):
    return (origin[0] + pixel[0], origin[1] + pixel[1])


def wait_for_clipboard(session, expected):
    return wait_until(lambda: session.clipboard_text() == expected, 20, 0.3,
                      "the clipboard to read %r (it reads %r)" % (expected, session.clipboard_text()))


def fixture_canvas(session):
    """The saved canvas of the fixture's item, once the window has hidden."""
    folder = wait_until(session.item_showing_fixture, 10, what="the fixture's library item")
    return folder, session.canvas_of_item(folder) or {}


def saved_lines(session, folder):
    canvas = session.canvas_of_item(folder) or {}
    return [(line["x"], line["y"], line["width"], line["height"]) for line in canvas.get("lines", [])]


def test_rectangles(scale):
    def run():
        session, origin = session_at_scale("hidpi-rectangles", scale, "r")
        try:
            for start, end, rect in RECTANGLE_DRAGS:
                session.drag(on_screen(origin, start), on_screen(origin, end))
                # The new rectangle is selected: its copy is its size.
                session.key("ctrl+c")
                wait_for_clipboard(session, "%d x %d" % (rect[2], rect[3]))
                session.key("Escape")
            session.key("Escape")
            session.wait_for_no_window()
            folder, _ = fixture_canvas(session)
            expected = sorted(rect for _, _, rect in RECTANGLE_DRAGS)
            wait_until(lambda: sorted(session.saved_rectangles(folder)) == expected, 10, 0.2,
                       "the rectangles %r in info.plist (saved: %r)" % (expected, session.saved_rectangles(folder)))
            session.check_logs()
        finally:
            session.close()
    return run


def test_grapples(scale):
    def run():
        session, origin = session_at_scale("hidpi-grapples", scale, "g")
        try:
            for pixel, horizontal, line in GRAPPLES:
                point = on_screen(origin, pixel)
                # Hover first, so that the distance planes are ready and the
                # preview shows where the grapple will go.
                session.run(["xdotool", "mousemove", str(point[0]), str(point[1])])
                time.sleep(1.0)
                if horizontal:
                    session.run(["xdotool", "keydown", "alt"])
                    time.sleep(0.3)
                session.click(point)
                if horizontal:
                    session.run(["xdotool", "keyup", "alt"])
                    time.sleep(0.3)
                # A placed grapple is not selected; a click on it selects it.
                session.click(point)
                session.key("ctrl+c")
                length = line[3] if line[2] == 1 else line[2]
                wait_for_clipboard(session, "%d" % length)
            session.key("Escape", "Escape")
            session.wait_for_no_window()
            folder, _ = fixture_canvas(session)
            expected = sorted(line for _, _, line in GRAPPLES)
            wait_until(lambda: sorted(saved_lines(session, folder)) == expected, 10, 0.2,
                       "the grapples %r in info.plist (saved: %r)" % (expected, saved_lines(session, folder)))
            session.check_logs()
        finally:
            session.close()
    return run


CASES = {}
for scale in ("1.5", "2"):
    CASES["hidpi-rectangles-" + scale] = test_rectangles(scale)
    CASES["hidpi-grapples-" + scale] = test_grapples(scale)

if __name__ == "__main__":
    sys.exit(main(CASES))
