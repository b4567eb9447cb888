#!/usr/bin/env python3
"""Writes audio/adlib_banks.cpp, the AdLib driver's built-in banks, from the GENMIDI lump of
Debian's freedoom package (BSD-3-Clause, see /usr/share/doc/freedoom/copyright).

    python3 devtools/make-adlib-banks.py [/usr/share/games/doom/freedoom2.wad] > audio/adlib_banks.cpp

GENMIDI holds 128 programs and the percussion keys 35-81, each with one or two two-operator
voices. The first voice of each becomes the OPL2 instrument and the first-bank OPL3 instrument;
the second (double-voice entries only) the second-bank one. Row 0 of every bank is the
driver's own and is written as it stands.
"""
import math
import struct
import sys

WAD = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/games/doom/freedoom2.wad'

# Row 0 of the four banks, as the driver has always had them.
ROW0 = {
    'gm': [0xC2, 0xC5, 0x2B, 0x99, 0x58, 0xC2, 0x1F, 0x1E, 0xC8, 0x7C, 0x0A] + [0] * 18 + [0x23],
    'rhythm': [0x1A, 0x3F, 0x15, 0x05, 0x7C, 0x02, 0x21, 0x2B, 0xE4, 0x7C, 0x0E] + [0] * 18 + [0x06],
    'gm3': ([0xC2, 0xC2, 0x0A, 0x6B, 0xA0, 0xC2, 0x08, 0x0D, 0x88, 0xC8, 0x0A] + [0] * 18 + [0x23],
            [0x02, 0x00, 0x0C, 0x78, 0x61, 0x04, 0x4C, 0x0B, 0x9A, 0xC8, 0x04] + [0] * 18 + [0x23]),
    'rhythm3': ([0x1A, 0x3F, 0x15, 0x05, 0xF8, 0x02, 0x21, 0x2B, 0xE4, 0xF8, 0x0E] + [0] * 18 + [0x06],
                [0x11, 0x18, 0x15, 0x00, 0xF8, 0x12, 0x00, 0x2B, 0x03, 0xF8, 0x06] + [0] * 18 + [0x06]),
}

# The percussion sounds' keys: 35-57, 60-69, 75-77, 80-81 and 85.
PERCUSSION_KEYS = list(range(35, 58)) + list(range(60, 70)) + list(range(75, 78)) + [80, 81, 85]


def genmidi(path):
    data = open(path, 'rb').read()
    _, count, offset = struct.unpack_from('<4sII', data, 0)
    for i in range(count):
        pos, size, name = struct.unpack_from('<II8s', data, offset + 16 * i)
        if name.rstrip(b'\0') == b'GENMIDI':
            lump = data[pos:pos + size]
            if lump[:8] != b'#OPL_II#' or len(lump) < 8 + 175 * 36:
                sys.exit('GENMIDI lump of an unknown form')
            return [lump[8 + 36 * n:8 + 36 * (n + 1)] for n in range(175)]
    sys.exit('no GENMIDI lump in ' + path)


def voices(entry, carrier_pitched=False):
    """The entry's voices as (modulator, carrier, feedback): operators are dicts of register values."""
    flags = struct.unpack_from('<H', entry, 0)[0]
    out = []
    for v in range(2 if flags & 4 else 1):
        b = entry[4 + 16 * v:4 + 16 * (v + 1)]
        mod = {'20': b[0], '60': b[1], '80': b[2], 'E0': b[3], 'ksl': b[4], 'level': b[5]}
        car = {'20': b[7], '60': b[8], '80': b[9], 'E0': b[10], 'ksl': b[11], 'level': b[12]}
        out.append(retune(mod, car, b[6], carrier_pitched))
    return out


# The frequency multiple that each value of an operator's multiplier field gives, in halves.
HALVES = [1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30]
# The fundamental the driver's frequencies expect of a voice: multiple 2, in halves.
NOTE = 4


