#!/usr/bin/env python3
"""End-to-end tests of the application shell: the tray icon in Debian's
trayer, its menu, the first-start arrow, the task bar, the command line with
its hand-over to the running copy, and crash reports."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarvel_e2e import Failure, Session, check, log_text, main, wait_until  # noqa: E402
from capture_e2e import new_item_folders, paint_root, wait_for_capture_windows  # noqa: E402

ARROW_NAME = "^Tarvel Tutorial Arrow"


def start_tray(session):
    """Starts trayer along the top edge, at the right; answers its process."""
    check(shutil.which("trayer"), "trayer is not installed (scripts/deps installs it)")
    tray = session.start_side(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28",
                               "--SetDockType", "true", "--transparent", "false"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: tray_panel_lines(session) is not None, 20, what="trayer's panel")
    return tray


def tray_panel_lines(session):
    """The lines of the window tree under trayer's panel, or None."""
    tree = session.run(["xwininfo", "-root", "-tree"], check_result=False).stdout.splitlines()
    for index, line in enumerate(tree):
        if '("panel" "trayer")' in line:
            depth = len(line) - len(line.lstrip())
            lines = []
            for child in tree[index + 1:]:
                if child.strip() and len(child) - len(child.lstrip()) <= depth:
                    break
                lines.append(child)
            return lines
    return None


