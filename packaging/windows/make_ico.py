#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs PNG pictures into one Windows icon file (.ico), each picture stored as PNG, which Windows reads in
icons since Vista:

    make_ico.py OUTPUT.ico PICTURE.png...

The installer shows the owl with it in the Start menu and the list of installed programs.
"""

import struct
import sys


def png_size(data, path):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("%s is no PNG picture" % path)
    return struct.unpack(">II", data[16:24])


def main():
    if len(sys.argv) < 3:
        raise SystemExit("usage: make_ico.py OUTPUT.ico PICTURE.png...")
    pictures = []
    for path in sys.argv[2:]:
        with open(path, "rb") as f:
            data = f.read()
        width, height = png_size(data, path)
        if width != height or not 1 <= width <= 256:
            raise SystemExit("%s is %dx%d; an icon picture is square, at most 256 px" % (path, width, height))
        pictures.append((width, data))
    pictures.sort(key=lambda p: p[0])
    header = struct.pack("<HHH", 0, 1, len(pictures))  # reserved, type 1 (icon), count
    offset = len(header) + 16 * len(pictures)
    directory, bodies = b"", b""
    for width, data in pictures:
        side = width % 256  # 0 stands for 256
        # width, height, colours in the palette (none), reserved, planes, bits per pixel, size, offset
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset + len(bodies))
        bodies += data
    with open(sys.argv[1], "wb") as f:
        f.write(header + directory + bodies)


if __name__ == "__main__":
    main()
