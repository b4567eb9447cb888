#!/usr/bin/python3
# Writes the written seeds of winfont_fuzz (the others are real fonts): a mode byte (bit 0
# clear: an FNT font; the upper bits the size less one that the font is scaled to) and a
# version-2 FNT font.
#   fuzz/corpus/make_winfont_seeds.py
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'winfont_fuzz')
os.makedirs(out, exist_ok=True)


def fnt_v2(pix_height, widths, face=b'Tall'):
    # The 118-byte header, the table of widths and 16-bit offsets (the last entry is the
    # sentinel), the face name; every glyph here is 0 wide and holds no bits.
    header = bytearray(118)
    struct.pack_into('<H', header, 0, 0x0200)
    struct.pack_into('<HHHHH', header, 66, 0, 10, 96, 96, 1)
    struct.pack_into('<H', header, 83, 400)
    struct.pack_into('<HH', header, 86, 0, pix_height)
    struct.pack_into('<BBB', header, 95, 0, len(widths) - 2, 0)
    table = b''.join(struct.pack('<HH', w, 0) for w in widths)
    body = bytes(header) + table
    struct.pack_into('<I', header, 105, len(body))
    data = bytes(header) + table + face + b'\0'
    data = data[:2] + struct.pack('<I', len(data)) + data[6:]
    return data


seeds = {
    # A tall font whose sentinel is as wide as the font is tall, scaled to 64: each of its 257
    # glyphs once cleared a scratch of the widest glyph by the source height.
    'tall-wide-sentinel.fnt': bytes([0xFC]) + fnt_v2(30000, [0] * 256 + [30000]),
}

for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
