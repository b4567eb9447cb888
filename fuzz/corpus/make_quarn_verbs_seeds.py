#!/usr/bin/env python3
"""Writes the seeds of quarn_verbs_fuzz: an object's code block of each layout (a layout byte,
then the block) with a verb table, a wildcard entry and a name."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_verbs_fuzz")


def big(tag, payload):
    return tag.encode() + struct.pack(">I", 8 + len(payload)) + payload


def small(size_bytes, table_at, name_at, number_at, table, name):
    head = bytearray(table_at)
    body = bytes(table) + name + b"\x00" + b"\x80\x00"
    head[name_at] = table_at + len(table)
    struct.pack_into("<H", head, number_at, 0x21)
    block = bytes(head) + body
    size = struct.pack("<I" if size_bytes == 4 else "<H", len(block))
    return size + block[size_bytes:]


seeds = {
    "v0": (0, small(2, 14, 13, 4, [1, 20, 0x0F, 22, 0], b"door")),
    "v2": (1, small(2, 15, 14, 4, [8, 21, 0xFF, 22, 0], b"key")),
    "v3_old": (2, small(2, 17, 16, 4, [5, 22, 0, 0xFF, 23, 0, 0], b"lamp")),
    "v4": (3, small(4, 19, 18, 6, [5, 24, 0, 0xFF, 25, 0, 0], b"rope")),
    "pce_loom": (4, small(4, 17, 16, 6, [9, 5, 0, 5, 1, 0, 0], b"staff")),
    "v5": (5, big("OBCD", big("CDHD", struct.pack("<H", 0x21) + bytes(11))
                  + big("VERB", bytes([2, 0x0C, 0, 0xFF, 0x0D, 0, 0, 0x80, 0x00]))
                  + big("OBNA", b"door\x00"))),
}
os.makedirs(out, exist_ok=True)
for name, (layout, block) in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([layout]) + block)
