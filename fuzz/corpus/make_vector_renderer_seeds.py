#!/usr/bin/python3
# Writes the seeds of vector_renderer_fuzz: a format byte (0 CLUT8 to 4 XRGB8888), the
# anti-aliasing and overlay-alpha bytes, the surface's width and height less one, the bitmap's
# size and colour, then operations: a kind byte, five coordinates (a byte below 200 is
# byte % 80 - 10) and the operation's own bytes.
#   fuzz/corpus/make_vector_renderer_seeds.py
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'vector_renderer_fuzz')
os.makedirs(out, exist_ok=True)


def coords(*values):
    return bytes(v + 10 for v in values) + bytes(5 - len(values))


def head(fmt, antialias, w, h):
    return bytes([fmt, antialias, 0, w - 1, h - 1, 0, 0]) + struct.pack('<I', 0)


def fill_mode(mode):
    # Kind 16: fill mode, shadow fill mode, foreground and gradient colours.
    return bytes([16]) + coords(0, 0, 0, 0, 0) + bytes([mode, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0])


def tab(x, y, r, w, h, shadow):
    return bytes([10]) + coords(x, y, r, w, h) + bytes([shadow])


seeds = {}
# A tab at x = 0 with its radius as wide as the tab, background and gradient fill, plain and
# anti-aliased: the corner rows of the narrower interior end left of the surface.
for fmt in (0, 1, 3):
    for aa in (0, 1):
        for mode in (2, 3):
            seeds['tab-radius-width-%d-%d-%d' % (fmt, aa, mode)] = (head(fmt, aa, 20, 14) + fill_mode(mode) +
                                                                  tab(0, 0, 6, 6, 10, 2) + tab(0, 3, 9, 9, 10, 0))
# A tab one pixel wide at the surface's right edge, with a shadow: its shadow and interior,
# two pixels narrower than the tab, have no width.
for fmt in (0, 1, 3):
    for mode in (2, 3):
        seeds['tab-width-1-%d-%d' % (fmt, mode)] = head(fmt, 0, 15, 4) + fill_mode(mode) + tab(14, 1, 1, 1, 1, 1)

for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
