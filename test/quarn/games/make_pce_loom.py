#!/usr/bin/python3
"""Writes the pictures of pce_loom.txt into pce_loom/: the palette (three sub-palettes of the
PC-Engine's colours, each channel 0 or 255 so that they pass the screen's 16-bit colours
unchanged) and the room (320 x 128 palette entries, 16 tiles a strip) with its mask.

The hut (hut.pgm, the playable pce_play.txt's second room) takes the same palette: a wall of
checks, a door of the third sub-palette at its left, a floor of stripes.

The room's tiles: a sky of one repeated tile; a band of tiles each of its own pattern and
sub-palette (counting and literal tile numbers); checks whose sub-palette changes by row; a
ground of stripes; background pixels (entry 0) throughout; and a masked post in the middle.

    make_pce_loom.py [FOLDER]     (default: pce_loom/ beside this script)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 320, 128
GREY = (218, 218, 218)
COLOURS = [(0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255)]


def palette():
    entries = []
    for sub in range(3):
        entries.append((0, 0, 0))
        for i in range(14):
            entries.append(COLOURS[(i * (sub + 1) + sub) % len(COLOURS)])
        entries.append(GREY)
    return entries


def pixel(x, y):
    s, r = x // 8, y // 8
    if (x, y) in POST:
        return 16 if x == 152 and y % 8 == 0 else 16 + 7
    if r < 4:
        return 0 if (x + y) % 13 == 0 and r == 3 else 1
    if r < 8:
        sub = s % 3
        v = (x * y + s * 5 + r) % 15
        return sub * 16 + v
    if r < 12:
        sub = r % 3
        return sub * 16 + (3 if (x // 4 + y // 4) % 2 else 9)
    return 2 if (y // 2) % 2 else (6 if x % 16 < 12 else 0)


POST = {(x, y) for x in range(152, 168) for y in range(40, 128)}


def hut_pixel(x, y):
    if 16 <= x < 48 and 24 <= y < 104:
        edge = x in (16, 47) or y == 24
        return 32 + (6 if edge else 4)
    if y < 64:
        return 16 + (3 if (x // 8 + y // 8) % 2 else 5)
    return 2 if (x // 4) % 2 else 6


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "pce_loom")
    os.makedirs(out, exist_ok=True)
    pal = palette()
    with open(os.path.join(out, "palette.ppm"), "wb") as f:
        f.write(b"P6\n%d 1\n255\n" % len(pal) + bytes(v for rgb in pal for v in rgb))
    with open(os.path.join(out, "room.pgm"), "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (W, H) + bytes(pixel(x, y) for y in range(H) for x in range(W)))
    with open(os.path.join(out, "hut.pgm"), "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (W, H) + bytes(hut_pixel(x, y) for y in range(H) for x in range(W)))
    # The post stands in front of actors from row 64 down.
    with open(os.path.join(out, "mask.pgm"), "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (W, H) +
                bytes(1 if (x, y) in POST and y >= 64 else 0 for y in range(H) for x in range(W)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
