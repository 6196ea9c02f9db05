#!/usr/bin/env python3
"""The real tarvel program against a library, settings and requests built to
hurt: links out of the library, FIFOs, nesting and decompression bombs,
non-finite shapes, huge stored values. Each case starts tarvel, shows the
library, quits it and checks that nothing outside the library changed,
nothing hung, nothing crashed and the sanitizers found nothing."""

import hashlib
import os
import plistlib
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarvel_e2e import Session, check, main, wait_until, write_png  # noqa: E402


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_bomb(width, height):
    """Black grey-scale pixels, compressed piece by piece: a few hundred
    kilobytes on disk for width x height bytes in memory."""
    compressor = zlib.compressobj(9)
    row_bytes = width + 1
    piece = b"\0" * (row_bytes * max(1, (1 << 22) // row_bytes))
    rows_per_piece = len(piece) // row_bytes
    parts = []
    rows = 0
    while rows < height:
        count = min(rows_per_piece, height - rows)
        parts.append(compressor.compress(piece[:count * row_bytes]))
        rows += count
    parts.append(compressor.flush())
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", b"".join(parts))
            + png_chunk(b"IEND", b""))


def many_page_tiff(pages):
    """An uncompressed grey TIFF of pages 1 x 1 pixel each."""
    data = bytearray(b"II*\0" + struct.pack("<I", 8))
    for index in range(pages):
        directory = len(data)
        entries = [(256, 4, 1, 1), (257, 4, 1, 1), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
                   (273, 4, 1, 0), (277, 3, 1, 1), (278, 4, 1, 1), (279, 4, 1, 1)]
        size = 2 + 12 * len(entries) + 4
        pixel = directory + size
        data += struct.pack("<H", len(entries))
        for tag, kind, count, value in entries:
            data += struct.pack("<HHII", tag, kind, count, pixel if tag == 273 else value)
        data += struct.pack("<I", pixel + 2 if index + 1 < pages else 0)
        data += b"\x80\0"
    return bytes(data)


def nested_arrays_plist(depth):
    return (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">' + b"<array>" * depth
            + b"</array>" * depth + b"</plist>\n")


def rectangle(x, y, width, height, guid):
    return ("<dict><key>GUID</key><string>%s</string><key>t</key><real>7e8</real>"
            "<key>x</key><real>%s</real><key>y</key><real>%s</real>"
            "<key>width</key><real>%s</real><key>height</key><real>%s</real></dict>" % (guid, x, y, width, height))


def shapes_plist(rectangles, lines="", guides=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>canvas</key><dict>'
            "<key>rectangles</key><array>%s</array><key>lines</key><array>%s</array>"
            "<key>guides</key><array>%s</array></dict></dict></plist>\n" % (rectangles, lines, guides)).encode()


def tree_digest(folder):
    """Every entry under folder with its kind and contents, links not followed."""
    entries = []
    for directory, names, files in os.walk(folder):
        for name in sorted(names + files):
            path = os.path.join(directory, name)
            if os.path.islink(path):
                entries.append((path, "link", os.readlink(path)))
            elif os.path.isfile(path):
                with open(path, "rb") as file:
                    entries.append((path, "file", hashlib.sha256(file.read()).hexdigest()))
            else:
                entries.append((path, "other", ""))
    return sorted(entries)


class HostileLibrary:
    """A session whose library holds one item folder per case, beside an
    outside folder that tarvel must never change."""

    def __init__(self, name, overlay=True, settings=None):
        # No tips item: the newest of the cases is the one shown.
        values = {"did-add-tips": "true"}
        values.update(settings or {})
        self.session = Session(name, overlay=overlay, settings=values)
        self.outside = os.path.join(self.session.root, "outside")
        os.makedirs(self.outside)
        with open(os.path.join(self.outside, "precious.txt"), "w") as file:
            file.write("keep me\n")
        write_png(os.path.join(self.outside, "screenshot.tiff"), 8, 8, lambda x, y: (1, 2, 3))
        self.library = self.session.library_folder()
        os.makedirs(self.library)
        self.day = 0

    def item(self, info=None, screenshot=True):
        """A new item folder, each a day later than the one before."""
        self.day += 1
        folder = os.path.join(self.library, "2015-03-%02d at 10.00.00" % self.day)
        os.makedirs(folder)
        if screenshot:
            write_png(os.path.join(folder, "screenshot.tiff"), 32, 24, lambda x, y: (200, 200, 200))
        if info is not None:
            with open(os.path.join(folder, "info.plist"), "wb") as file:
                file.write(info)
        return folder

    def run(self, arguments=(), requests=(), wait=6.0):
        """Starts tarvel, lets it show the newest item and make thumbnails,
        hands each request to it, quits it within a bounded time and checks
        the outside folder and the logs."""
        before = tree_digest(self.outside)
        process = self.session.start(*arguments)
        time.sleep(wait)
        check(process.poll() is None, "tarvel ended early with status %s" % process.returncode)
        for request in requests:
            self.session.start_and_wait(*request, timeout=60)
            check(process.poll() is None, "the running copy ended after a request")
        self.session.check_logs()
        check(tree_digest(self.outside) == before, "something outside the library changed")
        return process


def test_links_and_special_files():
    hostile = HostileLibrary("hostile-links")
    try:
        outside = hostile.outside
        item = hostile.item()
        os.symlink(os.path.join(outside, "precious.txt"), os.path.join(item, "thumbnail.png"))
        os.symlink(os.path.join(outside, "precious.txt"), os.path.join(item, "info.plist"))
        item = hostile.item()
        os.symlink(os.path.join(outside, "created"), os.path.join(item, "thumbnail.png"))
        os.symlink(os.path.join(outside, "created too"), os.path.join(item, "info.plist"))
        item = hostile.item()
        os.mkfifo(os.path.join(item, "info.plist"))
        os.mkfifo(os.path.join(item, "thumbnail.png"))
        item = hostile.item(screenshot=False)
        os.mkfifo(os.path.join(item, "screenshot.tiff"))
        item = hostile.item(screenshot=False)
        os.symlink(os.path.join(outside, "screenshot.tiff"), os.path.join(item, "screenshot.tiff"))
        hostile.day += 1
        os.symlink(outside, os.path.join(hostile.library, "2015-03-%02d at 10.00.00" % hostile.day))
        fifo = os.path.join(hostile.session.root, "request.fifo")
        os.mkfifo(fifo)
        image = os.path.join(hostile.session.root, "image.png")
        write_png(image, 16, 16, lambda x, y: (9, 9, 9))
        before = len(hostile.session.item_folders())
        # Devices and FIFOs are refused without reading; one path named 300
        # times is imported once.
        hostile.run(requests=[["/dev/zero"], [fifo], [image] * 300])
        added = len(hostile.session.item_folders()) - before
        check(added == 1, "the repeated request made %d items" % added)
    finally:
        hostile.session.close()


def test_bombs_and_broken_values():
    hostile = HostileLibrary("hostile-bombs", overlay=False, settings={
        "NSWindow%20Frame%20CanvasWindow": "0 0 2147483647 2147483647",
        "tools": "@@Variant(AAAACQD////w)",
    })
    try:
        hostile.item(info=nested_arrays_plist(50000))
        hostile.item(info=b"garbage")
        hostile.item(info=b'<?xml version="1.0"?><plist version="1.0"><dict><key>date</key>'
                          b"<date>9999-12-31T23:59:59Z</date></dict></plist>")
        pages = hostile.item(screenshot=False)
        with open(os.path.join(pages, "screenshot.tiff"), "wb") as file:
            file.write(many_page_tiff(8000))
        many = "".join(rectangle(index % 300, index // 300, 5, 5, "Rectangle-%d" % index) for index in range(3000))
        hostile.item(info=shapes_plist(many))
        bomb = hostile.item(screenshot=False)
        with open(os.path.join(bomb, "screenshot.tiff"), "wb") as file:
            file.write(png_bomb(20000, 20000))
        values = ["nan", "inf", "-inf", "1e300", "-1e300", "1e18"]
        odd = "".join(rectangle(value, 1, 10, 10, "Rectangle-x%d" % index) for index, value in enumerate(values))
        odd += "".join(rectangle(1, 1, value, value, "Rectangle-w%d" % index) for index, value in enumerate(values))
        lines = "".join(rectangle(value, value, 1, 10, "Line-%d" % index).replace(
            "<dict>", "<dict><key>vertical</key><true/>") for index, value in enumerate(values))
        guides = "".join(rectangle(0, 0, 0, 0, "Guide-%d" % index).replace(
            "<dict>", "<dict><key>vertical</key><false/><key>offset</key><real>%s</real>" % value)
            for index, value in enumerate(values))
        odd_item = hostile.item(info=shapes_plist(odd, lines, guides))
        hostile.run(wait=8.0)
        with open(os.path.join(odd_item, "info.plist"), "rb") as file:
            check(b"nan" not in file.read().lower(), "a NaN was written back")
        date_item = sorted(hostile.session.item_folders())[2]
        with open(os.path.join(date_item, "info.plist"), "rb") as file:
            check(b"9999-12-31" in file.read(), "the far date was not kept")
        garbage = sorted(hostile.session.item_folders())[1]
        if os.path.exists(os.path.join(garbage, "info.plist.unreadable")):
            with open(os.path.join(garbage, "info.plist.unreadable"), "rb") as file:
                check(file.read() == b"garbage", "the unreadable file was not kept as it was")
    finally:
        hostile.session.close()


CASES = {
    "hostile-links-and-special-files": test_links_and_special_files,
    "hostile-bombs-and-broken-values": test_bombs_and_broken_values,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
