#!/usr/bin/env python3
"""Writes FastTracker 2 modules for the sample mixers' benchmarks, each the peer's side of one:
every channel plays one looped 8-bit instrument, its notes starting on the first row and held by
the song (one pattern of 64 rows at speed 31 and 32 BPM: 155 s). The linear frequency table plays
C-4 at 8363 Hz, shifted by the sample's relative note and fine tune.

player_mod_24.xm, for Player_MOD: 24 channels of a 32-byte wave (16 bytes at 64, 16 at -64)
looped whole, channel i at semitone STEPS[i] against C-4, so from 4182 to 29837 Hz; the benchmark
gives Player_MOD's channels the same rates.

Usage: make-player-mod-xm.py [OUT]"""
import os
import struct
import sys

CHANNELS = 24
# Semitones against C-4, from -12 (4181.5 Hz) to +22 (29837 Hz), spread over the channels.
STEPS = [-12 + (34 * i) // (CHANNELS - 1) for i in range(CHANNELS)]
WAVE = bytes([64] * 16 + [0xC0] * 16)


def header(name, channels):
	h = b'Extended Module: ' + name.ljust(20, b'\0') + b'\x1a' + b'vantrel'.ljust(20, b'\0')
	h += struct.pack('<HI', 0x0104, 276)
	# Song length 1, restart 0, channels, 1 pattern, 1 instrument, linear table, speed 31, 32 BPM.
	h += struct.pack('<HHHHHHHH', 1, 0, channels, 1, 1, 1, 31, 32)
	h += bytes(256)
	return h


def pattern(notes):
	data = bytearray()
	for note in notes:
		# Note and instrument present; XM notes count from 1 (C-0).
		data += bytes([0x80 | 0x01 | 0x02, note, 1])
	data += bytes([0x80]) * (len(notes) * 63)
	return struct.pack('<IBHH', 9, 0, 64, len(data)) + bytes(data)


def instrument(wave, loop_start=0, relative_note=0, fine_tune=0):
	"""wave: signed 8-bit samples, looped from loop_start to the end."""
	ins = struct.pack('<I', 263) + b'wave'.ljust(22, b'\0') + bytes([0]) + struct.pack('<H', 1)
	ins += struct.pack('<I', 40) + bytes(96) + bytes(48) + bytes(48)
	ins += bytes(14)  # point counts, sustain and loop points, envelope types off, no vibrato
	ins += struct.pack('<H', 0) + bytes(22)
	assert len(ins) == 263
	# Length, loop start and length, volume 64, fine tune, a forward loop, centre pan, relative note.
	ins += struct.pack('<IIIBbBBbB', len(wave), loop_start, len(wave) - loop_start, 64, fine_tune, 1, 128,
	                   relative_note, 0) + b'wave'.ljust(22, b'\0')
	delta, last = bytearray(), 0
	for b in wave:
		delta.append((b - last) & 0xFF)
		last = b
	return ins + bytes(delta)


def main():
	out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'player_mod_24.xm')
	with open(out, 'wb') as f:
		# XM's C-4 is 49.
		f.write(header(b'player_mod bench', CHANNELS) + pattern([49 + s for s in STEPS]) + instrument(WAVE))


if __name__ == '__main__':
	main()
