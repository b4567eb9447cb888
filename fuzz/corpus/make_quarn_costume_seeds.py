#!/usr/bin/env python3
"""Writes the seed costumes of quarn_costume_fuzz: a classic costume of two limbs (a looping
walk of two cels with a count mark, and a body that plays once and holds) for version 5
(format 0x58, large block), version 6 (format 0x61 with a cel that takes its pixels from
another) and the small blocks of version 4 (format 0x59, 32 colours). Each seed starts with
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


def seed(game, body, anim=1, direction=2, scale=255, x=60, y=120, mask=0, steps=4):
    return bytes([game, anim, direction, scale, x, y, mask, steps]) + body


os.makedirs(out, exist_ok=True)
seeds = {
    "v5_walk": seed(0, big(costume(0x58, 16, False), False)),
    "v5_scaled_masked": seed(0, big(costume(0x58, 16, False), False), direction=1, scale=128, mask=1),
    "v6_redirect": seed(1, big(costume(0x61, 32, True), True), direction=0, x=50),
    "v4_small": seed(2, small(costume(0x59, 32, False)), scale=0, mask=0x22),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
