#!/usr/bin/python3
"""Draws the pictures of v1_pictures.txt, v2_pictures.txt, v0_play.txt, v1_play.txt and v2_play.txt as PGM files whose grey values are
colour numbers. Both rooms hold a sky, a wall of bricks and a floor of stripes, a pillar in the
mask at x 200 to 231 from row 60, and a 16 x 16 chest whose mask covers its rows from 12 on.
Version 1 draws pixels two wide, and each 8 x 8 cell takes at most one colour besides 0, 1 and 6."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def pgm(path, w, h, value, wide):
    step = 2 if wide else 1
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h) + bytes(value(x - x % step, y) for y in range(h) for x in range(w)))


def v1_room(x, y):
    if y < 40:
        return 3 if (x % 48 == 10 and y % 16 == 3) else 6  # sky (6) with stars (3)
    if y < 96:
        return 0 if (y % 8 == 0 or (x + (y // 8 % 2) * 8) % 16 == 0) else 2  # bricks (2 on 0)
    return 5 if (x // 4 + y // 3) % 3 else 1  # floor stripes (5 on 1)


def v1_chest(x, y):
    if y < 4:
        return 7
    return 1 if x in (0, 14) or y == 15 else (0 if x == 6 or x == 8 else 7)


def v2_room(x, y):
    if y < 40:
        return 1 if (x // 40 + y // 10) % 5 else 9  # sky with a few lighter patches
    if y < 96:
        return 0 if (y % 8 == 0 or (x + (y // 8 % 2) * 8) % 16 == 0) else 4  # bricks
    return 6 if (x // 4 + y // 3) % 3 else 14  # floor stripes


def v2_chest(x, y):
    if y < 4:
        return 6
    return 14 if x in (0, 15) or y == 15 else (12 if x == 7 or x == 8 else 6)


def v2_hut(x, y):
    if y < 24:
        return 8 if (x // 16 + y // 8) % 2 else 7  # a roof of grey tiles
    if y < 100:
        if 16 <= x < 48 and y >= 40:
            return 0  # the doorway on the left
        return 6 if (x // 8) % 4 else 14  # planks
    return 2 if (x // 8 + y // 4) % 2 else 10  # a green chequered floor


def v0_hut(x, y):
    if y < 24:
        return 2 if (x // 8 + y // 8) % 2 else 11  # a roof of red and grey cells
    if y < 96:
        if 16 <= x < 48 and y >= 40:
            return 0  # the doorway on the left
        return 0 if x % 16 == 0 else 9  # brown planks
    return 5 if (x // 8 + y // 8) % 2 else 11  # a green and grey chequered floor


def v1_hut(x, y):
    if y < 24:
        return 3 if (x // 16 + y // 8) % 2 else 6  # a roof of tiles
    if y < 96:
        if 16 <= x < 48 and y >= 40:
            return 0  # the doorway on the left
        return 2 if (x // 8) % 4 else 0  # planks
    return 5 if (x // 8 + y // 4) % 2 else 1  # a chequered floor


def pillar(x, y):
    return 1 if 200 <= x < 232 and y >= 60 else 0


def lid(x, y):
    return 1 if y >= 12 else 0


for folder, rows, room, chest, wide in (("v1_pictures", 136, v1_room, v1_chest, True),
                                        ("v2_pictures", 128, v2_room, v2_chest, False)):
    pgm(folder + "/room.pgm", 320, rows, room, wide)
    pgm(folder + "/room_mask.pgm", 320, rows, pillar, wide)
    pgm(folder + "/chest.pgm", 16, 16, chest, wide)
    pgm(folder + "/chest_mask.pgm", 16, 16, lid, wide)
# The play games' second rooms, the huts (their first rooms are v1_pictures' and v2_pictures').
pgm("v2_play/hut.pgm", 320, 128, v2_hut, False)
# v0_play's second room: the hut of character cells (its first room is v1_pictures' room).
pgm("v0_play/hut.pgm", 320, 136, v0_hut, True)
pgm("v1_play/hut.pgm", 320, 136, v1_hut, True)
