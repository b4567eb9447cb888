# Writes the seeds of video_codecs_fuzz: the committed frame-codec fixtures, each clip's
# packets behind the header the target reads (selector, width, height, depth, flags), once
# plain and once dithered where the codec can be.
import os
import re

top = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(top, "..", "..", "test", "fixtures", "image", "codecs")
out_dir = os.path.join(top, "video_codecs_fuzz")
os.makedirs(out_dir, exist_ok=True)

# name, container, selector, width, height, depth byte (the target's index into its depth list)
clips = [
    ("msvideo1", "avi", 3, 16, 8, 1),
    ("msvideo8", "avi", 3, 16, 8, 0),
    ("qtrle16", "mov", 4, 18, 10, 4),
    ("qtrle24", "mov", 4, 18, 10, 5),
    ("qtrle32", "mov", 4, 18, 10, 6),
    ("qtrle40", "mov", 4, 16, 8, 10),
    ("qtrle1", "mov", 4, 32, 4, 0),
    ("qtrle2", "mov", 4, 32, 6, 1),
    ("qtrle4", "mov", 4, 32, 6, 2),
    ("qtrle8", "mov", 4, 32, 6, 3),
    ("rpza", "mov", 5, 18, 10, 0),
    ("smc", "mov", 6, 18, 10, 0),
]


def packets(name):
    for line in open(os.path.join(fixtures, name + ".packets")):
        fields = dict(f.split("=") for f in line.strip().split("|") if "=" in f)
        yield int(fields["pos"]), int(fields["size"])


def frames(data, places):
    out = b""
    for pos, size in places:
        out += bytes([size >> 8, size & 255]) + data[pos:pos + size]
    return out


for name, container, selector, w, h, depth in clips:
    data = open(os.path.join(fixtures, name + "." + container), "rb").read()
    body = frames(data, list(packets(name))[:4])
    for flags in (0, 1):
        with open(os.path.join(out_dir, "%s-%d" % (name, flags)), "wb") as f:
            f.write(bytes([selector, w, h, depth, flags]) + body)

# The bitmaps: their pixel data as one frame.
for name, selector, depth in (("rle8", 1, 0), ("rle4", 2, 0)):
    data = open(os.path.join(fixtures, name + ".bmp"), "rb").read()
    offset = int.from_bytes(data[10:14], "little")
    w = int.from_bytes(data[18:22], "little")
    h = int.from_bytes(data[22:26], "little")
    pixels = data[offset:]
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(bytes([selector, w, h, depth, 0, len(pixels) >> 8, len(pixels) & 255]) + pixels)

# Raw rows: a 24-bit and a 1-bit frame of counting bytes.
with open(os.path.join(out_dir, "raw24"), "wb") as f:
    f.write(bytes([0, 5, 3, 4, 0, 0, 48]) + bytes(range(48)))
with open(os.path.join(out_dir, "raw1"), "wb") as f:
    f.write(bytes([0, 17, 3, 0, 0, 0, 12]) + bytes(range(100, 112)))
