#!/usr/bin/env python3
"""Writes "amigaN.ims" instrument banks of the Amiga iMUSE games, our own: the program table at
16 (128 big-endian entries; bit 31 names another bank file, bit 30 another entry of this one,
0x80000000 no instrument), and per instrument 552 bytes (left zero), ten sample offsets relative
to 594 (-1 ends the list, the tenth is the end of the last sample), then the samples: a 36-byte
header (base period, base note, low and high key, sustain level, type, 8 spare bytes, loop start
and end, attack, release, release flag, decay), the 8-bit signed data and two spare bytes.

Usage: make-amiga-ims.py OUT_DIR [--without N ...] [--refer N ...]
Without options it writes amiga1.ims and amiga2.ims: program 0 a looped sine, 1 a key split of
two sines, 2 a one-shot, 3 the entry of program 0, 4 in amiga2.ims (a sine with a release part
and an envelope), 5 a sine with an attack and a decay (the program the tests' song plays), and
program 6 in amiga3.ims when --refer 3 is given."""
import argparse
import math
import os
import struct


def sine(period, cycles, amplitude=100):
	return bytes(int(round(amplitude * math.sin(2 * math.pi * i / period))) & 0xFF for i in range(period * cycles))


def sample(data, period=428, note=60, low=0, high=127, sustain=62, kind=0, loop_start=0, loop_end=0, attack=0,
           release=0, release_flag=0, decay=0):
	head = struct.pack('>HHhhhh8xIIhhhh', period, note, low, high, sustain, kind, loop_start, loop_end, attack,
	                   release, release_flag, decay)
	assert len(head) == 36
	return head + data + b'\0\0'


def bank(programs):
	"""programs: {number: int entry, or a list of sample blocks}."""
	out = bytearray(16 + 128 * 4)
	for p in range(128):
		struct.pack_into('>I', out, 16 + 4 * p, 0x80000000)
	for p, what in sorted(programs.items()):
		if isinstance(what, int):
			struct.pack_into('>I', out, 16 + 4 * p, what)
			continue
		o = len(out)
		struct.pack_into('>I', out, 16 + 4 * p, o)
		out += bytes(594)
		offsets, at, body = [], 0, b''
		for block in what:
			offsets.append(at)
			at += len(block)
			body += block
		for i in range(10):
			v = offsets[i] if i < len(offsets) else at if i == 9 else 0xFFFFFFFF
			struct.pack_into('>I', out, o + 552 + 4 * i, v)
		out += body
	return bytes(out)


def main():
	ap = argparse.ArgumentParser()
	ap.add_argument('out')
	ap.add_argument('--without', type=int, action='append', default=[], help='leave bank file N out')
	ap.add_argument('--refer', type=int, action='append', default=[], help='program 6 + i in bank file N')
	a = ap.parse_args()
	os.makedirs(a.out, exist_ok=True)
	one = {
	    0: [sample(sine(32, 64))],
	    1: [sample(sine(32, 64), high=59), sample(sine(16, 128), low=60)],
	    2: [sample(sine(32, 64), kind=1)],
	    3: 0x40000000,
	    4: 0x80000002,
	    5: [sample(sine(32, 64), attack=10, decay=300, sustain=48)],
	}
	for i, n in enumerate(a.refer):
		one[6 + i] = 0x80000000 | n
	two = {4: [sample(sine(32, 64), loop_start=32, loop_end=1024, attack=20, decay=200, sustain=40, release=100,
	                  release_flag=1)]}
	for n, programs in ((1, one), (2, two)):
		if n in a.without:
			continue
		with open(os.path.join(a.out, 'amiga%d.ims' % n), 'wb') as f:
			f.write(bank(programs))


if __name__ == '__main__':
	main()
