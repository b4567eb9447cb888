#!/usr/bin/env python3
# Seeds of quarn_imuse_midi_drivers_fuzz: a Roland timbre and notes on the MT-32 (old and new
# system), and notes, bends and controllers on General MIDI with GS.
import os

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'quarn_imuse_midi_drivers_fuzz')
os.makedirs(out, exist_ok=True)

timbre = bytes([0x41, 0x10, 0x16, 0x12, 0x08, 0x02, 0x00]) + bytes(range(246)) + bytes([0])
notes = bytes([0x01, 60, 100, 0x0B, 62, 90, 0x02, 60, 0, 0x04, 0x30, 0x00, 0x03, 7, 100, 0x07, 1, 20])
seeds = {
    'mt32_old': bytes([0x01, 0x08, len(timbre) // 2]) + timbre + notes,
    'mt32_new': bytes([0x03, 0x05, 3, 0, 0x0D, 40, 0]) + notes * 3,
    'gm_gs': bytes([0x04, 0x06, 12, 20]) + notes,
    'gm_new': bytes([0x02]) + bytes([0x03, 17, 12]) + notes * 4,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
