#!/usr/bin/env python3
"""Writes the seeds of quarn_charset_fuzz: a flags byte, the pen's column and row, a colour, the
text's length and the text, then a classic charset resource of 1, 2, 4 or 8 bits a pixel with a
few glyphs (one with offsets) and a text with escapes."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_charset_fuzz")


def charset(bpp, height, glyphs, count=128):
    """glyphs: {code: (width, height, x offset, y offset, [pixel values row by row])}."""
    table, data = bytearray(4 * count), bytearray()
    for code, (w, h, xo, yo, pixels) in sorted(glyphs.items()):
        struct.pack_into("<I", table, 4 * code, 4 + len(table) + len(data))
        data += struct.pack("<BBbb", w, h, xo, yo)
        bits, n = 0, 0
        for v in pixels:
            bits, n = bits << bpp | v, n + bpp
            if n == 8:
                data.append(bits)
                bits, n = 0, 0
        if n:
            data.append(bits << (8 - n))
    colours = bytes(range(1, 16))
    body = bytes(6) + colours + struct.pack("<BBH", bpp, height, count) + table + data
    return b"CHAR" + struct.pack(">I", 8 + len(body)) + body


def seed(flags, left, top, colour, text, cs):
    return bytes([flags, left, top, colour, len(text)]) + text + cs


glyphs = {
    32: (3, 1, 0, 0, [0, 0, 0]),
    ord("A"): (3, 4, 2, 0, [1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1]),
    ord("b"): (4, 3, -1, 1, [1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0]),
    ord("."): (3, 2, 0, 6, [1, 0, 0, 0, 1, 0]),
}
text = b"Ab A.b\xff\x08  A\xff\x0c\x05\x00b\xff\x0e\x01\x00A\xff\x01b"
os.makedirs(out, exist_ok=True)
for bpp in (1, 2, 4, 8):
    top = 150 if bpp != 2 else 40
    g = {c: (w, h, xo, yo, [min(v * (bpp * 3 - 1), (1 << bpp) - 1) for v in px]) for c, (w, h, xo, yo, px) in glyphs.items()}
    with open(os.path.join(out, "bpp%d" % bpp), "wb") as f:
        f.write(seed(1 if bpp == 2 else 0, 10, top, 25, text, charset(bpp, 8, g)))


def charset_v3(widths, height=8):
    """A version-3 charset: 4 unread bytes, the count, the height, the widths, 8 rows a glyph."""
    rows = bytearray()
    for w in widths:
        rows += bytes((0xFF << (8 - w)) & 0xFF if y % 2 == 0 else 0x81 for y in range(8))
    return bytes(4) + bytes([len(widths), height]) + bytes(widths) + rows


# Version 3 with its charset, then version 2's built-in fonts in English, German and Russian.
with open(os.path.join(out, "v3"), "wb") as f:
    f.write(seed(0x82, 10, 150, 0x4F, text, charset_v3([3, 8, 5, 0, 7] * 25)))
for language, name in ((0, "v2_en"), (1, "v2_de"), (5, "v2_ru")):
    with open(os.path.join(out, name), "wb") as f:
        f.write(seed(0x80, 10, 144 + language, 0x85, text + b"[]{}~\x80\xc8", b""))
