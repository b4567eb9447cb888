#!/usr/bin/env python3
"""Writes the seed costumes of quarn_costume_fuzz: a classic costume of two limbs (a looping
walk of two cels with a count mark, and a body that plays once and holds) for version 5
(format 0x58, large block), version 6 (format 0x61 with a cel that takes its pixels from
another) and the small blocks of version 4 (format 0x59, 32 colours); a C64 costume; and AKOS costumes of
each codec for HE 60, 61 and 70, whose limb programs set variables, test them, jump, queue
sounds and draw layered cels under conditions. Each seed starts with
the target's 8 bytes: game, animation, direction and camera, scale, anchor x and y, mask plane
and shadow, steps."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_costume_fuzz")


def cel(width, height, colours, shift, redirect=None):
    """A cel header, the redirect of formats 0x60/0x61, and its runs: a band of each colour."""
    head = struct.pack("<HHhhhh", width, height, -width // 2, -height, 0, 0)
    if redirect is not None:
        head += bytes(redirect)
    runs = b""
    for x in range(width):
        colour = colours[x % len(colours)]
        runs += bytes([colour << shift, height])  # one run of the whole column
    return head + runs


def costume(fmt, colours, v6):
    """The costume laid out from its base B (positions below count from B)."""
    shift = 3 if colours == 32 else 4
    redirect = v6
    num_anim = 7
    body = bytearray(6)  # the layout starts 6 bytes in
    body += bytes([num_anim, fmt])
    body += bytes(range(colours))
    pos_p = 8 + colours
    limbs_at = pos_p + 2
    anims_at = limbs_at + 32
    defs_at = anims_at + 2 * (num_anim + 1)
    # Animations 4 to 7 (frame 1, every direction): limb 0 loops 0..3, limb 1 holds at 4..5.
    definition = struct.pack("<HHBHB", 0xC000, 0, 3, 4, 0x81)
    cmds_at = defs_at + len(definition)
    cmds = bytes([0, 0x7C, 1, 0, 2, 3])
    table_at = cmds_at + len(cmds)
    cels_at = table_at + 8
    cel_bytes = [
        cel(8, 12, [1, 2], shift, [0xFF, 0xFF] if redirect else None),
        cel(8, 12, [3, 4], shift, [0xFF, 0xFF] if redirect else None),
        # Cel 2 takes its pixels from cel 0 of limb 0.
        cel(8, 12, [5], shift, [0, 0] if redirect else None),
        cel(12, 20, [6, 7, 1], shift, [0xFF, 0xFF] if redirect else None),
    ]
    offsets, at = [], cels_at
    for c in cel_bytes:
        offsets.append(at)
        at += len(c)
    body += struct.pack("<H", cmds_at)
    body += struct.pack("<16H", *([table_at] * 16))
    body += struct.pack("<8H", *([0] * 4 + [defs_at] * 4))
    body += definition + cmds + struct.pack("<4H", *offsets)
    for c in cel_bytes:
        body += c
    return bytes(body)


def big(payload, v6):
    """Version 5: B lies 6 bytes before the body; version 6: B is the body's first byte."""
    if v6:
        data = payload
    else:
        data = payload[6:]  # the positions count from 6 bytes before the body
    return b"COST" + struct.pack(">I", 8 + len(data)) + data


def small(payload):
    return struct.pack("<I", 6 + len(payload) - 6) + b"CO" + payload[6:]


def block(tag, data):
    return tag + struct.pack(">I", 8 + len(data)) + data


def akos_cel(codec, width, height, colours):
    """A cel of vertical bands: column runs of 16 colours (1), BOMP lines (5), or the
    major/minor stream that reads a new 8-bit colour for every pixel (16)."""
    if codec == 1:
        return b"".join(bytes([colours[x % len(colours)] << 4, height]) for x in range(width))
    if codec == 5:
        out = b""
        for _ in range(height):
            line = bytes([(width - 1) << 1]) + bytes(colours[x % len(colours)] for x in range(width))
            out += struct.pack("<H", len(line)) + line
        return out
    bits = []
    for y in range(height):
        for x in range(width):
            if x or y:
                c = colours[x % len(colours)]
                bits += [1, 0] + [(c >> i) & 1 for i in range(8)]
    bits += [0] * 8
    stream = bytes(sum(bits[i + j] << j for j in range(8) if i + j < len(bits)) for i in range(0, len(bits), 8))
    return bytes([8, colours[0]]) + stream


