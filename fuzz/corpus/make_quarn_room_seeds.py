#!/usr/bin/env python3
"""Writes the seed rooms of quarn_room_fuzz: a version-5 room of every block the room change
reads, the same with small headers (version 4), and a few short and missing blocks."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_room_fuzz")


def big(tag, payload):
    return tag.encode() + struct.pack(">I", 8 + len(payload)) + payload


def small(tag, payload):
    return struct.pack("<I", 6 + len(payload)) + tag.encode() + payload


def cdhd_v5(number, walkx, walky, d):
    return struct.pack("<HBBBBBBhhB", number, 8, 4, 2, 6, 0, 0, walkx, walky, d)


def room_v5(scal=None, boxd=b"\x02\x00\x01\x02", drop=(), extra=()):
    blocks = list(extra) + [
        ("RMHD", struct.pack("<HHH", 640, 144, 1)),
        ("CYCL", b"\x00\x01\x02"),
        ("TRNS", b"\x05\x00"),
        ("EPAL", bytes(16)),
        ("CLUT", bytes(768)),
        ("BOXD", boxd),
        ("BOXM", b"\x00\xff"),
        ("SCAL", scal if scal is not None else struct.pack("<8H", 16, 32, 48, 64, 0, 0, 0, 0)),
        ("RMIM", big("RMIH", b"\x00\x00") + big("IM00", b"\x01\x02")),
        ("OBCD", big("CDHD", cdhd_v5(100, 72, 80, 2)) + big("VERB", b"\x00")),
        ("EXCD", b"\x00"),
        ("ENCD", b"\x00"),
        ("NLSC", b"\x02\x00"),
        ("LSCR", b"\xc8\x00"),
        ("LSCR", b"\xcb\x80\x00"),
    ]
    body = b"".join(big(t, p) if t != "RMIM" and t != "OBCD" else t.encode() + struct.pack(">I", 8 + len(p)) + p
                    for t, p in blocks if t not in drop)
    return big("ROOM", body)


def room_v4(boxd=b"\x01" + bytes(20) + b"\x00\xff"):
    body = b"".join([
        small("HD", struct.pack("<HHH", 320, 144, 0)),
        small("CC", b"\x00\x01"),
        small("BX", boxd),
        small("SA", struct.pack("<4H", 1, 2, 3, 4)),
        small("EX", b"\x00"),
        small("EN", b"\x00"),
        small("LS", b"\xc8\x00"),
    ])
    return struct.pack("<I", 6 + len(body)) + b"RO" + body


def flat_v2():
    b = bytearray(60)
    struct.pack_into("<HH", b, 4, 320, 144)
    b[20] = 1
    b[21] = 36
    struct.pack_into("<HH", b, 24, 32, 33)
    b[36] = 2
    return bytes(b)


def flat_v3():
    b = bytearray(64)
    struct.pack_into("<HHxxH", b, 4, 320, 144, 62)
    struct.pack_into("<H", b, 21, 40)
    b[23] = 1
    struct.pack_into("<HH", b, 25, 34, 35)
    struct.pack_into("<BHBHB", b, 30, 200, 60, 203, 61, 0)
    b[40] = 1
    return bytes(b)


def flat_v0():
    b = bytearray(48)
    b[4], b[5], b[21] = 40, 18, 30
    b[30:40] = b"\x01" * 10
    b[40:45] = b"\xff\x01\xff\x00\xff"
    return bytes(b)


seeds = {
    "v5_full": b"\x00" + room_v5(),
    "v5_short_scal": b"\x00" + room_v5(scal=b"\x01\x00\x02\x00\x03"),
    "v5_no_rmhd": b"\x00" + room_v5(drop=("RMHD",)),
    "v5_no_optional": b"\x00" + room_v5(drop=("BOXD", "BOXM", "SCAL", "CYCL")),
    "v4_full": b"\x01" + room_v4(),
    "v4_short_boxd": b"\x01" + room_v4(boxd=b"\x05\x01\x02"),
    "v3_flat": b"\x02" + flat_v3(),
    "v2_flat": b"\x03" + flat_v2(),
    "v0_flat": b"\x04" + flat_v0(),
    "he70_remp": b"\xf0" + room_v5(extra=(("REMP", bytes(range(255, -1, -1))),)),
    "he70_short_remp": b"\xf0" + room_v5(extra=(("REMP", b"\x01\x02\x03\x04"),)),
}
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
