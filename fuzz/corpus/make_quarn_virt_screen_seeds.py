#!/usr/bin/env python3
"""Writes the seeds of quarn_virt_screen_fuzz: a rectangle (four 16-bit coordinates) and its
packed rows: runs and literals of a small rectangle, a one-pixel column, a rectangle wider than
the screen with data cut short."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_virt_screen_fuzz")
os.makedirs(out, exist_ok=True)
seeds = {
    "runs_and_literals": struct.pack("<4h", 4, 20, 8, 21) + bytes([0, 1, 5, 2, 0, 3, 9, 7]),
    "one_column": struct.pack("<4h", 7, 16, 7, 19) + bytes([0, 1, 0, 2, 0, 3, 0, 4]),
    "wide_cut_short": struct.pack("<4h", -700, 16, 2000, 17) + bytes([255, 9, 254]) + bytes(range(40)),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
