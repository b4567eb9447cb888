#!/usr/bin/python3
# Writes the seeds of sjis_fuzz: a selector byte (0 and 1 the data file at 16 and 12 pixels,
# 2 FONT.BMP, 3 to 5 the FM-Towns, PC-98 and PC Engine ROM dumps) and the start of the file;
# the target pads FONT.BMP and the ROMs to their size with repeats of what it is given.
#   fuzz/corpus/make_sjis_seeds.py
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sjis_fuzz')
os.makedirs(out, exist_ok=True)


def glyphs(count, size):
    return bytes((n * 37 + i * 11) & 0xFF for n in range(count) for i in range(size))


def sjis_fnt(count16, count8, count12, version=3):
    return (b'VNTRSJIS' + struct.pack('>IHHH', version, count16, count8, count12) + glyphs(count16, 32) +
            glyphs(count8, 16) + glyphs(count12, 24))


def bmp():
    header = b'BM' + struct.pack('<IHHI', 62 + 2048 * 256, 0, 0, 62)
    info = struct.pack('<IiiHHIIiiII', 40, 2048, 2048, 1, 1, 0, 2048 * 256, 2835, 2835, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    return header + info + palette + bytes((i * 7) & 0xFF for i in range(512))


seeds = {
    'fnt16': b'\x00' + sjis_fnt(400, 191, 400),
    'fnt12': b'\x01' + sjis_fnt(400, 191, 400),
    'fnt-version2': b'\x00' + sjis_fnt(2, 2, 2, version=2),
    'fontbmp': b'\x02' + bmp(),
    'towns': b'\x03' + glyphs(64, 32),
    'pc98': b'\x04' + glyphs(64, 32),
    'pce': b'\x05' + glyphs(64, 18),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
