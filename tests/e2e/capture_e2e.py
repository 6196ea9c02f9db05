#!/usr/bin/env python3
"""End-to-end tests of screen capture: the real tarvel and its capture helper
on an X server of their own, the screen showing a known picture, driven
with xdotool."""

import os
import plistlib
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarvel_e2e import BLUE, RED, SCREEN_HEIGHT, SCREEN_WIDTH, WHITE, Session, check, log_text, main, wait_until  # noqa: E402

# The picture on the root window: a red and a blue block on white.
RED_BLOCK = (250, 200, 100, 80)
BLUE_BLOCK = (500, 400, 150, 110)
# The rectangle dragged over it, in screen pixels.
DRAG_START = (200, 150)
DRAG_END = (700, 600)

# Ctrl+Shift+4 and Ctrl+Shift+5 in the settings file's form (Ctrl is the
# Command modifier there) and as X key codes and modifiers.
CAPTURE_SHORTCUT = '"key,$@,0015"'
SHOW_SHORTCUT = '"key,$@,0017"'
KEY_4 = 13
CONTROL_SHIFT = 0x5


def paint_root(session):
    """Paints the root window with the picture; answers the picture's path."""
    path = os.path.join(session.root, "root.png")
    draw = []
    for colour, (x, y, width, height) in ((RED, RED_BLOCK), (BLUE, BLUE_BLOCK)):
        draw += ["-fill", "rgb(%d,%d,%d)" % colour, "-draw",
                 "rectangle %d,%d %d,%d" % (x, y, x + width - 1, y + height - 1)]
    session.run(["convert", "-size", "%dx%d" % (SCREEN_WIDTH, SCREEN_HEIGHT), "xc:rgb(%d,%d,%d)" % WHITE]
                + draw + ["-depth", "8", path])
    # display sets the root window's background and ends.
    session.run(["display", "-window", "root", path], check_result=False)
    wait_until(lambda: session.screen().pixel(RED_BLOCK[0] + 1, RED_BLOCK[1] + 1) == RED, 10,
               what="the picture on the root window")
    return path


