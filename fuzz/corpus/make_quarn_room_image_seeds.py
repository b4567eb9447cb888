#!/usr/bin/env python3
"""Writes the seed rooms of quarn_room_image_fuzz: rooms of 40 strips in several codecs with a
z-plane and an object, for version 5, version 6 and HE 60 (large blocks), version 4 and the
256-colour version 3 (small blocks), and a 16-colour flat room of version 3. The first byte
picks the game (mod 6), the second is the objects' state."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_room_image_fuzz")
ROWS = 128


def big(tag, payload):
    return tag.encode() + struct.pack(">I", 8 + len(payload)) + payload


def small(tag, payload):
    return struct.pack("<I", 6 + len(payload)) + tag.encode() + payload


def strip(i):
    """A strip of 128 rows in one of a few codecs, by its number."""
    kind = i % 5
    if kind == 0:
        return bytes([1]) + bytes([i]) * (8 * ROWS)  # raw rows
    if kind == 1:
        return bytes([2]) + bytes([255, i, 255, i, 255, i, 255, i])  # run pairs
    if kind == 2:
        return bytes([14, i]) + bytes(ROWS)  # basic bits, all kept
    if kind == 3:
        return bytes([68, i]) + bytes(ROWS)  # major/minor, all kept
    return bytes([138, i]) + bytes(ROWS)  # HE delta, all kept


def table(items, start, fmt):
    """The offsets of the items laid out after their table, then the items; and their end."""
    offsets, data, at = b"", b"", start + struct.calcsize(fmt) * len(items)
    for item in items:
        offsets += struct.pack(fmt, at if item else 0)
        data += item
        at += len(item)
    return offsets + data, at


def smap(strips):
    return big("SMAP", table(strips, 8, "<I")[0])


def zplane(n, masks):
    return big("ZP%02d" % n, table(masks, 8, "<H")[0])


def masks():
    return [bytes([0x80, 0xF0]) if i % 3 else b"" for i in range(40)]


def room_big(version):
    strips = [strip(i) for i in range(40)]
    image = smap(strips) + zplane(1, masks())
    if version == 6:
        cdhd = struct.pack("<HhhHHBBBBBBBB", 100, 32, 16, 16, 32, 0, 0, 0, 0, 0, 0, 0, 0) + bytes(4)
    else:
        cdhd = struct.pack("<HBBBBBBhhB", 100, 4, 2, 2, 4, 0, 0, 40, 70, 2)
    objimage = smap([strip(0), strip(2)])
    body = (big("RMHD", struct.pack("<HHH", 320, ROWS, 1)) + big("TRNS", b"\x07\x00") +
            big("CLUT", bytes(range(256)) * 3) +
            big("RMIM", big("RMIH", b"\x01\x00") + big("IM00", image)) +
            big("OBIM", big("IMHD", struct.pack("<HH", 100, 1) + bytes(12)) + big("IM01", objimage)) +
            big("OBCD", big("CDHD", cdhd)))
    return big("ROOM", body)


def small_image(strips, planes):
    body, size = table(strips, 4, "<I")
    out = struct.pack("<I", size) + body
    for plane in planes:
        body, size = table(plane, 2, "<H")
        out += struct.pack("<H", size) + body
    return out


def room_small():
    strips = [strip(i) for i in range(40)]
    # Number, then x, y, width (in strips and rows of 8), parent, walk point, height and direction.
    obj = small("OC", struct.pack("<HBBBBBhhB", 100, 0, 4, 2, 2, 0, 40, 70, 32))
    objimage = small("OI", struct.pack("<H", 100) + small_image([strip(0), strip(2)], []))
    body = (small("HD", struct.pack("<HHH", 320, ROWS, 1)) + small("BM", small_image(strips, [masks()])) +
            objimage + obj)
    return struct.pack("<I", 6 + len(body)) + b"RO" + body


def room_flat16():
    """The 16-colour flat room: header, then the image with 16-bit size and offsets."""
    strips = []
    for i in range(40):
        strips.append(bytes([0x0F | (i & 0x70), ROWS * 8 // 15 + 1, 0xC0, 0x12, 200, 0x81]))
    body, size = table(strips, 2, "<H")
    image = struct.pack("<H", size) + body
    head = bytearray(40)
    struct.pack_into("<HH", head, 4, 320, ROWS)
    struct.pack_into("<H", head, 10, len(head))
    return bytes(head) + image


def main():
    os.makedirs(out, exist_ok=True)
    seeds = {
        "v5_room": bytes([0, 1]) + room_big(5),
        "v6_room": bytes([1, 1]) + room_big(6),
        "he60_room": bytes([2, 1]) + room_big(6),
        "v4_room": bytes([3, 1]) + room_small(),
        "v3_256_room": bytes([4, 1]) + room_small(),
        "v3_16_room": bytes([5, 1]) + room_flat16(),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
