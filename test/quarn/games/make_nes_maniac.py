#!/usr/bin/python3
"""Writes the pictures of nes_maniac.txt into nes_maniac/: the room (256 x 128 room palette
entries: sub-palette x 4 + colour, one sub-palette a 16 x 16 square), its mask, and the two
title screens (256 x 240 in the same form, of few enough tiles for one pattern table).

The room: squares whose sub-palette steps along each row and down the rows; stripes of the
four colours; a diagonal line of colour 3 crossing tiles at changing offsets; and a pillar
on the right that stands in front of actors.

    make_nes_maniac.py [FOLDER]     (default: nes_maniac/ beside this script)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 256, 128


def room():
    out = []
    for y in range(H):
        for x in range(W):
            sub = (x // 16 + y // 32) % 4
            v = (x // 4 + y // 8) % 4
            if (x - 3 * y) % 80 == 0:
                v = 3
            if 192 <= x < 224 and y >= 64:
                v = 1 + (y // 4) % 3
            out.append(sub * 4 + v)
    return out


def title(screen):
    out = []
    for y in range(240):
        for x in range(256):
            tx, ty = x // 8, y // 8
            if screen == 0:
                sub = (x // 16 + y // 16) % 4
                base = (tx * ty + tx) % 4
                v = base if (x + y) % 2 else (base + 1) % 4
            else:
                sub = (x // 32 + 3 * (y // 16)) % 4
                v = (tx // 2 + 2 * ty) % 4 if x % 4 < 2 else 0
            out.append(sub * 4 + v)
    return out


def mask():
    return [1 if 192 <= x < 224 and y >= 64 else 0 for y in range(H) for x in range(W)]


def write_pgm(path, pixels, w=W, h=H):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        f.write(bytes(pixels))


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(HERE, "nes_maniac")
    os.makedirs(folder, exist_ok=True)
    write_pgm(os.path.join(folder, "room.pgm"), room())
    write_pgm(os.path.join(folder, "mask.pgm"), mask())
    for screen in (0, 1):
        write_pgm(os.path.join(folder, "title%d.pgm" % screen), title(screen), 256, 240)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
