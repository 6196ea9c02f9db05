#!/usr/bin/env python3
"""End-to-end tests of the installed tree: the Debian package CPack makes of
the test build, unpacked into a temporary root, and `cmake --install` into a
prefix of its own. Each is checked file by file and run from where it lies,
far from the build tree, so that the capture helper must be found relative
to the installed tarvel."""

import configparser
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarvel_e2e import RED, Failure, Session, check, log_text, main, png_size, wait_until  # noqa: E402

BUILD_DIR = os.environ.get("TARVEL_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("TARVEL_SOURCE_DIR", "")
APP_ID = os.environ.get("TARVEL_APP_ID", "")
VERSION = os.environ.get("TARVEL_VERSION", "")
PACKAGE_VERSION = os.environ.get("TARVEL_PACKAGE_VERSION", "")

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
HELPER = "libexec/tarvel/tarvel-screencapture"


def run(command, **arguments):
    result = subprocess.run(command, capture_output=True, text=True, timeout=arguments.pop("timeout", 240),
                            **arguments)
    if result.returncode != 0:
        raise Failure("%s failed (%d): %s" % (" ".join(command), result.returncode,
                                              (result.stdout + result.stderr).strip()[-3000:]))
    return result


def installed_files(manual):
    """Every file the installed tree must hold, relative to its prefix."""
    files = ["bin/tarvel", HELPER,
             "share/applications/%s.desktop" % APP_ID,
             "share/metainfo/%s.metainfo.xml" % APP_ID,
             "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
             "share/doc/tarvel/copyright",
             manual]
    files += ["share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID) for size in ICON_SIZES]
    files.append("share/icons/hicolor/symbolic/apps/%s-symbolic.svg" % APP_ID)
    return files


def check_tree(prefix, manual):
    for name in installed_files(manual):
        path = os.path.join(prefix, name)
        check(os.path.isfile(path), "the installed tree has no " + name)
    for name in ("bin/tarvel", HELPER):
        check(os.access(os.path.join(prefix, name), os.X_OK), name + " is not executable")
    for name, source in (("share/icons/hicolor/scalable/apps/%s.svg" % APP_ID, "resources/desktop/tarvel.svg"),
                         ("share/icons/hicolor/symbolic/apps/%s-symbolic.svg" % APP_ID,
                          "resources/app/StatusBarIcon.svg")):
        with open(os.path.join(prefix, name), "rb") as installed, open(os.path.join(SOURCE_DIR, source), "rb") as drawn:
            check(installed.read() == drawn.read(), name + " is not the drawing " + source)
    for size in ICON_SIZES:
        path = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID))
        check(png_size(path) == (size, size), "the %d px icon is %r" % (size, png_size(path)))


def check_desktop_entry(prefix):
    path = os.path.join(prefix, "share/applications/%s.desktop" % APP_ID)
    run(["desktop-file-validate", path])
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    main_group = entry["Desktop Entry"]
    expected = {
        "Name": "Tarvel",
        "GenericName": "Screen Ruler",
        "Exec": "tarvel %F",
        "Icon": APP_ID,
        "MimeType": "image/png;image/tiff;",
        "Categories": "Graphics;Utility;",
        "StartupNotify": "false",
        # The windows' WM_CLASS, by which task bars find the entry's icon.
        "StartupWMClass": "tarvel",
    }
    for key, value in expected.items():
        check(main_group.get(key) == value, "the desktop entry's %s is %r, not %r" % (key, main_group.get(key), value))
    check(main_group.get("Comment"), "the desktop entry has no Comment")
    actions = [action for action in main_group.get("Actions", "").split(";") if action]
    commands = {entry["Desktop Action " + action]["Name"]: entry["Desktop Action " + action]["Exec"]
                for action in actions}
    check(commands == {"Capture": "tarvel --capture", "Show Screenshots": "tarvel --show"},
          "the desktop entry's actions are %r" % commands)


def check_metainfo(prefix):
    path = os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % APP_ID)
    run(["appstreamcli", "validate", "--no-net", path])
    with open(path, encoding="utf-8") as file:
        text = file.read()
    for needle in ("<id>%s</id>" % APP_ID, '<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID,
                   '<release version="%s"' % VERSION, "<content_rating", "<screenshot ", "<summary>",
                   "<description>"):
        check(needle in text, "the metainfo has no " + needle)
    # The software centre shows the README's pictures.
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as file:
        pictures = re.findall(r"\]\((docs/[^)]+\.png)\)", file.read())
    check(pictures, "the README shows no pictures")
    for picture in pictures:
        check("/%s</image>" % picture in text, "the metainfo's screenshots leave out " + picture)


def check_manual(prefix, manual, installed_prefix):
    """The page reads cleanly and names the helper where this install put it."""
    path = os.path.join(prefix, manual)
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8") as file:
        text = file.read()
    # groff's warnings of every kind, for a page that reads cleanly in man.
    result = subprocess.run(["groff", "-man", "-ww", "-z"], input=text, capture_output=True, text=True, timeout=60)
    check(result.returncode == 0 and not result.stderr.strip(), "groff warns about the manual page: " + result.stderr)
    for needle in ("\\-\\-help", "\\-\\-version", "\\-\\-capture", "\\-\\-show", "\\-\\-preferences", "\\-\\-quit",
                   "\\-\\-background",
                   "FILE", "$XDG_CONFIG_HOME/tarvel/tarvel.ini", "$XDG_DATA_HOME/tarvel/Screenshots",
                   "TarvelInDebugger", ".SH EXIT STATUS", '"Tarvel %s"' % VERSION,
                   os.path.join(installed_prefix, HELPER)):
        check(needle in text, "the manual page does not mention " + needle)


