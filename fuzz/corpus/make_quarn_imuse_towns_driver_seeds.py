#!/usr/bin/env python3
# Seeds of quarn_imuse_towns_driver_fuzz: an instrument with both effects on channel 0, a note
# on and off through the driver, bends and ticks.
import os

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'quarn_imuse_towns_driver_fuzz')
os.makedirs(out, exist_ok=True)

instrument = bytes([0xE1, 0x4F, 0x12, 0x34, 0x00, 0x21, 0x10, 0xF0, 0x5A, 0x00, 0x07,
                    0xB0 | 13, 0, 0, 62, 0, 31, 0, 0, 31,
                    0xC0 | 14, 2, 0x85, 50, 3, 40, 4, 5, 80, 3])
seeds = {
    'note': bytes([0x00]) + instrument + bytes([0x01, 0x90, 60, 100, 0x02 | (20 << 2),
                                                0x01, 0x80, 60, 0, 0x02 | (5 << 2)]),
    'bend': bytes([0x00]) + instrument + bytes([0x03, 0, 12, 0x01, 0x90, 127, 127,
                                                0x01, 0xE0, 0x00, 0x00, 0x03, 1, 0x80,
                                                0x02 | (40 << 2)]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