def akos(codec):
    """Two cels; limb 0 loops a program of commands around them, limb 1 draws two layers under
    conditions; animations 0 to 7 all start both."""
    cels = [akos_cel(codec, 8, 12, [1, 2]), akos_cel(codec, 6, 10, [3, 4, 5])]
    akof, akci, akcd = b"", b"", b""
    for i, c in enumerate(cels):
        akof += struct.pack("<IH", len(akcd), len(akci))
        akci += struct.pack("<HHhhhh", 8 - 2 * i, 12 - 2 * i, -4, -12, 1, 0)
        akcd += c
    # var 1 = 2; cel 0; var 1 += -1; a false test skips to C09F; jump back while var 1 != 0.
    loop = struct.pack(">H", 0xC010) + struct.pack("<hB", 2, 1) + bytes([0])
    loop += struct.pack(">H", 0xC040) + struct.pack("<hB", -1, 1)
    loop += struct.pack(">H", 0xC090) + struct.pack("<hB", 5, 1) + struct.pack(">H", 0xC042) + bytes([3])
    loop += struct.pack(">H", 0xC09F) + bytes([1])
    loop += struct.pack(">H", 0xC071) + struct.pack("<HBh", 6, 1, 0) + struct.pack(">H", 0x8001)
    layers_at = len(loop)
    layers = struct.pack(">H", 0xC021) + bytes([0, 2, 1, 0, 2])
    layers += struct.pack("<hh", 0, 0) + bytes([0]) + struct.pack("<hh", 4, -3) + struct.pack(">H", 0x8001)
    layers = layers[:2] + bytes([len(layers)]) + layers[3:]
    aksq = loop + layers
    definition = struct.pack("<HBHHBHH", 0xC000, 2, 0, layers_at - 1, 3, layers_at, len(layers))
    akch = struct.pack("<8H", *([16] * 8)) + definition
    akct = struct.pack("<II", 0x40000001, 0x80000002)
    akst = struct.pack("<IIII", 0, 0, layers_at, 0)
    body = block(b"AKHD", struct.pack("<HBBHHH", 1, 0, 0, 8, 0, codec) + bytes(2))
    body += block(b"AKPL", bytes(range(16)))
    body += block(b"AKSQ", aksq) + block(b"AKCH", akch) + block(b"AKOF", akof)
    body += block(b"AKCI", akci) + block(b"AKCD", akcd) + block(b"AKCT", akct) + block(b"AKST", akst)
    return b"AKOS" + struct.pack(">I", 8 + len(body)) + body


def v0_costume():
    """A C64 costume: two-byte-wide multicolour cels, limb 0 walking through two cels and limb 1
    holding one, commands 0-7 (walk and stand) of which 1 and 5 mirror limb 0."""
    cels = [bytes([2, 4, 0, 0, 1, 0]) + bytes([0xE4, 0x1B] * 4),
            bytes([2, 4, 0, 0, 0xFF, 0]) + bytes([0x55, 0xAA] * 4),
            bytes([1, 0, 0, 0, 2, 3])]
    limbs = [[[0, 1], [1]], [[2]]] + [[] for _ in range(6)]
    commands = [[0, 0] + [0xFF] * 6, [0x80, 0] + [0xFF] * 6, [1, 0xFF] + [0xFF] * 6, [0, 0xFF] + [0xFF] * 6] * 2
    n = len(cels)
    hi, frames = 2 + n, 2 + 2 * n
    table = frames + n
    f = bytearray(8)
    for limb, seqs in enumerate(limbs):
        f[limb] = len(f)
        starts = len(f)
        f += bytes(max(1, len(seqs)))
        if not seqs:
            f[starts] = len(f)
            f.append(0xFF)
        for i, sq in enumerate(seqs):
            f[starts + i] = len(f)
            f += bytes(frames + c for c in sq) + b"\xff"
    cmds = table + len(f)
    q = bytearray(table) + f
    for c in commands:
        q += bytes(c)
    for i, c in enumerate(cels):
        q[2 + i], q[hi + i], q[frames + i] = len(q) & 0xFF, len(q) >> 8, i
        q += c
    return bytes([0, 0, 0, 0, hi]) + struct.pack("<HH", table, cmds) + bytes(q)


def seed(game, body, anim=1, direction=2, scale=255, x=60, y=120, mask=0, steps=4):
    return bytes([game, anim, direction, scale, x, y, mask, steps]) + body


os.makedirs(out, exist_ok=True)
seeds = {
    "v5_walk": seed(0, big(costume(0x58, 16, False), False)),
    "v5_scaled_masked": seed(0, big(costume(0x58, 16, False), False), direction=1, scale=128, mask=1),
    "v6_redirect": seed(1, big(costume(0x61, 32, True), True), direction=0, x=50),
    "v4_small": seed(2, small(costume(0x59, 32, False)), scale=0, mask=0x22),
    "he60_akos_codec1": seed(7, akos(1), anim=0, direction=1, scale=128),
    "he61_akos_codec16": seed(8, akos(16), anim=0, direction=0, mask=1),
    "he70_akos_codec5": seed(9, akos(5), anim=1, direction=3, mask=0x20),
    "c64_walk": seed(10, v0_costume(), anim=1, scale=2, mask=1),
    "c64_stand": seed(10, v0_costume(), anim=6, scale=255, x=10, steps=7),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