# Programs whose modulator is too faint for its sidebands to be heard: the carrier alone gives
# their pitch (glockenspiel, music box, vibraphone, whistle, rain, shamisen), as the FFT of
# the bank's test finds.
CARRIER_PITCHED = {9, 10, 11, 78, 96, 106}


def retune(mod, car, feedback, carrier_pitched=False):
    """The voice with its multipliers scaled so that it sounds the note it is given.

    A voice's partials are the sums and differences of whole multiples of its two operators'
    frequencies, so it sounds at their greatest common divisor; an operator of waveform 2 or 3
    (the rectified sines) repeats twice a period, at twice its frequency. The driver's
    frequencies put the note at multiple 2, where the bank's voices put it at 1. Both
    multiples are scaled alike, so the voice keeps its timbre; where the field holds no such
    pair, the pair of that fundamental whose ratio is nearest is taken.
    """
    def heard(op, field):
        return HALVES[field] * (2 if op['E0'] & 2 else 1)

    m, c = heard(mod, mod['20'] & 0x0F), heard(car, car['20'] & 0x0F)
    pitch = (lambda a, b: b) if carrier_pitched else math.gcd
    pairs = [(fm, fc) for fm in range(16) for fc in range(16) if pitch(heard(mod, fm), heard(car, fc)) == NOTE]
    # The nearest ratio, then the nearest carrier, then the lower fields.
    fm, fc = min(pairs, key=lambda p: (abs(math.log(heard(mod, p[0]) / heard(car, p[1]) * c / m)),
                                       abs(math.log(heard(car, p[1]) * pitch(m, c) / (c * NOTE)))) + p)
    return dict(mod, **{'20': (mod['20'] & 0xF0) | fm}), dict(car, **{'20': (car['20'] & 0xF0) | fc}), feedback


def operator(op, audible, opl3):
    """Bytes 0-4 of one operator in the driver's layout.

    The driver adds a velocity share to an operator's loudness (byte 1's low six bits; 63 is
    loudest) from byte 4's high bits. An audible operator starts at half its loudness and
    reaches all of it at full velocity; a modulator that only shapes the timbre keeps its level
    whatever the velocity.
    """
    loudness = 63 - (op['level'] & 0x3F)
    if audible:
        base = loudness // 2
        need = loudness - base
        if opl3:  # share = (k + 1) * velocity >> 6
            k = max(0, min(31, round(need * 64 / 127) - 1))
            sens = k << 3
        else:  # share = ((velocity >> 1) * (j + 1)) >> 5
            j = max(0, min(31, round(need * 32 / 63) - 1))
            sens = j << 2
    else:
        base, sens = loudness, 0
    return [op['20'], (op['ksl'] & 0xC0) | base, ~op['60'] & 0xFF, ~op['80'] & 0xFF, sens | (op['E0'] & 3)]


def instrument(voice, duration, opl3=False):
    mod, car, feedback = voice
    additive = feedback & 1
    return (operator(mod, additive, opl3) + operator(car, True, opl3) + [feedback & 0x0F] + [0] * 18 +
            [duration])


def quieter(instr, steps):
    """The same instrument with both audible levels lowered: a second-bank voice of our own."""
    out = list(instr)
    for i in (1, 6) if instr[10] & 1 else (6,):
        out[i] = (out[i] & 0xC0) | max(0, (out[i] & 0x3F) - steps)
    return out


def program_duration(program):
    """Byte 29 by instrument family: the struck and plucked ones fade on their own."""
    if 104 <= program <= 108:  # sitar, banjo, shamisen, koto, kalimba
        return 0x18
    family = program // 8
    return {0: 0x23, 1: 0x18, 3: 0x30, 14: 0x10}.get(family, 0)


def percussion_duration(key):
    """The open hi-hat and the open triangle ring until their key is let go."""
    if key in (46, 81):
        return 0
    return 0x14 if key in (49, 51, 52, 55, 57, 59) else 0x06


