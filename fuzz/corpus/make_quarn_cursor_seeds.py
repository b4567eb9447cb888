#!/usr/bin/env python3
"""Writes the seed rooms of quarn_cursor_fuzz: a version-6 room of 40 raw strips with object 300,
16 x 8 pixels with a hotspot, whose state-1 image is two raw strips (one seed) or a BOMP block
(another). The first byte picks the game (mod 3), the second is the image state asked for."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_cursor_fuzz")
ROWS = 128


def big(tag, payload):
    return tag.encode() + struct.pack(">I", 8 + len(payload)) + payload


def smap(strips):
    at = 8 + 4 * len(strips)
    offsets = b""
    for s in strips:
        offsets += struct.pack("<I", at)
        at += len(s)
    return big("SMAP", offsets + b"".join(strips))


def raw(colour, rows):
    return bytes([1]) + bytes([colour]) * (8 * rows)


def room(im01):
    cdhd = struct.pack("<HHHHH", 300, 0, 0, 16, 8) + bytes(7)
    imhd = struct.pack("<HH", 300, 1) + bytes(14) + struct.pack("<HH", 3, 5)
    payload = big("RMHD", struct.pack("<HHH", 320, ROWS, 1))
    payload += big("RMIM", big("RMIH", struct.pack("<H", 0)) + big("IM00", smap([raw(i, ROWS) for i in range(40)])))
    payload += big("OBCD", big("CDHD", cdhd))
    payload += big("OBIM", big("IMHD", imhd) + big("IM01", im01))
    return big("ROOM", payload)


os.makedirs(out, exist_ok=True)
seeds = {
    "v6_strips": bytes([0, 1]) + room(smap([raw(9, 8), raw(10, 8)])),
    "he60_strips": bytes([1, 1]) + room(smap([raw(9, 8), raw(10, 8)])),
    "v6_ega_bomp": bytes([2, 1]) + room(big("BOMP", bytes(20))),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