def tray_icon(session):
    """Tarvel's icon docked in the tray and mapped, so that it takes clicks:
    (x, y, width, height) on the screen, or None."""
    for line in tray_panel_lines(session) or []:
        match = re.search(r'^\s*(0x[0-9a-f]+) .*?\("tarvel" "tarvel"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                          line)
        if match:
            state = session.run(["xwininfo", "-id", match.group(1)], check_result=False).stdout
            if "IsViewable" not in state:
                return None
            width, height, x, y = (int(value) for value in match.groups()[1:])
            return (x, y, width, height)
    return None


def wait_for_tray_icon(session):
    """The icon once it has settled: trayer lays its panel out again after an
    icon docks, so a place read at once may be stale by the time of a click."""
    seen = []

    def settled():
        icon = tray_icon(session)
        seen.append(icon)
        return icon if icon and seen[-3:] == [icon] * 3 else None
    return wait_until(settled, 30, interval=0.2, what="Tarvel's icon in the tray")


def start_in_tray(session):
    """Paints the root window, starts trayer and then tarvel, with phase
    stamps, and waits for its icon in the tray; answers (process, icon)."""
    session.env["TARVEL_PHASE_LOG"] = "1"
    paint_root(session)
    start_tray(session)
    process = session.start()
    return process, wait_for_tray_icon(session)


def canvas_windows(session):
    """Tarvel's visible windows named "Tarvel", but the tray icon's."""
    in_tray = set()
    for line in tray_panel_lines(session) or []:
        match = re.match(r"\s*(0x[0-9a-f]+)", line)
        if match:
            in_tray.add(int(match.group(1), 16))
    return [window for window in session.visible_windows() if int(window) not in in_tray]


def visible_windows_of_tarvel(session):
    result = session.run(["xdotool", "search", "--onlyvisible", "--classname", "tarvel"], check_result=False)
    return set(line for line in result.stdout.split() if line)


def open_tray_menu(session, icon):
    """Right-clicks the icon; answers the menu's window. On a loaded machine a
    click can land before the icon takes input, or where the icon was before
    the panel moved it, so a click that opens nothing is made again at the
    icon's present place."""
    before = visible_windows_of_tarvel(session)

    def menu():
        for window in visible_windows_of_tarvel(session) - before:
            x, y, width, height = session.window_geometry(window)
            # The menu's items: taller than the icon, not the arrow.
            if height > 150 and width > 100 and not session.visible_windows(ARROW_NAME).count(window):
                return window
        return None

    for attempt in range(3):
        icon = tray_icon(session) or icon
        session.run(["xdotool", "mousemove", str(icon[0] + icon[2] // 2), str(icon[1] + icon[3] // 2)])
        time.sleep(0.2)
        session.run(["xdotool", "click", "3"])
        try:
            return wait_until(menu, 8, what="the tray icon's menu")
        except Failure:
            if attempt == 2:
                raise


def choose(session, keys):
    """Picks a menu item with the keyboard: Down from the top, Up from the end."""
    session.key(*keys, "Return", pause=0.15)


def settings_text(session):
    path = os.path.join(session.env["XDG_CONFIG_HOME"], "tarvel", "tarvel.ini")
    with open(path) as file:
        return file.read()


def window_state(session, window):
    return session.run(["xprop", "-id", window, "_NET_WM_STATE"], check_result=False).stdout


def test_tray_menu_and_arrow():
    session = Session("tray-menu", settings={"iconMode": 0})
    try:
        process, icon = start_in_tray(session)
        # The first start points at the icon from just below it.
        arrow = wait_until(lambda: session.visible_windows(ARROW_NAME), 20, what="the tutorial arrow")[0]
        rising_y = session.window_geometry(arrow)[1]
        time.sleep(1.3)
        x, y, width, height = session.window_geometry(arrow)
        check(rising_y > y, "the arrow did not rise to its place (%d, then %d)" % (rising_y, y))
        check(icon[1] + icon[3] <= y <= icon[1] + 2 * icon[3], "the arrow rests at %d, not below the icon at %s" % (y, icon))
        check(x <= icon[0] + icon[2] // 2 <= x + width, "the arrow is not under the icon")
        check(not canvas_windows(session), "the first start showed a window besides the tray icon")

        # Opening the menu takes the arrow away for good.
        open_tray_menu(session, icon)
        wait_until(lambda: not session.visible_windows(ARROW_NAME), 10, what="the arrow to go")
        check(re.search(r"did-show-arrow=\S*true", settings_text(session)), "opening the menu was not written down")

        # Show Screenshots: the tips item of the first start.
        choose(session, ["Down", "Down"])
        wait_until(lambda: canvas_windows(session), 30, what="the screenshots")
        session.key("Escape")
        wait_until(lambda: not canvas_windows(session), 30, what="the screenshots to go")

        # Capture Screen Region: the capture helper, then the new capture.
        before = session.item_folders()
        open_tray_menu(session, icon)
        choose(session, ["Down"])
        wait_for_capture_windows(session)
        session.drag((200, 150), (700, 600), steps=10)
        wait_until(lambda: canvas_windows(session), 30, what="the capture")
        check(len(new_item_folders(session, before)) == 1, "the menu's capture made no item")
        session.key("Escape")
        wait_until(lambda: not canvas_windows(session), 30, what="the capture to go")

        # Quit Tarvel, the menu's last item.
        open_tray_menu(session, icon)
        choose(session, ["Up"])
        process.wait(30)
        check(process.returncode == 0, "quitting from the menu ended with status %d" % process.returncode)

        # After a restart the icon is back, the arrow is not.
        again = session.start()
        wait_for_tray_icon(session)
        time.sleep(3)
        check(not session.visible_windows(ARROW_NAME), "the arrow came back after a restart")
        code, output = session.start_and_wait("--quit")
        check(code == 0, "tarvel --quit failed: " + output)
        again.wait(30)
        session.check_logs()
    finally:
        session.close()


def test_task_bar():
    """As an accessory (tray icon only) Tarvel's windows skip the task bar;
    with the dock icon, or without a tray to find Tarvel in, they don't."""
    cases = (
        ("tray, icon only", 0, True, True),
        ("tray, dock icon and tray icon", 2, True, False),
        ("no tray, icon only", 0, False, False),
    )
    for name, mode, with_tray, skips in cases:
        session = Session("task-bar", overlay=False, settings={"iconMode": mode})
        try:
            if with_tray:
                start_tray(session)
            session.start(session.fixture)
            window = wait_until(lambda: canvas_windows(session), 60, what="the canvas window")[0]
            time.sleep(0.5)
            state = window_state(session, window)
            check(("_NET_WM_STATE_SKIP_TASKBAR" in state) == skips, "%s: the window's state is %s" % (name, state.strip()))
            if not with_tray:
                check(log_text(session).count("There is no system tray") == 1, "%s: the missing tray was not logged once" % name)
            session.check_logs()
        finally:
            session.close()


def test_command_line():
    session = Session("command-line")
    try:
        def run(*arguments):
            result = subprocess.run([session.executable, *arguments], env=session.env, capture_output=True, text=True,
                                    timeout=60)
            return result.returncode, result.stdout, result.stderr

        code, out, err = run("--version")
        check(code == 0 and re.fullmatch(r"tarvel \d+(\.\d+)+\n", out), "--version: %d %r" % (code, out))
        code, out, err = run("--help")
        check(code == 0 and "--preferences" in out and "--quit" in out, "--help: %d %r" % (code, out))
        code, out, err = run("--frobnicate")
        check(code == 2 and "unknown option --frobnicate" in err and "Usage:" in err, "an unknown option: %d %r" % (code, err))
        code, out, err = run("--show", "--quit")
        check(code == 2, "two commands at once: %d" % code)
        # With nothing running there is nothing to quit.
        code, out, err = run("--quit")
        check(code == 0, "--quit without a running copy: %d %r" % (code, err))
        missing = [os.path.join(session.root, name) for name in ("one.png", "two.png")]
        code, out, err = run(*missing)
        lines = [line for line in err.splitlines() if line.startswith("tarvel:")]
        check(code == 1 and len(lines) == 2 and all(path in err for path in missing), "unopenable files: %d %r" % (code, err))

        # A crash report left by an earlier run is noticed once and kept.
        reports = os.path.join(session.env["XDG_DATA_HOME"], "tarvel", "Crash Reports")
        os.makedirs(reports, exist_ok=True)
        old_report = os.path.join(reports, "tarvel-20260101-120000-0000042.crash")
        with open(old_report, "w") as file:
            file.write("Tarvel crash report\n")

        process = session.start("--background")
        wait_until(lambda: old_report in log_text(session), 20, what="the old crash report in the log")
        check(not session.visible_windows(), "--background showed a window")
        for arguments, what in ((("--show",), "the screenshots"), (("--preferences",), "the settings")):
            code, output = session.start_and_wait(*arguments)
            check(code == 0, " ".join(arguments) + " failed: " + output)
        session.wait_for_window()
        wait_until(lambda: session.visible_windows("^General"), 20, what="the preferences window")
        code, output = session.start_and_wait("--background")
        check(code == 0, "--background with a running copy: " + output)
        code, output = session.start_and_wait(session.fixture, os.path.join(session.root, "absent.png"))
        check(code == 0, "a start with one good file failed: " + output)
        code, output = session.start_and_wait("--quit")
        check(code == 0, "--quit failed: " + output)
        process.wait(30)
        check(process.returncode == 0, "the running copy ended with status %d" % process.returncode)
        check(os.path.exists(old_report), "the old crash report was not kept")

        # A crash of the next run leaves its report; the one after says so.
        crashing = session.start("--background")
        time.sleep(3)
        check(crashing.poll() is None, "the next run ended early")
        crashing.send_signal(signal.SIGSEGV)
        crashing.wait(30)
        check(crashing.returncode == -signal.SIGSEGV, "the crash ended with status %d" % crashing.returncode)
        new_reports = [name for name in os.listdir(reports) if name.endswith(".crash")
                       and os.path.join(reports, name) != old_report]
        check(len(new_reports) == 1, "the crash left %d reports" % len(new_reports))
        with open(os.path.join(reports, new_reports[0])) as file:
            report = file.read()
        check("Signal: 11 (SIGSEGV)" in report and "Backtrace:" in report, "the report reads:\n" + report)
        session.processes.remove(crashing)
        session.logs.pop()

        last = session.start("--background")
        wait_until(lambda: new_reports[0] in log_text(session), 20, what="the new report in the log")
        check(log_text(session).count(old_report) == 1, "the old report was noticed twice")
        code, output = session.start_and_wait("--quit")
        last.wait(30)
        session.check_logs()
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main({
        "shell-tray-menu-and-arrow": test_tray_menu_and_arrow,
        "shell-task-bar": test_task_bar,
        "shell-command-line": test_command_line,
    }))
