#!/usr/bin/env python3
"""Writes a "MIDPAK.AD", the Miles AdLib timbre bank of the DOS HE games, from the OPL2
instruments of audio/adlib_banks.cpp (Freedoom's GENMIDI, BSD-3-Clause, see that file).

    python3 devtools/make-midpak-ad.py audio/adlib_banks.cpp OUT

The bank is an index of 6-byte entries (patch, bank, LE32 offset of the timbre), closed by
0xFF 0xFF, then the timbres: LE16 size 14, transposition and the two operators' registers
0x20, 0x40, 0x60, 0x80, 0xE0 with the connection byte 0xC0 between them. The 128 programs
are bank 0 and the percussion sounds bank 127, patched by their key, as the driver looks
them up; a percussion sound's transposition is the note it plays.
"""
import re
import struct
import sys

# The percussion keys of g_adlibRhythmInstruments, in its order.
PERCUSSION_KEYS = list(range(35, 58)) + list(range(60, 70)) + list(range(75, 78)) + [80, 81, 85]


def table(source, name, count):
    m = re.search(r'%s\[%d\] = \{(.*?)\n\};' % (re.escape(name), count), source, re.S)
    if not m:
        sys.exit('no table %s in the source' % name)
    rows = [[int(v, 16) for v in r.split(',')] for r in re.findall(r'INSTR\(([^)]*)\)', m.group(1))]
    if len(rows) != count or any(len(r) != 30 for r in rows):
        sys.exit('table %s is not %d rows of 30 bytes' % (name, count))
    return rows


def level(byte1, byte4, audible):
    """Register 0x40 at full velocity: the driver's layout keeps an audible operator's loudness
    as a base that the velocity's share (from byte 4's high bits) completes; a timbre's level is
    the whole of it."""
    loudness = byte1 & 0x3F
    if audible:
        loudness = min(63, loudness + ((127 >> 1) * ((byte4 >> 2) + 1) >> 5))
    return (byte1 & 0xC0) | (63 - loudness)


def timbre(row, transposition):
    additive = row[10] & 1
    mod = [row[0], level(row[1], row[4], additive), ~row[2] & 0xFF, ~row[3] & 0xFF, row[4] & 3]
    car = [row[5], level(row[6], row[9], True), ~row[7] & 0xFF, ~row[8] & 0xFF, row[9] & 3]
    return struct.pack('<Hb', 14, transposition) + bytes(mod + [row[10] & 0x0F] + car)


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make-midpak-ad.py audio/adlib_banks.cpp OUT')
    source = open(sys.argv[1]).read()
    # The rows sound their note at multiple 2, an octave above where the Miles driver's
    # frequencies put it: programs are transposed an octave down, and a percussion sound, which
    # plays its transposition as its note, plays its key an octave down.
    entries = [(p, 0, timbre(r, -12)) for p, r in enumerate(table(source, 'g_adlibInstruments', 128))]
    rhythm = table(source, 'g_adlibRhythmInstruments', 39)
    entries += [(k, 127, timbre(r, k - 12)) for k, r in zip(PERCUSSION_KEYS, rhythm)]
    offset = 6 * len(entries) + 2
    index, data = b'', b''
    for patch, bank, t in entries:
        index += struct.pack('<BBI', patch, bank, offset + len(data))
        data += t
    with open(sys.argv[2], 'wb') as out:
        out.write(index + b'\xff\xff' + data)


main()
