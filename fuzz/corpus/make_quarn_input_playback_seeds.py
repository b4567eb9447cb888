#!/usr/bin/env python3
# Writes the seeds of quarn_input_playback_fuzz: recordings with leading bytes, positions, held
# buttons, keys, the typed warp command, a second marker, and a record cut off by the end.
import os

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'quarn_input_playback_fuzz')
os.makedirs(here, exist_ok=True)


def record(x=None, y=None, key=None, left=False, right=False):
    flags = (0x20 if x is not None else 0) | (0x10 if key is not None else 0) | (0x80 if left else 0) | \
        (0x40 if right else 0)
    out = bytes([flags])
    if x is not None:
        out += bytes([x // 2, y])
    if key is not None:
        out += bytes([key & 0xFF, key >> 8])
    return out


marker = b'\x01\xff'
seeds = {
    'one.rec': b'xyz' + marker + record(20, 20),
    'click.rec': marker + record(100, 50, left=True) * 3 + record() + record(100, 50, right=True),
    'keys.rec': marker + b''.join(record(key=k) for k in [7] + [ord(c) for c in 'ancw'] + [13, 13, 0x13B]),
    'two-markers.rec': marker + record(10, 6) + marker + record(key=27),
    'cut.rec': marker + record(10, 6) + marker + b'\x20\x07',
    'end.rec': marker + record(8, 8, left=True) + b'\x81' + record(2, 2),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
