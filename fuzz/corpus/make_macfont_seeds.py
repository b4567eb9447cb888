#!/usr/bin/python3
# Seeds for macfont_fuzz from the Macintosh font fixtures: each file's FOND and NFNT behind the
# target's four bytes (style bits, new size, the FOND's length), with a few style choices.
#   fuzz/corpus/make_macfont_seeds.py
import os
import struct

top = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(top, '..', '..', 'test', 'fixtures', 'graphics', 'macfont')
out = os.path.join(top, 'macfont_fuzz')


def resources(fork):
    """(type, id, bytes) of every resource of a bare resource fork."""
    data_off, map_off, _, map_len = struct.unpack('>IIII', fork[:16])
    m = fork[map_off:map_off + map_len]
    types_off = struct.unpack('>H', m[24:26])[0]
    count = struct.unpack('>H', m[types_off:types_off + 2])[0] + 1
    for i in range(count):
        at = types_off + 2 + 8 * i
        tag, n, refs = struct.unpack('>4sHH', m[at:at + 8])
        for j in range(n + 1):
            ref = types_off + refs + 12 * j
            rid, _, attr_off = struct.unpack('>hhI', m[ref:ref + 8])
            off = data_off + (attr_off & 0xFFFFFF)
            length = struct.unpack('>I', fork[off:off + 4])[0]
            yield tag.decode('latin-1'), rid, fork[off + 4:off + 4 + length]


def fork_of(path):
    data = open(path, 'rb').read()
    if path.endswith('.bin'):  # MacBinary: the resource fork after the padded data fork
        data_len, rsrc_len = struct.unpack('>II', data[83:91])
        start = 128 + (data_len + 127) // 128 * 128
        return data[start:start + rsrc_len]
    return data


os.makedirs(out, exist_ok=True)
for name in ('helvB12-fontforge.bin', 'clR6x12-ufond.dfont', 'DejaVuSans-11-ufond.dfont'):
    res = list(resources(fork_of(os.path.join(fixtures, name))))
    fond = next(b for t, _, b in res if t == 'FOND')
    nfnt = next(b for t, _, b in res if t == 'NFNT')
    stem = name.split('-')[0]
    for slant, size, tag in ((0, 23, 'plain'), (0x1B, 11, 'styled')):
        with open(os.path.join(out, '%s-%s' % (stem, tag)), 'wb') as f:
            f.write(bytes([slant, size]) + struct.pack('>H', len(fond)) + fond + nfnt)