def check_commands(tarvel):
    """--help and --version answer without a display, from the installed tree."""
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)
    environment["QT_QPA_PLATFORM"] = "offscreen"
    help_text = run([tarvel, "--help"], env=environment).stdout
    check(help_text.startswith("Usage: tarvel"), "tarvel --help printed %r" % help_text[:200])
    version_text = run([tarvel, "--version"], env=environment).stdout
    check(version_text == "tarvel %s\n" % VERSION, "tarvel --version printed %r" % version_text)
    unknown = subprocess.run([tarvel, "--no-such-option"], env=environment, capture_output=True, text=True, timeout=60)
    check(unknown.returncode == 2, "an unknown option ended with status %d" % unknown.returncode)


def helper_processes(helper):
    """The ids of the processes running the given program."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/exe" % name) == helper:
                found.append(int(name))
        except OSError:
            pass
    return found


def check_runs(prefix):
    """The installed tarvel shows a file in its window and captures through
    the installed helper."""
    tarvel = os.path.join(prefix, "bin/tarvel")
    helper = os.path.realpath(os.path.join(prefix, HELPER))
    os.environ["TARVEL_EXECUTABLE"] = tarvel
    session = Session("package")
    session.env["TARVEL_PHASE_LOG"] = "1"
    try:
        session.start(session.fixture)
        session.focus(session.wait_for_window())
        session.key("ctrl+1")
        wait_until(lambda: session.screen().block(RED), 20, 0.3, what="the fixture's red block on the screen")
        session.run(["import", "-window", "root", os.path.join(session.root, "installed-window.png")])

        before = session.item_folders()
        code, output = session.start_and_wait("--capture")
        check(code == 0, "tarvel --capture failed: " + output)
        wait_until(lambda: helper_processes(helper), 30, what="the installed capture helper to run")
        wait_until(lambda: "tarvel-phase capture-windows-shown" in log_text(session), 30,
                   what="the helper's frozen screen")
        time.sleep(0.3)
        session.drag((300, 200), (500, 350), steps=8)
        folders = wait_until(lambda: [folder for folder in session.item_folders() if folder not in before
                                      and os.path.exists(os.path.join(folder, "screenshot.tiff"))], 20,
                             what="the captured item")
        size = session.run(["identify", "-format", "%w %h", os.path.join(folders[0], "screenshot.tiff")]).stdout
        check(size.split() == ["200", "150"], "the capture is %s, not 200 x 150" % size)
        session.check_logs()
    finally:
        session.close()


def temporary_folder(name):
    return tempfile.mkdtemp(prefix="tarvel-e2e-%s-" % name)


def test_package():
    folder = temporary_folder("package")
    try:
        # Uncompressed, as the test only unpacks it again.
        run(["cpack", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", os.path.join(folder, "out"),
             "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none"])
        packages = [name for name in os.listdir(os.path.join(folder, "out")) if name.endswith(".deb")]
        check(len(packages) == 1, "CPack made %r" % packages)
        package = os.path.join(folder, "out", packages[0])
        fields = {}
        for field in ("Package", "Version", "Depends", "Section", "Maintainer", "Description"):
            fields[field] = run(["dpkg-deb", "--field", package, field]).stdout.strip()
        check(fields["Package"] == "tarvel", "the package is named %r" % fields["Package"])
        check(fields["Version"] == PACKAGE_VERSION, "the package's version is %r, not %r"
              % (fields["Version"], PACKAGE_VERSION))
        # Found by dpkg-shlibdeps from the programs' libraries.
        for dependency in ("libqt6widgets6", "libqt6svg6", "libtiff6", "libxcb1", "libc6"):
            check(dependency in fields["Depends"], "the package does not depend on " + dependency)

        root = os.path.join(folder, "root")
        run(["dpkg-deb", "-x", package, root])
        prefix = os.path.join(root, "usr")
        manual = "share/man/man1/tarvel.1.gz"
        check_tree(prefix, manual)
        for name in ("share/doc/tarvel/changelog.Debian.gz",):
            check(os.path.isfile(os.path.join(prefix, name)), "the package has no " + name)
        check(not os.path.exists(os.path.join(prefix, "share/man/man1/tarvel.1")), "the manual page is not compressed")
        check_desktop_entry(prefix)
        check_metainfo(prefix)
        check_manual(prefix, manual, "/usr")
        check_commands(os.path.join(prefix, "bin/tarvel"))
        check_runs(prefix)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_install_into_prefix():
    folder = temporary_folder("install")
    try:
        # A prefix nowhere near the build tree, with spaces in its name.
        prefix = os.path.join(folder, "some prefix")
        run(["cmake", "--install", BUILD_DIR, "--prefix", prefix])
        check_tree(prefix, "share/man/man1/tarvel.1")
        check_manual(prefix, "share/man/man1/tarvel.1", prefix)
        check(not os.path.exists(os.path.join(prefix, "share/doc/tarvel/changelog.Debian.gz")),
              "a plain install holds the package's change log")
        check_commands(os.path.join(prefix, "bin/tarvel"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main({"package": test_package, "install-into-prefix": test_install_into_prefix}))
