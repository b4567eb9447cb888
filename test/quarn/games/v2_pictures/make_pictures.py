#!/usr/bin/python3
"""Draws the pictures of v2_pictures.txt as PGM files whose grey values are the colour numbers
(0 to 15): the room (a sky, a wall of bricks, a floor of dithered stripes), its mask (the wall's
front edge), the chest object and its mask."""
import os


def pgm(name, w, h, value):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h) + bytes(value(x, y) for y in range(h) for x in range(w)))


def room(x, y):
    if y < 40:
        return 1 if (x // 40 + y // 10) % 5 else 9  # sky with a few lighter patches
    if y < 96:
        return 0 if (y % 8 == 0 or (x + (y // 8 % 2) * 8) % 16 == 0) else 4  # bricks
    return 6 if (x // 4 + y // 3) % 3 else 14  # floor stripes


def room_mask(x, y):
    return 1 if 200 <= x < 232 and y >= 60 else 0  # a pillar in front


def chest(x, y):
    if y < 4:
        return 6
    return 14 if x in (0, 15) or y == 15 else (12 if x == 7 or x == 8 else 6)


def chest_mask(x, y):
    return 1 if y >= 12 else 0


pgm("room.pgm", 320, 128, room)
pgm("room_mask.pgm", 320, 128, room_mask)
pgm("chest.pgm", 16, 16, chest)
pgm("chest_mask.pgm", 16, 16, chest_mask)
