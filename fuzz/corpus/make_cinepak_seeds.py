#!/usr/bin/env python3
"""Writes the Cinepak fuzz seeds: the three packets of the ffmpeg-made fixture movie behind
each output-mode byte the target reads first, each packet with its 16-bit length."""
import os
import struct

top = os.path.dirname(os.path.abspath(__file__))
still = os.path.join(top, "..", "..", "test", "fixtures", "image", "still")
movie = open(os.path.join(still, "cinepak.avi"), "rb").read()
frames = b""
for line in open(os.path.join(still, "cinepak.packets")):
    fields = dict(f.split("=") for f in line.strip().split("|"))
    pos, size = int(fields["pos"]), int(fields["size"])
    frames += struct.pack("<H", size) + movie[pos:pos + size]
out = os.path.join(top, "cinepak_fuzz")
os.makedirs(out, exist_ok=True)
for name, mode in (("truecolour", 0), ("indexed", 1), ("qt_dither", 2), ("fixed_dither", 6), ("rgb565", 8)):
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([mode]) + frames)
