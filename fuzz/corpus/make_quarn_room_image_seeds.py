#!/usr/bin/env python3
"""Writes the seed rooms of quarn_room_image_fuzz: rooms of 40 strips in several codecs with a
z-plane and an object, for version 5, version 6 and HE 60 (large blocks), version 4 and the
256-colour version 3 (small blocks), a 16-colour flat room of version 3, and the flat rooms of
versions 1 (character cells) and 2 (column streams) with an object each. The first byte picks
the game (mod 8), the second is the objects' state."""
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


def flat_object(at, image_at):
    """A flat room's object table entry pair and code block of object 100 at strip 4, row 16,
    2 strips by 16 rows; the code offsets count 2 bytes into the block."""
    code = bytearray(16)
    struct.pack_into("<HBBH", code, 0, 16, ord("O"), ord("C"), 100)
    code[7], code[8], code[9], code[13] = 4, 2, 2, 16
    return struct.pack("<HH", image_at, at + 2), bytes(code)


def packed(raw):
    """Version-1 packing: four common colours, then literal copies of up to 64 bytes."""
    out = bytes(4)
    for i in range(0, len(raw), 64):
        part = raw[i:i + 64]
        out += bytes([len(part) - 1]) + part
    return out


def room_v1():
    cells = 40 * 16
    chars = bytes((i * 37) & 0xFF for i in range(2048))
    parts = [packed(chars), packed(bytes(i & 7 for i in range(cells))), packed(bytes(i & 15 for i in range(cells))),
             packed(bytes(i & 1 for i in range(cells)))]
    mask = packed(bytes([0x0F, 0xF0]) * 8)
    obj = packed(bytes([1, 2, 3, 4, 5, 6, 7, 0, 1, 0, 1, 0]))
    head = bytearray(32)
    head[4], head[5] = 40, 16
    head[6:10] = bytes([0, 5, 9, 3])
    head[20] = 1
    body, at = b"", len(head)
    for i, part in enumerate(parts):
        struct.pack_into("<H", head, 10 + 2 * i, at + len(body))
        body += part
    struct.pack_into("<H", head, 18, at + len(body))
    body += struct.pack("<H", 16 + 8) + mask
    image_at = at + len(body)
    body += obj
    table, code = flat_object(image_at + len(obj), image_at)
    head[28:32] = table
    return bytes(head) + body + code


def v2_picture(width, rows):
    """Column by column: a colour run of the whole column, or in every fourth a dither run; then
    the mask strip by strip as runs."""
    out = b""
    for x in range(width):
        out += bytes([0x80 | 127, 0x80 | (rows - 127)]) if x % 4 == 3 else bytes([x & 15, rows])
    for s in range(width // 8):
        out += bytes([0x80 | 127, s, 0x80 | (rows - 127), 0xFF - s])
    return out


def room_v2():
    head = bytearray(32)
    struct.pack_into("<HH", head, 4, 320, ROWS)
    struct.pack_into("<H", head, 10, len(head))
    head[20] = 1
    picture = v2_picture(320, ROWS)
    image_at = len(head) + len(picture)
    # The object: two strips of 16 rows, a colour run and a dither run, then its mask.
    obj = bytes([3, 16] * 9 + [0x80 | 16] * 7) + bytes([16] + [0xAA] * 16 + [16] + [0x55] * 16)
    table, code = flat_object(image_at + len(obj), image_at)
    head[28:32] = table
    return bytes(head) + picture + obj + code


def main():
    os.makedirs(out, exist_ok=True)
    seeds = {
        "v5_room": bytes([0, 1]) + room_big(5),
        "v6_room": bytes([1, 1]) + room_big(6),
        "he60_room": bytes([2, 1]) + room_big(6),
        "v4_room": bytes([3, 1]) + room_small(),
        "v3_256_room": bytes([4, 1]) + room_small(),
        "v3_16_room": bytes([5, 1]) + room_flat16(),
        "v1_room": bytes([6, 1]) + room_v1(),
        "v2_room": bytes([7, 1]) + room_v2(),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
