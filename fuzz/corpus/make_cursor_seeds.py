#!/usr/bin/env python3
"""Writes the seeds of the cursor and thumbnail fuzz targets: Macintosh cursors at every
depth, the Windows cursor groups of the icotool fixtures, and thumbnail blocks of every version."""
import os
import struct

top = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(top, "..", "..", "test", "fixtures", "graphics", "cursors")


def write(target, name, data):
    os.makedirs(os.path.join(top, target), exist_ok=True)
    with open(os.path.join(top, target, name), "wb") as f:
        f.write(data)


def curs(hot_y=3, hot_x=5):
    image = bytes((0x0F if r % 2 else 0xF0) for r in range(32))
    mask = bytes(0xFF if r < 24 else 0x3C for r in range(32))
    return image + mask + struct.pack(">HH", hot_y, hot_x)


def crsr(bits):
    row_bytes = bits * 2
    s = struct.pack(">H", 0x8001) + bytes(18) + curs()
    s += bytes(12) + struct.pack(">HHHHH", 0x8000 | row_bytes, 0, 0, 16, 16) + bytes(36)
    s += bytes((i * 37 + 11) & 0xFF for i in range(16 * row_bytes))
    n = 1 << bits
    s += bytes(4) + struct.pack(">HH", 0x8000, n - 1)
    for i in range(n):
        s += struct.pack(">HHHH", i, (i * 5 & 0xFF) * 0x101, (i * 9 & 0xFF) * 0x101, (i * 3 & 0xFF) * 0x101)
    return s


write("maccursor_fuzz", "curs", b"\x00" + curs())
for bits in (1, 2, 4, 8):
    write("maccursor_fuzz", "crsr%d" % bits, b"\xfc" + crsr(bits))
write("maccursor_fuzz", "crsr-mono", b"\x01" + crsr(4))

for name in ("cursor1", "cursor4", "cursor8", "cursor16"):
    with open(os.path.join(fixtures, name + ".cur"), "rb") as f:
        cur = f.read()
    width, height, _, _, hot_x, hot_y, size, offset = struct.unpack("<BBBBHHII", cur[6:22])
    dib = cur[offset:offset + size]
    bits = struct.unpack("<H", dib[14:16])[0]
    resource = struct.pack("<HH", hot_x, hot_y) + dib
    group = struct.pack("<HHH", 0, 2, 1) + struct.pack("<HHHHIH", width or 256, (height or 256) * 2, 1, bits,
                                                        len(resource), 1)
    write("wincursor_fuzz", name, b"\x03" + struct.pack("<H", len(group)) + group + resource)


def thumbnail(version, tag=b"THMB", w=8, h=6, bpp=2):
    pixels = bytes((i * 29 + 7) & 0xFF for i in range(w * h * bpp))
    if version >= 2:
        header = struct.pack(">BHHB", version, w, h, bpp) + bytes((3, 2, 3, 8, 11, 5, 0, 0))
    else:
        header = struct.pack(">BHHB", version, w, h, bpp)
    return tag + struct.pack(">I", 8 + len(header) + len(pixels)) + header + pixels


write("thumbnail_fuzz", "v2", thumbnail(2))
write("thumbnail_fuzz", "v2-32bit", thumbnail(2, bpp=4))
write("thumbnail_fuzz", "v1", thumbnail(1))
write("thumbnail_fuzz", "bmht", thumbnail(2, tag=b"BMHT"))
write("thumbnail_fuzz", "v3", thumbnail(3))
write("thumbnail_fuzz", "wide", thumbnail(2, w=700, h=3))
