#!/usr/bin/env python3
"""Writes the seeds of quarn_he_sound_fuzz: digital and WAVE sound resources, a music file with
two songs, a "drv" container with its bank, and HE 70 index blocks (see the target for the
layout of each)."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_he_sound_fuzz")


def big(tag, payload):
    return tag.encode() + struct.pack(">I", 8 + len(payload)) + payload


def digital(tag, priority, rate, samples):
    hshd = bytearray(16)
    hshd[2] = priority
    hshd[6:8] = struct.pack("<H", rate)
    return big(tag, big("HSHD", bytes(hshd)) + big("SDAT", samples))


def wave(bits, channels, data):
    fmt = struct.pack("<HHIIHH", 1, channels, 11025, 11025 * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) & 1:
        body += b"\0"
    return big("WSOU", b"RIFF" + struct.pack("<I", len(body)) + body)


ramp = bytes((i * 7) & 0xFF for i in range(600))
songs = bytearray(b"SONG" + bytes(12) + struct.pack("<I", 2))
songs += struct.pack("<III", 8, 80, 40 + 300) + b"A.SNG\0"
songs += struct.pack("<III", 9, 0, 0) + b"SRFS.SNG\0"
songs += bytes(80 - len(songs)) + bytes(40) + ramp[:300]
bank = bytes([0, 0, 8, 0, 0, 0, 0xFF, 0xFF, 14, 0, 0, 0x21, 0x10, 0xF2, 0x54, 0, 6, 0x21, 0, 0xF2, 0x54, 0])


def entry(name, data):
    return b"FILE" + struct.pack(">I", 31 + len(data)) + name.encode().ljust(13, b"\0") + data + bytes(10)


dlfl = struct.pack("<H", 3) + struct.pack("<III", 0, 100, 200)
dobj = struct.pack("<H", 16) + bytes(range(16)) + bytes(16) + bytes([1] * 16) + bytes(64)
seeds = {
    "digi": bytes([0, 2, 0, 0]) + digital("DIGI", 10, 11025, ramp),
    "mraw_loop": bytes([4, 3, 1, 0]) + digital("MRAW", 10, 11025, ramp),
    "talk_early": bytes([4, 3, 0, 0]) + digital("TALK", 0, 11025, ramp),
    "wave8": bytes([0, 1, 0, 0]) + wave(8, 1, ramp[:101]),
    "wave16": bytes([0, 1, 0, 0]) + wave(16, 2, ramp[:400]),
    "songs": bytes([5]) + bytes(songs),
    "drv": bytes([2]) + entry("OTHER.AD", bytes(5)) + entry("MIDPAK.AD", bank),
    "index": bytes([7, len(dlfl)]) + dlfl + dobj,
}
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
