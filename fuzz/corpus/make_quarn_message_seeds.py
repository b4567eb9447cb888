#!/usr/bin/env python3
"""Writes the seeds of quarn_message_fuzz: a flags byte, a buffer size and a script text with
the expansions, the printing escapes, a voice sample and a Korean particle."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "quarn_message_fuzz")


def esc(code, word=None):
    return bytes([255, code]) + (b"" if word is None else struct.pack("<H", word))


voice = esc(10, 0x2345) + esc(10, 1) + esc(10, 0xABCD) + esc(10, 0)
seeds = {
    "v5_expansions": (2, 255, b"A" + esc(4, 5) + b"B" + esc(5, 6) + esc(6, 7) + esc(7, 2) + b"@end"),
    "v5_parts": (2, 255, b"AB" + esc(3) + b"CD" + esc(1) + b"EF" + esc(2)),
    "v6_voice": (3, 255, voice + b"spoken" + esc(12, 0xFF) + esc(14, 1) + b"x"),
    "v2_strings": (0, 40, b"Hi " + esc(7, 10) + esc(8) + b" there"),
    "v3_wait": (1, 255, b"one" + esc(9, 3) + esc(3) + b"two\xfe"),
    "korean": (2 | 4, 255, b"\xb8\xbb" + esc(7, 0x8000) + esc(6, 1) + esc(7, 0x8003)),
    "overflow": (2, 4, b"ABCDEFGHIJ"),
    "self": (2, 255, esc(7, 0) + b"x"),
}
os.makedirs(out, exist_ok=True)
for name, (flags, size, text) in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([flags, size]) + text)
