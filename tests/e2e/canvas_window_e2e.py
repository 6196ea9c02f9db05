#!/usr/bin/env python3
"""End-to-end tests of the canvas window: the real tarvel program on an X
server of its own, driven with the keyboard and the mouse."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarvel_e2e import (FIXTURE_SIZE, SCREEN_HEIGHT, SCREEN_WIDTH, Session, check, main, png_size,  # noqa: E402
                        wait_until)

# A rectangle of 120 × 45 pixels, drawn from this fixture pixel.
RECTANGLE_START = (100, 150)
RECTANGLE_SIZE = (120, 45)


def session_with_fixture(name, overlay=True, settings=None):
    """A session whose tarvel shows the fixture at magnification 1 with the
    rectangle tool selected; answers the session, the process and where
    the fixture's origin is on the screen."""
    session = Session(name, overlay=overlay, settings=settings)
    process = session.start(session.fixture)
    window = session.wait_for_window()
    origin = session.show_fixture_at_magnification_one(window, "r", "ctrl+1")
    return session, process, window, origin


def screen_point(origin, canvas_point):
    return (origin[0] + canvas_point[0], origin[1] + canvas_point[1])


def draw_rectangle(session, origin, start=RECTANGLE_START, size=RECTANGLE_SIZE):
    session.drag(screen_point(origin, start), screen_point(origin, (start[0] + size[0], start[1] + size[1])))


def wait_for_clipboard(session, expected):
    return wait_until(lambda: session.clipboard_text() == expected, 20, 0.3,
                      "the clipboard to read %r (it reads %r)" % (expected, session.clipboard_text()))


def hide_with_escape(session, presses=2):
    # The first Escape unselects the new rectangle, the second hides.
    for _ in range(presses):
        session.key("Escape")
    session.wait_for_no_window()


def fixture_item(session):
    return wait_until(session.item_showing_fixture, 10, what="the fixture's library item")


def wait_for_saved(session, folder, expected, what):
    return wait_until(lambda: sorted(session.saved_rectangles(folder)) == sorted(expected), 10, 0.2,
                      "%s (saved: %r)" % (what, session.saved_rectangles(folder)))


def copy_the_shown_rectangle(session):
    """Selects the rectangle drawn by draw_rectangle in the shown capture at
    magnification 1 and checks its copy text."""
    window = session.wait_for_window()
    origin = session.show_fixture_at_magnification_one(window, "v", "ctrl+1")
    session.click(screen_point(origin, (RECTANGLE_START[0] + 60, RECTANGLE_START[1] + 20)))
    session.key("ctrl+c")
    wait_for_clipboard(session, "120 x 45")


def test_windowed_window():
    session = Session("windowed", overlay=False)
    try:
        session.start(session.fixture)
        window = session.wait_for_window()
        x, y, width, height = session.window_geometry(window)
        # An ordinary window of the default size, centred, with the menu bar
        # and the top bar above the canvas.
        check(abs(width - 800) <= 2 and abs(height - 600) <= 2, "the window is %dx%d, not 800x600" % (width, height))
        check(x > 0 and y > 0 and x + width < SCREEN_WIDTH and y + height < SCREEN_HEIGHT,
              "the window is not inside the screen: %r" % ((x, y, width, height),))
        origin = session.show_fixture_at_magnification_one(window, "ctrl+1")
        check(x <= origin[0] < x + width and y <= origin[1] < y + height, "the fixture is not inside the window")
        # Ctrl+W hides the window; Tarvel keeps running for the next start.
        session.key("ctrl+w")
        session.wait_for_no_window()
        code, output = session.start_and_wait()
        check(code == 0, "the second start failed: " + output)
        session.wait_for_window()
        session.check_logs()
    finally:
        session.close()


def test_overlay_window():
    session, _, window, origin = session_with_fixture("overlay")
    try:
        geometry = session.window_geometry(window)
        check(geometry == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), "the overlay does not cover the screen: %r" % (geometry,))
        screen = session.screen()
        # The shroud around the panel and the dark panel itself.
        check(screen.pixel(4, 4) != screen.pixel(200, 200), "no panel shows over the shroud")
        check(origin[0] > 16 and origin[1] > 16, "the canvas lies outside the panel")
        session.check_logs()
    finally:
        session.close()


def test_rectangle_copy():
    session, _, _, origin = session_with_fixture("rectangle-copy")
    try:
        draw_rectangle(session, origin)
        session.key("ctrl+c")
        wait_for_clipboard(session, "120 x 45")
        # With nothing selected the whole screenshot is copied as an image.
        session.key("Escape", "ctrl+c")
        wait_until(lambda: "image/png" in session.clipboard_targets(), 20, 0.3, "an image on the clipboard")
        session.check_logs()
    finally:
        session.close()


def test_hide_and_show_again():
    session, process, _, origin = session_with_fixture("hide-and-show")
    try:
        draw_rectangle(session, origin)
        hide_with_escape(session)
        folder = fixture_item(session)
        wait_for_saved(session, folder, [(100.0, 150.0, 120.0, 45.0)], "the rectangle in info.plist after Escape")

        # A second start hands over to the running copy, which shows the
        # capture again with its measurement.
        code, output = session.start_and_wait()
        check(code == 0, "the second start failed: " + output)
        copy_the_shown_rectangle(session)

        # Quitting saves too, and a fresh start shows the newest capture
        # with what was measured on it.
        session.stop(process)
        session.start()
        copy_the_shown_rectangle(session)
        session.check_logs()
    finally:
        session.close()