def main():
    entries = genmidi(WAD)
    gm, gm3, rhythm, rhythm3 = [], [], [], []
    for program in range(128):
        v = voices(entries[program], program in CARRIER_PITCHED)
        d = program_duration(program)
        gm.append(instrument(v[0], d))
        first = instrument(v[0], d, True)
        gm3.append((first, instrument(v[1], d, True) if len(v) > 1 else quieter(first, 8)))
    for key in PERCUSSION_KEYS:
        if key == 85:
            # GENMIDI ends at key 81: castanets, a claves (key 75) one octave up with a quicker decay.
            v = voices(entries[128 + 75 - 35])[0]
            mod, car, fb = v
            mod = dict(mod, **{'20': (mod['20'] & 0xF0) | min(15, (mod['20'] & 0x0F) * 2 or 2)})
            car = dict(car, **{'20': (car['20'] & 0xF0) | min(15, (car['20'] & 0x0F) * 2 or 2),
                               '80': (car['80'] & 0xF0) | 0x08})
            v = [(mod, car, fb)]
        else:
            v = voices(entries[128 + key - 35])
        d = percussion_duration(key)
        rhythm.append(instrument(v[0], d))
        first = instrument(v[0], d, True)
        rhythm3.append((first, instrument(v[1], d, True) if len(v) > 1 else quieter(first, 8)))
    gm[0], rhythm[0] = ROW0['gm'], ROW0['rhythm']
    gm3[0], rhythm3[0] = ROW0['gm3'], ROW0['rhythm3']

    def row(instr):
        return 'INSTR(' + ', '.join('0x%02X' % b for b in instr) + ')'

    print('''// Generated by devtools/make-adlib-banks.py; do not edit.
//
// Source: the GENMIDI lump of Freedoom 0.12 (Debian package freedoom), under its BSD-3-Clause
// licence: Copyright (c) 2001-2003 Contributors to the Freedoom project. All rights reserved.
// Redistribution and use in source and binary forms, with or without modification, are
// permitted provided that the conditions of /usr/share/doc/freedoom/copyright are met.
//
// Mapping of a GENMIDI voice to the 30 bytes: 0/5 the operator's 0x20 byte, the multipliers
// of the two scaled alike so that the voice sounds the note it is given where the driver's
// frequencies put it, at multiple 2 (see retune in the generator); 1/6 its key-scale bits and
// its loudness (63 - level; an audible operator starts at half of it and gains the rest from
// the velocity through the sensitivity in the high bits of 4/9, which keep the waveform in
// their low bits); 2/7 and 3/8 the complements of 0x60 and 0x80; 10 feedback and connection.
// Bytes 11-28 (modulation) stay zero; byte 29, the duration, is chosen by the instrument
// family: 37 programs and 37 percussion sounds have one. OPL3 second-bank voices are
// GENMIDI's second voices, or else the first voice 8 steps quieter. GENMIDI's fine tuning,
// fixed percussion notes and note offsets have no place in the layout: percussion sounds at
// the key's own pitch. Sound 38 (key 85) is ours.
// Row 0 of each bank is the driver's own.
#include "audio/adlib.h"

// clang-format off
#define INSTR(...) {{__VA_ARGS__}}
''')
    print('const AdLibInstrument g_adlibInstruments[128] = {')
    for i in gm:
        print('    %s,' % row(i))
    print('};\n')
    print('const AdLibInstrument g_adlibRhythmInstruments[39] = {')
    for i in rhythm:
        print('    %s,' % row(i))
    print('};\n')
    print('const AdLibInstrument g_adlibInstrumentsOPL3[128][2] = {')
    for a, b in gm3:
        print('    {%s, %s},' % (row(a), row(b)))
    print('};\n')
    print('const AdLibInstrument g_adlibRhythmInstrumentsOPL3[39][2] = {')
    for a, b in rhythm3:
        print('    {%s, %s},' % (row(a), row(b)))
    print('};\n')
    print('#undef INSTR')
    print('// clang-format on')


main()
