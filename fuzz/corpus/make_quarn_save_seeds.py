#!/usr/bin/env python3
# Writes the seeds of quarn_save_description_fuzz: save heads of several versions.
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
