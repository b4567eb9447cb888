#!/usr/bin/env python3
"""Writes, to the path given, the PPM picture of the screen that the hand-made room of
room_picture_test.cpp shows.

The picture is computed from its own rules, not from the strips that encode it: a 320x200
screen, black but for the room area (rows 16 to 143), whose room pixel (x, y) has colour
1 + ((x // 8 + y // 16) % 15), with object 100 over room pixels x 32..47, y 32..63 in colour 20
(its first strip) and 21 (its second); colours through the room's palette.
"""
import sys


def palette():
    pal = [(0, 0, 0)] * 256
    for i in range(1, 16):
        pal[i] = (i * 16, 255 - i * 16, (i * 40) % 256)
    pal[20] = (255, 0, 0)
    pal[21] = (0, 0, 255)
    return pal


def colour(x, y):
    if 32 <= x < 48 and 32 <= y < 64:
        return 20 + (x - 32) // 8
    return 1 + ((x // 8 + y // 16) % 15)


def main():
    out = sys.argv[1]
    pal = palette()
    rows = bytearray()
    for sy in range(200):
        for x in range(320):
            c = colour(x, sy - 16) if 16 <= sy < 144 else 0
            rows += bytes(pal[c])
    with open(out, "wb") as f:
        f.write(b"P6\n320 200\n255\n" + bytes(rows))


if __name__ == "__main__":
    main()
