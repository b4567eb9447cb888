#!/usr/bin/env python3
"""Writes the seeds of quarn_mac_snd_fuzz ('snd ' resources of formats 1 and 2, looped and
not) and of quarn_mac_indy3_fuzz (a flag byte, then an effect or a song; see the targets)."""
import math
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(here, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def sine(n, period):
    return bytes(128 + int(round(100 * math.sin(2 * math.pi * i / period))) for i in range(n))


def snd(fmt, entries, commands, samples, loop=(0, 0)):
    head = struct.pack(">HH", fmt, entries) + b"\0" * (6 * entries)
    head += struct.pack(">H", commands) + b"\0" * (8 * commands)
    header = struct.pack(">IIIIIBB", 0, len(samples), 22050 << 16, loop[0], loop[1], 0, 60)
    return head + header + samples


write("quarn_mac_snd_fuzz", "format1", snd(1, 1, 1, sine(400, 50)))
write("quarn_mac_snd_fuzz", "format2_looped", snd(2, 0, 1, sine(300, 30), (100, 300)))


def effect(size, divisor, repeat, continuous):
    b = bytearray(40 + size)
    b[0:2] = struct.pack("<H", len(b))
    b[4:6] = struct.pack(">H", 1)
    b[6:8] = struct.pack(">H", continuous)
    b[10:12] = struct.pack(">H", 40)
    b[14:16] = struct.pack(">H", size)
    b[22:24] = struct.pack(">H", divisor)
    b[27] = repeat & 0xFF
    b[62:62 + size - 22] = bytes((s - 128) & 0xFF for s in sine(size - 22, 20))
    return bytes(b)


def song():
    # Channel 0: shape, modulation, a chord, a counted loop; channel 1 a subroutine.
    c0 = bytes([0xF8, 14, 0xF9, 4, 0xFF, 38, 2, 0, 0x09, 60, 0x29, 0x80 | 64, 0x0B, 0x80 | 67, 0xFE, 38, 0xF8, 0xFF,
                0xFF, 0, 0, 0])
    c1 = bytes([0xFC, 0, 0, 0x2E, 0x80 | 48, 0xFF, 0, 0, 0])
    body = c0 + c1
    b = bytearray(22) + body
    start1 = 22 + len(c0)
    b[22 + len(c0) + 1:22 + len(c0) + 3] = struct.pack("<H", start1 + 5)
    b[0:2] = struct.pack("<H", len(b))
    for base in (6, 14):
        b[base:base + 2] = struct.pack("<H", 22)
        b[base + 2:base + 4] = struct.pack("<H", start1)
    return bytes(b)


write("quarn_mac_indy3_fuzz", "effect_hq", b"\0" + effect(600, 128, 2, 0))
write("quarn_mac_indy3_fuzz", "effect_continuous_lq", b"\1" + effect(400, 256, 0, 1))
write("quarn_mac_indy3_fuzz", "song_hq", b"\2" + song())
write("quarn_mac_indy3_fuzz", "song_lq", b"\3" + song())
