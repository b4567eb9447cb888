#!/usr/bin/env python3
"""Writes player_mod_24.xm, the peer's side of the sample mixer's benchmark: a 24-channel
FastTracker 2 module of one instrument, a looped 32-byte 8-bit wave (16 bytes at 64, 16 at -64),
whose first row starts a note on every channel and whose song then holds them (one pattern of 64
rows at speed 31 and 32 BPM: 155 s). Channel i plays semitone STEPS[i] against C-4, which the
linear frequency table plays at 8363 Hz, so the channels run from 4182 to 29837 Hz; the
benchmark gives Player_MOD's channels the same rates.

Usage: make-player-mod-xm.py [OUT]"""
import os
import struct
import sys

CHANNELS = 24
# Semitones against C-4, from -12 (4181.5 Hz) to +22 (29837 Hz), spread over the channels.
STEPS = [-12 + (34 * i) // (CHANNELS - 1) for i in range(CHANNELS)]
WAVE = bytes([64] * 16 + [0xC0] * 16)


def header():
	h = b'Extended Module: ' + b'player_mod bench'.ljust(20, b'\0') + b'\x1a' + b'vantrel'.ljust(20, b'\0')
	h += struct.pack('<HI', 0x0104, 276)
	# Song length 1, restart 0, channels, 1 pattern, 1 instrument, linear table, speed 31, 32 BPM.
	h += struct.pack('<HHHHHHHH', 1, 0, CHANNELS, 1, 1, 1, 31, 32)
	h += bytes(256)
	return h


def pattern():
	data = bytearray()
	for step in STEPS:
		# XM notes count from 1 (C-0); C-4 is 49. Note and instrument present.
		data += bytes([0x80 | 0x01 | 0x02, 49 + step, 1])
	data += bytes([0x80]) * (CHANNELS * 63)
	return struct.pack('<IBHH', 9, 0, 64, len(data)) + bytes(data)


def instrument():
	ins = struct.pack('<I', 263) + b'wave'.ljust(22, b'\0') + bytes([0]) + struct.pack('<H', 1)
	ins += struct.pack('<I', 40) + bytes(96) + bytes(48) + bytes(48)
	ins += bytes(14)  # point counts, sustain and loop points, envelope types off, no vibrato
	ins += struct.pack('<H', 0) + bytes(22)
	assert len(ins) == 263
	# Length, loop start and length, volume 64, no fine tune, a forward loop, centre pan.
	ins += struct.pack('<IIIBbBBbB', len(WAVE), 0, len(WAVE), 64, 0, 1, 128, 0, 0) + b'wave'.ljust(22, b'\0')
	delta, last = bytearray(), 0
	for b in WAVE:
		delta.append((b - last) & 0xFF)
		last = b
	return ins + bytes(delta)


def main():
	out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'player_mod_24.xm')
	with open(out, 'wb') as f:
		f.write(header() + pattern() + instrument())


if __name__ == '__main__':
	main()
