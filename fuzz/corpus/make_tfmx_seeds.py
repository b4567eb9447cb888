#!/usr/bin/env python3
"""Writes the seed of tfmx_fuzz: an options byte (subsong 1, an effect, a macro), the sample
file's length, then a module with table offsets whose two patterns and two macros run notes,
waits, vibrato, an envelope, portamento, a lock, loops, a sample sweep, a DMA wait and a
signal, and a sample file of 256 bytes; and the classic-layout module of the test fixtures
with its samples, playing subsong 0."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "tfmx_fuzz")


def module():
	m = bytearray(0xA00)
	m[0:10] = b'TFMX-SONG '
	struct.pack_into('>H', m, 0x0A, 2)
	struct.pack_into('>HHH', m, 0x102, 0, 0, 0)
	struct.pack_into('>H', m, 0x140 + 2, 2)  # subsong 1: steps 0 to 2, speed 6
	struct.pack_into('>H', m, 0x180 + 2, 6)
	struct.pack_into('>III', m, 0x1D0, 0xA00, 0x600, 0x800)
	# Effect 1: note 0x10 of macro 1 on channel 1 (2 without a song), priority 0x20.
	m[0x208:0x210] = bytes([0x10, 1, 0x11, 0, 0x02, 0x20, 0, 0])
	m += bytes([0, 0, 1, 0xFE] + [0xFF, 0] * 6)
	m += struct.pack('>HHHH', 0xEFFE, 1, 0, 1) + bytes(8)  # loop to step 0 once
	m += struct.pack('>HHHH', 0xEFFE, 0, 0, 0) + bytes(8)  # stop
	patterns = [
	    [(0x18, 0, 0xF0, 0), (0x85, 1, 0x01, 3), (0xFD, 0, 0, 1), (0xF6, 4, 0, 2), (0xF3, 2, 0, 0), (0xF0, 0, 0, 0)],
	    [(0xC8, 2, 0x02, 8), (0xFC, 1, 2, 5), (0xF1, 2, 0, 0), (0xF0, 0, 0, 0)],
	]
	macros = [
	    [(0x02, 0, 0, 0), (0x03, 0, 0, 16), (0x08, 0, 0, 0), (0x0E, 0, 0, 64), (0x01, 0, 0, 0), (0x0C, 4, 0, 3),
	     (0x0F, 2, 1, 10), (0x04, 0, 0, 20), (0x13, 0, 0, 0), (0x07, 0, 0, 0)],
	    [(0x19, 0, 0, 0), (0x09, 24, 0, 0), (0x0D, 0, 0, 20), (0x01, 0, 0, 0), (0x11, 4, 0, 2), (0x1A, 0, 0, 1),
	     (0x20, 0, 0, 7), (0x07, 0, 0, 0)],
	]
	for table, lists in ((0x600, patterns), (0x800, macros)):
		for i, entries in enumerate(lists):
			struct.pack_into('>I', m, table + 4 * i, len(m))
			for e in entries:
				m += bytes(e)
	return bytes(m)


samples = bytes((i * 37) & 0xFF for i in range(256))
os.makedirs(out, exist_ok=True)
with open(os.path.join(out, "song"), "wb") as f:
	f.write(bytes([0x61]) + struct.pack('<H', len(samples)) + module() + samples)

fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'test', 'fixtures', 'audio', 'tfmx')
with open(os.path.join(fixtures, 'classic.mdat'), 'rb') as f:
	classic = f.read()
with open(os.path.join(fixtures, 'classic.smpl'), 'rb') as f:
	classic_samples = f.read()
with open(os.path.join(out, "classic"), "wb") as f:
	f.write(bytes([0x40]) + struct.pack('<H', len(classic_samples)) + classic + classic_samples)