def rgb_bytes(session, path, crop=None):
    command = ["convert", path]
    if crop:
        command += ["-crop", "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1]), "+repage"]
    return subprocess.run(command + ["-depth", "8", "-alpha", "off", "rgb:-"], capture_output=True, check=True,
                          env=session.env).stdout


def wait_for_capture_windows(session, count=1):
    wait_until(lambda: log_text(session).count("tarvel-phase capture-windows-shown") >= count, 30,
               what="the capture helper's frozen screen")
    time.sleep(0.3)


def is_tips_item(folder):
    path = os.path.join(folder, "info.plist")
    if not os.path.exists(path):
        return False
    with open(path, "rb") as file:
        return plistlib.load(file).get("title") == "Tips"


def new_item_folders(session, before):
    """The items made since, but the tips item of the first start."""
    return [folder for folder in session.item_folders() if folder not in before and not is_tips_item(folder)]


def capture_session(name, settings=None):
    session = Session(name, settings=settings)
    session.env["TARVEL_PHASE_LOG"] = "1"
    picture = paint_root(session)
    return session, picture


def test_capture_selection():
    session, picture = capture_session("capture-selection")
    try:
        before = session.item_folders()
        session.start("--capture")
        wait_for_capture_windows(session)
        session.drag(DRAG_START, DRAG_END, steps=10)
        session.wait_for_window()
        folders = wait_until(lambda: new_item_folders(session, before), 10, what="the new library item")
        check(len(folders) == 1, "%d new items instead of one" % len(folders))
        screenshot = os.path.join(folders[0], "screenshot.tiff")
        check(os.path.isfile(screenshot), "the new item holds no screenshot.tiff")
        width, height = DRAG_END[0] - DRAG_START[0], DRAG_END[1] - DRAG_START[1]
        size = session.run(["identify", "-format", "%w %h", screenshot]).stdout.split()
        check(size == [str(width), str(height)], "the capture is %s, not %dx%d" % ("x".join(size), width, height))
        check(rgb_bytes(session, screenshot) == rgb_bytes(session, picture, DRAG_START + (width, height)),
              "the capture's pixels are not those of the screen")

        # The capture shows at magnification 1 in the overlay: its red block
        # is the only one at full colour (the shroud dims the screen behind).
        session.focus(session.wait_for_window())
        session.key("ctrl+1")
        red = wait_until(lambda: session.screen().block(RED), 20, 0.3, what="the capture's red block on the screen")
        check(red[2:] == RED_BLOCK[2:], "the red block shows as %r" % (red,))
        origin = (red[0] - (RED_BLOCK[0] - DRAG_START[0]), red[1] - (RED_BLOCK[1] - DRAG_START[1]))
        blue = session.screen().block(BLUE)
        check(blue == (origin[0] + BLUE_BLOCK[0] - DRAG_START[0], origin[1] + BLUE_BLOCK[1] - DRAG_START[1])
              + BLUE_BLOCK[2:], "the blue block shows as %r" % (blue,))

        # Measured with the rectangle tool and copied.
        session.key("r")
        session.drag((origin[0] + 10, origin[1] + 20), (origin[0] + 130, origin[1] + 65))
        session.key("ctrl+c")
        wait_until(lambda: session.clipboard_text() == "120 x 45", 20, 0.3,
                   "the clipboard to read the rectangle (it reads %r)" % session.clipboard_text())
        session.check_logs()
    finally:
        session.close()


def test_capture_cancelled():
    session, _ = capture_session("capture-cancelled")
    try:
        before = session.item_folders()
        session.start("--capture")
        wait_for_capture_windows(session)
        session.run(["xdotool", "mousemove", "300", "300"])
        session.key("Escape")
        wait_until(lambda: "tarvel-phase capture-tool-ended" in log_text(session), 20, what="the helper to end")
        time.sleep(0.5)
        check(new_item_folders(session, before) == [], "the cancelled capture left a folder in the library")
        check(not session.visible_windows(), "a window shows after the cancelled capture")
        # A click without a drag selects nothing either.
        code, output = session.start_and_wait("--capture")
        check(code == 0, "the second --capture failed: " + output)
        wait_for_capture_windows(session, 2)
        session.click((400, 400))
        wait_until(lambda: log_text(session).count("tarvel-phase capture-tool-ended") >= 2, 20, what="the helper to end")
        time.sleep(0.5)
        check(new_item_folders(session, before) == [], "a click without a drag left a folder in the library")
        session.check_logs()
    finally:
        session.close()


def test_capture_shortcut():
    session, _ = capture_session("capture-shortcut", {"captureSelectionShortcut": CAPTURE_SHORTCUT})
    try:
        before = session.item_folders()
        session.start("--show")
        session.wait_for_window()
        session.key("Escape")
        session.wait_for_no_window()
        session.key("ctrl+shift+4")
        wait_for_capture_windows(session)
        # A second press while the helper runs starts no second one.
        session.key("ctrl+shift+4")
        time.sleep(1.0)
        check(log_text(session).count("tarvel-phase capture-tool-started") == 1, "a second capture helper started")
        session.drag(DRAG_START, DRAG_END, steps=10)
        session.wait_for_window()
        check(len(new_item_folders(session, before)) == 1, "the shortcut's capture made no item")
        session.check_logs()
    finally:
        session.close()


def test_shortcut_held_by_another_client():
    settings = {"captureSelectionShortcut": CAPTURE_SHORTCUT, "showScreenshotsShortcut": SHOW_SHORTCUT}
    session, _ = capture_session("shortcut-held", settings)
    grabber = session.start_side([os.environ["TARVEL_GRAB_KEY"], str(KEY_4), str(CONTROL_SHIFT)],
                                 stdout=subprocess.PIPE, text=True)
    try:
        check(grabber.stdout.readline().strip() == "grabbed", "the other client could not grab the key")
        session.start("--show")
        session.wait_for_window()
        session.key("Escape")
        session.wait_for_no_window()
        # The other client has Ctrl+Shift+4: Tarvel's registration failed
        # silently, and its other shortcut still works.
        session.key("ctrl+shift+4")
        time.sleep(1.0)
        check("capture-shortcut-pressed" not in log_text(session), "Tarvel got a key another client holds")
        session.key("ctrl+shift+5")
        session.wait_for_window()
        session.check_logs()
        check("BadAccess" not in log_text(session) and "[ShortcutManager]" not in log_text(session),
              "the refused grab was reported")
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main({
        "capture-selection": test_capture_selection,
        "capture-cancelled": test_capture_cancelled,
        "capture-shortcut": test_capture_shortcut,
        "shortcut-held-by-another-client": test_shortcut_held_by_another_client,
    }))
