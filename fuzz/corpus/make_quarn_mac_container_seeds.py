#!/usr/bin/env python3
# Seeds of the Macintosh container target: a directory of 40-byte entries (big-endian offset
# and length, a 32-byte name) placed by the first 8 bytes.
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quarn_mac_container_fuzz")


def pack(members):
    out = bytearray(8)
    places = []
    for _, body in members:
        places.append((len(out), len(body)))
        out += body
    directory = len(out)
    for (name, _), (offset, length) in zip(members, places):
        entry = bytearray(40)
        struct.pack_into(">II", entry, 0, offset, length)
        entry[8:8 + len(name)] = name.encode()[:32]
        out += entry
    struct.pack_into(">II", out, 0, directory, 40 * len(members))
    return bytes(out)


os.makedirs(HERE, exist_ok=True)
seeds = {
    "two_members": pack([("tentacle.000", b"RNAM\x00\x00\x00\x09\x00"), ("tentacle.001", b"LECF" * 4)]),
    "long_name": pack([("x" * 32, b"abc"), ("dottdemo.000", b"0123456789")]),
}
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
