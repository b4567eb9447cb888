#!/usr/bin/python3
"""Draws the pictures of v4_play.txt: v5_play's beach and hut as PGM files whose grey values are
EGA colour numbers, each of v5_play's 16 background colours (palette entries 0 to 15) taking an
EGA colour of its own kind, neighbouring areas apart."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
V5 = os.path.join(HERE, "..", "v5_play")

# v5_play's entries: 0 black, 1-3 sky, 4 cloud, 5-7 sea, 8-10 sand, 11 trunk, 12 leaves, 13 rock,
# 14 wall, 15 white; the EGA colour of each.
EGA_OF_ENTRY = [0, 1, 9, 11, 15, 1, 3, 9, 7, 14, 15, 4, 2, 8, 6, 15]


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    w, h = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + 3 * w * h]
    return w, h, [tuple(pixels[3 * i:3 * i + 3]) for i in range(w * h)]


def main():
    _, _, palette = read_ppm(os.path.join(V5, "palette.ppm"))
    ega = {palette[i]: EGA_OF_ENTRY[i] for i in range(16)}
    for name in ("beach", "hut"):
        w, h, pixels = read_ppm(os.path.join(V5, name + ".ppm"))
        with open(os.path.join(HERE, name + ".pgm"), "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (w, h) + bytes(ega[p] for p in pixels))


main()
