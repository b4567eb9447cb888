#!/usr/bin/env python3
"""Draws the program's start-up logo and writes it as an 8-bit BMP held in the program.

    devtools/make-logo.py            # rewrites engines/logo_data.cpp

The picture is the program's own: a chevron and the name in a 5x7 pixel face drawn here.
"""
import os
import struct
import sys

W, H = 184, 64

# Index 0 background, 1-8 the chevron's gradient, 9 the lettering, 10 its shadow.
PALETTE = [(30, 20, 16)]
for i in range(8):
    t = i / 7.0
    PALETTE.append((int(255 - 40 * t), int(176 - 100 * t), int(48 - 40 * t)))
PALETTE += [(250, 236, 210), (12, 8, 6)]

GLYPHS = {
    'V': ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
}


def draw():
    pix = [[0] * W for _ in range(H)]
    # Chevron: two thick strokes meeting at the bottom, shaded from top to bottom.
    cx, top, bottom, half, thick = 30, 8, 56, 22, 7
    for y in range(top, bottom):
        t = (y - top) / float(bottom - top)
        centre_off = half * (1.0 - t)
        shade = 1 + min(7, int(t * 8))
        for side in (-1, 1):
            x0 = cx + side * centre_off
            for x in range(int(x0 - thick / 2.0), int(x0 + thick / 2.0) + 1):
                if 0 <= x < W:
                    pix[y][x] = shade
    # Name, scaled 3x, with a one-pixel shadow.
    scale, x, y0 = 3, 62, 22
    for ch in "VANTREL":
        rows = GLYPHS[ch]
        for dy, (ox, oy, colour) in enumerate(((1, 1, 10), (0, 0, 9))):
            for r, row in enumerate(rows):
                for c, bit in enumerate(row):
                    if bit != '1':
                        continue
                    for sy in range(scale):
                        for sx in range(scale):
                            px, py = x + c * scale + sx + ox, y0 + r * scale + sy + oy
                            if 0 <= px < W and 0 <= py < H:
                                pix[py][px] = colour
        x += 6 * scale - 1
    return pix


def bmp(pix):
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    pal += b"\0" * (4 * 256 - len(pal))
    stride = (W + 3) & ~3
    rows = b"".join(bytes(pix[y]) + b"\0" * (stride - W) for y in range(H - 1, -1, -1))
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    return header + info + pal + rows


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    data = bmp(draw())
    lines = ["// Written by devtools/make-logo.py: the start-up logo, an 8-bit BMP.",
             '#include "engines/logo_data.h"', "", "// clang-format off", "const byte kLogoBmp[] = {"]
    for i in range(0, len(data), 16):
        lines.append("\t" + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines += ["};", "// clang-format on", "", "const uint32 kLogoBmpSize = sizeof(kLogoBmp);", ""]
    with open(os.path.join(root, "engines", "logo_data.cpp"), "w") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
