#!/usr/bin/env python3
"""End-to-end test of the preferences window: opened from the tray icon's
menu, a new capture shortcut recorded by pressing it, and that shortcut
starting a capture at once."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarvel_e2e import Session, check, log_text, main, wait_until  # noqa: E402
from capture_e2e import CAPTURE_SHORTCUT, wait_for_capture_windows  # noqa: E402
from shell_e2e import choose, open_tray_menu, settings_text, start_in_tray  # noqa: E402

# The recorder's pill is white in its middle rows; nothing else in the
# window is.
PILL_WHITE = (255, 255, 255)
# Where the Keyboard item sits in the window's toolbar (the third of three
# items with their titles under the icons).
KEYBOARD_ITEM = (190, 30)


def wait_for_preferences_window(session, title):
    return wait_until(lambda: session.visible_windows("^" + title), 20, what="the preferences window (%s)" % title)[0]


def capture_starts(session):
    return log_text(session).count("tarvel-phase capture-windows-shown")


def test_record_capture_shortcut():
    # Ctrl+Shift+4 is the capture shortcut to begin with.
    session = Session("preferences-shortcut", settings={"iconMode": 0, "captureSelectionShortcut": CAPTURE_SHORTCUT})
    try:
        process, icon = start_in_tray(session)

        # Preferences…, the fourth item.
        open_tray_menu(session, icon)
        choose(session, ["Down"] * 4)
        window = wait_for_preferences_window(session, "General")
        x, y, width, height = session.window_geometry(window)
        session.click((x + KEYBOARD_ITEM[0], y + KEYBOARD_ITEM[1]))
        wait_for_preferences_window(session, "Keyboard")
        time.sleep(0.5)

        pill = wait_until(lambda: session.screen().block(PILL_WHITE, area=(x, y, x + width, y + height)), 10,
                          what="the capture shortcut's recorder")
        session.click((pill[0] + 20, pill[1] + pill[3] // 2))

        # While recording, the current capture shortcut is recorded, not run.
        session.key("ctrl+shift+4")
        time.sleep(1.0)
        check(capture_starts(session) == 0, "the capture shortcut ran while it was being recorded")
        session.key("ctrl+shift+6")
        wait_until(lambda: re.search(r'captureSelectionShortcut="?key,\$@,0016', settings_text(session)), 10,
                   what="the new shortcut in the settings (they read %r)" % settings_text(session))
        session.key("Escape")
        time.sleep(0.5)

        # The old shortcut no longer captures; the new one does, at once.
        session.key("ctrl+shift+4")
        time.sleep(1.0)
        check(capture_starts(session) == 0, "the old shortcut still captures")
        session.key("ctrl+shift+6")
        wait_for_capture_windows(session)
        session.key("Escape")
        wait_until(lambda: "tarvel-phase capture-tool-ended" in log_text(session), 20, what="the helper to end")

        code, output = session.start_and_wait("--quit")
        check(code == 0, "tarvel --quit failed: " + output)
        process.wait(30)
        session.check_logs()
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main({"preferences-record-capture-shortcut": test_record_capture_shortcut}))
