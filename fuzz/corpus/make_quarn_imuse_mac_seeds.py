#!/usr/bin/env python3
# Seeds of quarn_imuse_mac_fuzz, from the tests' instrument files: the older system's fork, and
# the newer system's "Instruments" with its application's fork, read through the driver and
# (bit 1) straight.
import os, struct

here = os.path.dirname(os.path.abspath(__file__))
fx = os.path.join(here, '..', '..', 'test', 'fixtures', 'quarn', 'imuse_mac')
out = os.path.join(here, 'quarn_imuse_mac_fuzz')
os.makedirs(out, exist_ok=True)


def read(name):
    with open(os.path.join(fx, name), 'rb') as f:
        return f.read()


setups, samples, app = read('iMUSE Setups.rsrc'), read('Instruments'), read('Day of the Tentacle.rsrc')
inst = struct.pack('>H', 100) + bytes(11) + struct.pack('>b', 2) + struct.pack('>BBH', 60, 70, 101) + bytes(4) + \
    struct.pack('>BBH', 65, 127, 6035) + bytes(6)
seeds = {
    'older': bytes([1]) + setups,
    'newer': bytes([0]) + struct.pack('>H', len(samples)) + samples + app,
    'newer_straight': bytes([2]) + struct.pack('>H', len(samples)) + samples + inst,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
