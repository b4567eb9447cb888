#!/usr/bin/python3
# Seeds of quarn_nes_rom_fuzz: small ROMs whose first 132 bytes locate their resources in the
# order the target lists them, with every resource in a form the reader accepts; then a copy
# with one length word wrong and one with an iNES header. Run from the top of the tree.
import os, struct

def word(n):
    return struct.pack('<H', n)

room1 = word(30) + bytes(28)
room2 = word(32) + bytes(30)
graphics = bytes([1, 0x10, 0x00])                      # one tile: a run of 16 zeros
script = word(5) + b'SC' + bytes([0xA0])
sound_commands = bytes([0x00, 0x0A, 0x10, 0x01, 0x03, 1, 2, 3, 4, 0xFF])
sound_tables = bytes([0x02, 0x64, 0x02, 0x11, 0x22, 0x33, 0x44, 0x05, 0xFE])
costume = bytes([48, 1] * 24 + [0])                  # every animation the one frame 0
names = b'ABC\0DEFG\0H\0IJKLMNO\0'
graphics2 = bytes([1, 0x90]) + bytes(range(16))         # one tile of 16 literals
costume_data = bytes(range(0x30, 0x40))                # the sprite palette
first_frames = bytes([0, 0])
sprite_counts = bytes([1])
sprite_lists = bytes([0, 0])
sprite_data = bytes([0x70, 0, 0xF0, 0x78, 0, 0xF1])      # two sprites of tile 0
palette13 = bytes([0x0F, 0x10, 0x20, 0x30])
title = (bytes([0x11, 0x22, 0x33, 0x44, 0x00, 0x10, 0xAA]) + bytes([0, 0, 0, 0x01, 0x00, 0x82, 0x05, 0x06]) +
         bytes([0, 0, 0, 0x00, 0x00, 0x00, 0x03, 0x07]) + bytes([0x99]) + bytes(range(16)) + bytes([0x99]))
sprites = bytes([0x5A]) * 96
title_palette = bytes([0x21]) * 16

# In the target's order: kind 1, room 1, graphics 1, script 1, sound 1, costume 0, names,
# room 2, graphics 2, sound 2, kinds 7, 8 and 13, title screens 0 and 1, kinds 16 and 17, the
# costume set's kinds 9 to 12 and graphics 0.
parts = [bytes(range(256)) * 3 + bytes(7), room1, graphics, script, sound_commands, costume, names, room2,
         graphics, sound_tables, graphics2, costume_data, palette13, title, title, sprites, title_palette,
         first_frames, sprite_counts, sprite_lists, sprite_data, graphics]

def rom(parts, lengths=None):
    header_size = 6 * len(parts)
    at = header_size
    header, body = b'', b''
    for i, p in enumerate(parts):
        length = len(p) if lengths is None or lengths[i] is None else lengths[i]
        header += struct.pack('<IH', at, length)
        body += p
        at += len(p)
    return header + body

def save(name, data):
    folder = os.path.join('fuzz', 'corpus', 'quarn_nes_rom_fuzz')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

good = rom(parts)
save('good', good)
save('room_length', rom(parts, [None, 31] + [None] * (len(parts) - 2)))
save('ines_header', b'NES\x1a' + bytes(12) + good)
