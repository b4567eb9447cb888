#!/usr/bin/env python3
"""Writes the seeds of the XMIDI parser and Miles AdLib driver targets."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(tag, data):
    out = tag + struct.pack('>I', len(data)) + data
    return out + b'\0' if len(data) & 1 else out


def xmi(sequences):
    info = chunk(b'FORM', b'XDIR' + chunk(b'INFO', struct.pack('<H', len(sequences))))
    return info + chunk(b'CAT ', b'XMID' + b''.join(sequences))


def sequence(events, branches=None, timbres=None):
    chunks = b''
    if timbres:
        chunks += chunk(b'TIMB', timbres)
    if branches:
        chunks += chunk(b'RBRN', struct.pack('<H', len(branches)) +
                        b''.join(struct.pack('<HI', i, o) for i, o in branches))
    return chunk(b'FORM', b'XMID' + chunks + chunk(b'EVNT', events))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


SONG = bytes([0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0xC0, 5, 0x90, 60, 100, 60, 0x7F, 0x10,
              0x91, 64, 80, 0x81, 0x00, 0xB0, 0x74, 2, 0x90, 67, 50, 0x10, 0x20,
              0xB0, 0x75, 0x7F, 0xB0, 0x77, 7, 0xF0, 2, 0x41, 0xF7, 0x64, 0xFF, 0x2F, 0])

# option byte, then the file
write('midiparser_xmidi_fuzz', 'one', b'\x00' + xmi([sequence(SONG)]))
write('midiparser_xmidi_fuzz', 'branches', b'\x31' +
      xmi([sequence(SONG, [(1, 6), (3, 19)], b'\x01\x00\x05\x00'), sequence(SONG[6:])]))
write('midiparser_xmidi_fuzz', 'no-directory', b'\x00' + sequence(SONG))

# an instrument: transposition, modulator 20 40 60 80 E0, connection, carrier 20 40 60 80 E0
PIANO = bytes([0, 0x01, 0x10, 0xF1, 0x53, 0x00, 0x01, 0x21, 0x00, 0xF2, 0x74, 0x01])


def bank(entries):
    index, bodies = b'', b''
    first = len(entries) * 6 + 2
    for patch, bank_id, data in entries:
        index += struct.pack('<BBI', patch, bank_id, first + len(bodies))
        bodies += struct.pack('<H', 14) + data
    return index + b'\xFF\xFF' + bodies


MESSAGES = bytes([0xC0, 0, 0, 0xB0, 10, 20, 0x90, 60, 100, 0x90, 64, 90, 0x99, 36, 100,
                  0xE0, 0x00, 0x50, 0xB0, 64, 127, 0x80, 60, 0, 0xB0, 64, 0, 0xB0, 121, 0,
                  0xB0, 112, 100, 0xB0, 7, 90, 0xA0, 60, 0, 0xB0, 123, 0, 0xF0, 0x2F, 0])
for option in range(3):
    data = bank([(0, 0, PIANO), (36, 127, bytes([60]) + PIANO[1:])])
    write('miles_adlib_fuzz', 'chip%d' % option,
          bytes([option | 0x1C]) + struct.pack('<H', len(data)) + data + MESSAGES)
