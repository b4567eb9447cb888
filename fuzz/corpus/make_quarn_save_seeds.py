#!/usr/bin/env python3
# Writes the seeds of quarn_save_description_fuzz (save heads of several versions) and of
# quarn_save_frame_fuzz and quarn_save_files_fuzz (whole frames: header, thumbnail block, information
# section).
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'quarn_save_description_fuzz')
os.makedirs(here, exist_ok=True)


def save(desc, version):
    return b'VNTR' + struct.pack('<II', 0, version) + desc.ljust(32, b'\0')[:32] + b'state'


seeds = {
    'v124.bin': save(b'In the kitchen', 124),
    'v7.bin': save(b'Old save', 7),
    'v56.bin': save(b'Before HE', 56),
    'swapped.bin': save(b'Other order', 0x7C000000),
    'long.bin': save(b'A' * 40, 124),
    'short.bin': b'VNTR\0\0',
}
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)


def thumbnail(w, h):
    # RGB565: losses 3 2 3 8, shifts 11 5 0 0; pixels big-endian.
    head = b'THMB' + struct.pack('>IBHHB', 22 + w * h * 2, 2, w, h, 2) + bytes([3, 2, 3, 8, 11, 5, 0, 0])
    return head + b'\xF8\x00' * (w * h)


def info(version=2, size=26, playtime=180):
    return b'INFO' + struct.pack('>IIII', version, size, 0, playtime) + struct.pack('>IH', 9 << 24 | 3 << 16 | 2024, 0x0E05)


frames = {
    'v124.bin': save(b'Harbour', 124)[:44] + thumbnail(2, 1) + info() + b'state',
    'v124-nothumb.bin': save(b'No picture', 124)[:44] + info() + b'state',
    'v60.bin': save(b'Old picture', 60)[:44] + thumbnail(1, 1) + info(1, 20) + b'state',
    'v55.bin': save(b'Before info', 55)[:44] + thumbnail(1, 1) + b'state',
    'v124-info3.bin': save(b'Later info', 124)[:44] + info(3, 30) + b'more' + b'state',
    'v7.bin': save(b'Oldest', 7),
}
for target in ('quarn_save_frame_fuzz', 'quarn_save_files_fuzz'):
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), target)
    os.makedirs(here, exist_ok=True)
    for name, data in frames.items():
        with open(os.path.join(here, name), 'wb') as f:
            f.write(data)
