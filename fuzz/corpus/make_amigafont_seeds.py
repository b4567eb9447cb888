#!/usr/bin/python3
# Writes the Amiga font target's seeds: the compiled-in font's file as the generator makes it,
# and a small proportional font with spacing and kerning tables.
#   fuzz/corpus/make_amigafont_seeds.py
import importlib.util
import os
import struct

top = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location('amigafont', os.path.join(top, '..', '..', 'devtools',
                                                                        'make-amiga-font.py'))
amigafont = importlib.util.module_from_spec(spec)
spec.loader.exec_module(amigafont)
out = os.path.join(top, 'amigafont_fuzz')


def proportional():
    """Characters 'A' to 'C', 3 rows, widths 3, 2 and 1, spacing 4, 3, 2, kerning 0, 1, -1."""
    strike = bytes([0xFC, 0x00, 0xAC, 0x00, 0xFC, 0x00])  # ###, ## and # side by side
    img = bytearray(110)
    loc_offset = 110 + len(strike)
    space_offset = loc_offset + 12
    kern_offset = space_offset + 6
    struct.pack_into('>HBBHHHHBBIHIII', img, 78, 3, 0, 0x20, 4, 2, 0, 0, ord('A'), ord('C'), 110, 2, loc_offset,
                     space_offset, kern_offset)
    img += strike + struct.pack('>HHHHHH', 0, 3, 3, 2, 5, 1) + struct.pack('>HHH', 4, 3, 2)
    img += struct.pack('>hhh', 0, 1, -1)
    return bytes(32) + bytes(img)


os.makedirs(out, exist_ok=True)
with open(os.path.join(out, 'builtin.font'), 'wb') as f:
    f.write(amigafont.hunk_file())
with open(os.path.join(out, 'proportional.font'), 'wb') as f:
    f.write(proportional())
