#!/usr/bin/env python3
# Seeds of the table-driven detector's target (a folder of files: name length, name, 16-bit
# length, bytes) and of the achievements target (first byte even: a pack, odd: a state file),
# made from the committed fixtures.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, '..', '..', 'test', 'fixtures')


def entry(name, data):
    return bytes([len(name)]) + name.encode() + struct.pack('<H', len(data)) + data


def fixture(*parts):
    with open(os.path.join(fixtures, *parts), 'rb') as f:
        return f.read()


det = os.path.join(here, 'advanced_detector_fuzz')
os.makedirs(det, exist_ok=True)
with open(os.path.join(det, 'plain_and_forks'), 'wb') as f:
    f.write(entry('a', b'a') + entry('b', b'xyz') + entry('d/e/f', b'abc') +
            entry('m', fixture('common', 'formats', 'macres', 'test.bin')))
with open(os.path.join(det, 'cabinet'), 'wb') as f:
    f.write(b''.join(entry(n, fixture('common', 'formats', 'installshield_cab', 'v5', n))
                     for n in ['data1.hdr', 'data1.cab', 'data2.cab']))

ach = os.path.join(here, 'achievements_fuzz')
os.makedirs(ach, exist_ok=True)
with open(os.path.join(ach, 'pack'), 'wb') as f:
    f.write(b'\x00' + fixture('engines', 'achievements', 'good', 'achievements.dat'))
with open(os.path.join(ach, 'state'), 'wb') as f:
    f.write(b'\x01[achievements]\nWIN=true\n[statistics]\nS=3\n[rates]\nP_count=1.0\nP_times=2.0\n')
