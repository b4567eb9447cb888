#!/usr/bin/env python3
"""Writes the seeds of quarn_player_v2a_fuzz and quarn_player_v3a_fuzz: version-2 resources of
a one-shot, a looped and a two-voice sample and of music with one note (byte 0 picks the key,
whose checksum the target forges), and version-3 effects and a song with an Indy3 and a Loom
instrument bank."""
import importlib
import math
import os
import struct
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(__file__)


def sine(n, cycles):
	return bytes(int(round(100 * math.sin(2 * math.pi * cycles * i))) & 0xFF for i in range(n))


def v2(size, samples_at, samples):
	b = bytearray(size)
	struct.pack_into('<H', b, 0, size)
	b[samples_at:samples_at + len(samples)] = samples
	return bytes(b)


def v2_music():
	b = bytearray(12404 + 64)
	struct.pack_into('<H', b, 0, len(b))
	struct.pack_into('>H', b, 50 + 16, 16)
	struct.pack_into('>HHH', b, 50 + 20, 0, 16, 16)
	for i in range(256):
		struct.pack_into('>H', b, 178 + 2 * i, 200 - i // 2)
	struct.pack_into('>HHHBBH', b, 2226, 0, 428, 40, 0, 1, 0)
	struct.pack_into('>HH', b, 2226 + 16, 0, 0xFFFF)
	for at in (4642, 6738, 9154):
		struct.pack_into('>HH', b, at, 0, 0xFFFF)
	b[12404:12404 + 32] = sine(32, 1 / 16)
	return bytes(b)


def v3_bank(loom):
	stride, count = (64, 9) if loom else (62, 12)
	table = 4 + stride * count
	b = bytearray(table + 64)
	struct.pack_into('<H', b, 0, len(b))
	for i in range(count):
		e = 4 + stride * i
		for r in range(6):
			struct.pack_into('>HHHHh', b, e + 10 * r, table, 64, table, 64, 2)
		struct.pack_into('>H', b, e + 60, 0x100)
	b[table:] = sine(64, 1 / 16)
	return bytes(b)


def v3_effect():
	b = bytearray(28 + 100 + 24)
	struct.pack_into('>HHHHHHH', b, 4, 10, 0, 28, 28, 100, 100, 128)
	struct.pack_into('>HH', b, 20, 300, 302)
	b[24], b[25], b[27] = 63, 50, 0xFF
	b[28:128] = sine(100, 0.1)
	struct.pack_into('>IiIi', b, 128, 0x18, 1 << 14, 0x2C, 40)
	return bytes(b)


def v3_song():
	b = bytearray(28)
	struct.pack_into('>H', b, 4, 5)
	b[26] = 1
	b += bytes([0x83, 60, 126, 20, 0x81, 64, 100, 10, 0x80, 0, 0, 12, 0xFB, 0, 0, 0])
	return bytes(b)


def write(target, name, data):
	os.makedirs(os.path.join(here, target), exist_ok=True)
	with open(os.path.join(here, target, name), 'wb') as f:
		f.write(data)


write('quarn_player_v2a_fuzz', 'single', bytes([0]) + v2(118 + 1848, 118, sine(1848, 0.05)))
write('quarn_player_v2a_fuzz', 'looped', bytes([1]) + v2(108 + 11096, 108, sine(11096, 0.05)))
write('quarn_player_v2a_fuzz', 'multi', bytes([3]) + v2(114 + 7112, 114, sine(7112, 0.05)))
write('quarn_player_v2a_fuzz', 'music', bytes([5]) + v2_music())
for loom in (0, 1):
	bank = v3_bank(loom)
	for name, sound in (('effect', v3_effect()), ('song', v3_song())):
		write('quarn_player_v3a_fuzz', name + ('_loom' if loom else '_indy3'),
		      bytes([loom]) + struct.pack('<H', len(bank)) + bank + sound)

# The Amiga iMUSE banks: amiga1.ims and amiga2.ims as devtools/make-amiga-ims.py writes them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'devtools'))
ims = importlib.import_module('make-amiga-ims')
one = ims.bank({0: [ims.sample(ims.sine(32, 16))], 1: [ims.sample(ims.sine(32, 16), high=59),
                                                     ims.sample(ims.sine(16, 32), low=60)],
                2: [ims.sample(ims.sine(32, 16), kind=1)], 3: 0x40000000, 4: 0x80000002})
two = ims.bank({4: [ims.sample(ims.sine(32, 16), loop_start=32, loop_end=256, attack=20, decay=200, sustain=40,
                               release=100, release_flag=1)]})
write('quarn_imuse_amiga_fuzz', 'two_banks', struct.pack('<H', len(one)) + one + two)