def test_export_png():
    session, _, window, origin = session_with_fixture("export")
    try:
        draw_rectangle(session, origin)
        target = os.path.join(session.root, "exported.png")
        session.key("ctrl+s")
        dialog = wait_until(lambda: session.visible_windows("^Export$"), 30, what="the save dialog")[0]
        session.focus(dialog)
        # The file name field has the focus, holding the proposed name.
        session.key("ctrl+a")
        session.type_text(target)
        session.key("Return")
        wait_until(lambda: os.path.exists(target), 20, what="the exported file")
        # At magnification 1 the canvas view is the screenshot's size.
        check(png_size(target) == FIXTURE_SIZE, "the PNG is %dx%d, not %dx%d" % (png_size(target) + FIXTURE_SIZE))
        check(session.visible_windows(), "the canvas window went away after the export")
        session.check_logs()
    finally:
        session.close()


def test_keys_change_rectangle():
    session, _, _, origin = session_with_fixture("keys")
    try:
        draw_rectangle(session, origin)
        x, y = RECTANGLE_START
        width, height = RECTANGLE_SIZE
        # Ctrl+D: a copy 10 pixels right of and below the rectangle, selected.
        session.key("ctrl+d")
        # Right moves it by 1, Shift+Down by 10.
        session.key("Right", "shift+Down")
        # Ctrl+Right selects its right edge; Shift+Right then widens it by 10.
        session.key("ctrl+Right", "shift+Right")
        # Ctrl+Left from the right edge jumps to the left edge; Left moves
        # that edge out by 1.
        session.key("ctrl+Left", "Left")
        # Ctrl+Down from the left edge picks the bottom-left corner; Up then
        # moves the bottom edge up by 1.
        session.key("ctrl+Down", "Up")
        session.key("ctrl+c")
        copy = (x + 10 + 1 - 1, y + 10 + 10, width + 10 + 1, height - 1)
        wait_for_clipboard(session, "%d x %d" % (copy[2], copy[3]))

        # Undo takes back the last change, redo puts it back.
        session.key("ctrl+z", "ctrl+c")
        wait_for_clipboard(session, "%d x %d" % (copy[2], copy[3] + 1))
        session.key("ctrl+shift+z", "ctrl+c")
        wait_for_clipboard(session, "%d x %d" % (copy[2], copy[3]))

        # Escape clears the edge, then the selection, then hides.
        hide_with_escape(session, presses=3)
        folder = fixture_item(session)
        wait_for_saved(session, folder, [(float(x), float(y), float(width), float(height)),
                                         tuple(float(v) for v in copy)], "both rectangles in info.plist")
        session.check_logs()
    finally:
        session.close()


def test_delete_last_capture_hides():
    session, process, _, _ = session_with_fixture("delete-last")
    try:
        # The library holds the tips of a first start and the fixture.
        wait_until(lambda: len(session.item_folders()) == 2, 10, what="two library items")
        session.key("ctrl+BackSpace")
        wait_until(lambda: len(session.item_folders()) == 1, 10, what="the fixture's item to be deleted")
        check(session.visible_windows(), "the window hid while a capture was left")
        session.key("ctrl+BackSpace")
        wait_until(lambda: not session.item_folders(), 10, what="the last item to be deleted")
        session.wait_for_no_window()
        check(process.poll() is None, "tarvel ended when the library became empty")
        session.check_logs()
    finally:
        session.close()


def test_second_start_hands_over_files():
    session, process, _, _ = session_with_fixture("hand-over")
    try:
        other = os.path.join(session.root, "other.png")
        from tarvel_e2e import write_png
        write_png(other, 64, 32, lambda x, y: (10, 200, 30))
        before = len(session.item_folders())
        code, output = session.start_and_wait(other)
        check(code == 0, "handing over a file failed: " + output)
        wait_until(lambda: len(session.item_folders()) == before + 1, 10, what="the handed-over file in the library")
        check(process.poll() is None, "the running copy ended")
        # A file that is no image is refused, and the start says so.
        text = os.path.join(session.root, "notes.txt")
        with open(text, "w") as file:
            file.write("not an image\n")
        code, output = session.start_and_wait(text)
        check(code == 1 and "notes.txt" in output, "a file that is no image was not refused: %d %s" % (code, output))
        check(len(session.item_folders()) == before + 1, "the refused file reached the library")
        session.check_logs()
    finally:
        session.close()


CASES = {
    "windowed-window": test_windowed_window,
    "overlay-window": test_overlay_window,
    "rectangle-copy": test_rectangle_copy,
    "hide-and-show-again": test_hide_and_show_again,
    "export-png": test_export_png,
    "keys-change-rectangle": test_keys_change_rectangle,
    "delete-last-capture-hides": test_delete_last_capture_hides,
    "second-start-hands-over-files": test_second_start_hands_over_files,
}

if __name__ == "__main__":
    time.sleep(0)
    sys.exit(main(CASES))
