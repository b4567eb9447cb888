#!/usr/bin/env python3
"""Writes the sound data of the Amiga releases of the version-2, 3 and 4 games, our own, with
sox's tones as the samples.

  make-amiga-sounds.py v2a KEY OFFSET SIZE [--cycle BYTES]
      A version-2 sound resource whose payload checksum (zlib's CRC-32 of the bytes from 10 on,
      as many as the big-endian word at 8 counts) is KEY (hex): four chosen bytes at 10 make it.
      Its sample, from OFFSET for SIZE bytes, is a tone of BYTES (16) bytes a cycle.
  make-amiga-sounds.py v2a-music KEY INSTOFF VOLOFF CHAN1 CHAN2 CHAN3 CHAN4 SAMPOFF
                       --note TICK:PERIOD:DURATION ... --end TICK
      A version-2 song resource of the row KEY, laid out at the row's offsets: the notes on the
      first list's voice 0, the list's end at TICK, the other lists empty. Instrument 0 plays a
      32-byte attack and a looped 32-byte part of one tone of 16 bytes a cycle, under an envelope
      held at 255.
  make-amiga-sounds.py v3a-effect PERIOD LENGTH LOOPS
      A version-3 effect on voice pair 0: one sample of LENGTH bytes (a tone of 10 bytes a cycle)
      for both voices, at PERIOD, volume 63, played LOOPS times (0: without end).
  make-amiga-sounds.py v3a-song NOTE DURATION [--rest TICKS]
      A version-3 song of one note of instrument 0 at volume 126 for DURATION ticks (then a rest
      of TICKS when given), then its end.
  make-amiga-sounds.py v3a-bank loom|indy3
      The instrument bank (sound 79 of Loom, 83 of Indiana Jones): every instrument's six octave
      ranges play one looped 64-byte tone of 16 bytes a cycle from octave 2 of the period table.
  make-amiga-sounds.py tfmx OUT_DIR [--wait TICKS]
      "music.dat" and "sample.dat" for Monkey Island: every subsong plays note 0x18 (period 428)
      of macro 0, a looped 32-byte tone of 16 bytes a cycle at volume 64, for TICKS pattern ticks,
      then sets signal 0 to 0 (the song's end, as the game's player reads it) and stops, except
      subsong 0x18, the effects player's own, which stays silent. Effect 0 plays note 0x0C
      (period 856) of the same tone through macro 1 for EFFECT ticks (--effect-wait, 50), then
      ends; the other effects play the song's note.

The resources are printed as the hex payload the test-game writer's "sound N hex{...}" takes: the
writer adds the 4-byte header (the size word and tag), so the printed bytes begin at offset 4.
"""
import argparse
import os
import struct
import subprocess
import sys
import zlib


def tone(count, bytes_a_cycle):
	"""count signed 8-bit samples of a sine of bytes_a_cycle samples a period, from sox."""
	rate = 8000
	out = subprocess.run(['sox', '-D', '-r', str(rate), '-n', '-e', 'signed', '-b', '8', '-c', '1', '-t', 'raw', '-',
	                      'synth', '%ds' % count, 'sine', str(rate / bytes_a_cycle), 'vol', '0.8'],
	                     check=True, stdout=subprocess.PIPE).stdout
	if len(out) != count:
		sys.exit('sox wrote %d samples, not %d' % (len(out), count))
	return out


def crc_table():
	t = []
	for i in range(256):
		c = i
		for _ in range(8):
			c = 0xEDB88320 ^ (c >> 1) if c & 1 else c >> 1
		t.append(c)
	return t


def forge(key):
	"""The four bytes whose CRC-32 is key: the table's top bytes are all different, so the
	register can be walked back from key to the start value one byte at a time."""
	table = crc_table()
	top = {t >> 24: i for i, t in enumerate(table)}
	t = key ^ 0xFFFFFFFF
	for _ in range(4):
		k = top[t >> 24]
		t = ((t ^ table[k]) << 8 & 0xFFFFFFFF) | k
	t ^= 0xFFFFFFFF
	return struct.pack('<I', t)


def v2a_resource(key, total):
	"""A resource of total bytes whose checksum is key."""
	if total > 0xFFFF or total < 14:
		sys.exit('a version-2 resource holds 14 to 65535 bytes')
	b = bytearray(total)
	struct.pack_into('<H', b, 0, total)
	struct.pack_into('>H', b, 8, 4)
	b[10:14] = forge(key)
	assert zlib.crc32(bytes(b[10:14])) == key
	return b


def v2a(key, offset, size, cycle):
	if offset < 14:
		sys.exit('the sample must lie between byte 14 and 65535')
	b = v2a_resource(key, offset + size)
	b[offset:offset + size] = tone(size, cycle)
	return bytes(b)


def v2a_music(key, instoff, voloff, chans, sampoff, notes, end):
	b = v2a_resource(key, sampoff + 64)
	lists = [[] for _ in chans]
	for tick, period, duration in notes:
		lists[0].append(struct.pack('>HHHHH', tick, period, duration, 0, 0) + bytes(6))
	lists[0].append(struct.pack('>HH', end, 0xFFFF))
	for i in range(1, len(chans)):
		lists[i].append(struct.pack('>HH', 0, 0xFFFF))
	for at, entries in zip(chans, lists):
		data = b''.join(entries)
		others = [c for c in chans + [instoff, voloff, sampoff] if c > at]
		if at < 14 or at + len(data) > min(others):
			sys.exit('the notes of the list at %d run into the next part' % at)
		b[at:at + len(data)] = data
	# Instrument 0: envelope 0, a 32-byte loop from 32 after a 32-byte attack from 0.
	struct.pack_into('>H', b, instoff, 0)
	struct.pack_into('>HHHHH', b, instoff + 16, 32, 0, 0, 32, 32)
	for i in range(256):
		struct.pack_into('>H', b, voloff + 2 * i, 255)
	b[sampoff:sampoff + 64] = tone(64, 16)
	return bytes(b)


def v3a_effect(period, length, loops):
	b = bytearray(28) + tone(length, 10)
	struct.pack_into('>HHHHHH', b, 4, 10, 0, 28, 28, length, length)
	struct.pack_into('>HH', b, 20, period, period)
	b[24] = b[25] = 63
	b[27] = loops & 0xFF
	return bytes(b)


def v3a_song(note, duration, rest):
	b = bytearray(28)
	struct.pack_into('>H', b, 4, 5)
	b[26] = 1
	b += bytes([0x80, note, 126, duration])
	if rest:
		b += bytes([0x80, 0, 0, rest])
	b += bytes([0xFF, 0, 0, 0])
	return bytes(b)


def v3a_bank(game):
	count, stride = (9, 64) if game == 'loom' else (12, 62)
	table = 4 + stride * count
	b = bytearray(table)
	for i in range(count):
		e = 4 + stride * i
		for r in range(6):
			struct.pack_into('>HHHHH', b, e + 10 * r, table, 64, table, 64, 2)
		struct.pack_into('>H', b, e + 60, 0x100)
	b += tone(64, 16)
	struct.pack_into('<H', b, 0, len(b))
	return bytes(b)


def tfmx(out_dir, wait, effect_wait):
	m = bytearray(0xA00)
	m[0:10] = b'TFMX-SONG '
	for i in range(32):
		struct.pack_into('>H', m, 0x180 + 2 * i, 125)  # subsong i: step 0 to 0 at tempo 125
	struct.pack_into('>HH', m, 0x100 + 2 * 0x18, 1, 1)  # the effects' subsong: step 1 alone
	struct.pack_into('>H', m, 0x140 + 2 * 0x18, 1)
	struct.pack_into('>III', m, 0x1D0, 0xA00, 0x600, 0x800)
	for i in range(35):
		m[0x200 + 8 * i:0x208 + 8 * i] = bytes([0x18, 0, 0xF0, 0, 0x02, 0x20, 0, 0])
	m[0x200:0x208] = bytes([0x0C, 1, 0xF0, 0, 0x02, 0x20, 0, 0])
	m += bytes([0, 0] + [0xFF, 0] * 7)  # pattern 0 on track 0, the others off
	m += bytes([0xFF, 0] * 8)  # step 1: every track off
	struct.pack_into('>I', m, 0x600, len(m))
	m += bytes([0x18, 0, 0xF0, 0, 0xF3, wait & 0xFF, 0, 0, 0xFD, 0, 0, 0, 0xF4, 0, 0, 0])
	struct.pack_into('>I', m, 0x800, len(m))
	# Samples from 0, 16 words of them, the note's period, volume 64, on, then wait.
	m += bytes([0x02, 0, 0, 0, 0x03, 0, 0, 16, 0x08, 0, 0, 0, 0x0E, 0, 0, 64, 0x01, 0, 0, 0, 0x04, 0, 0xFF, 0xFF])
	# Macro 1, the effect: the same, for effect_wait ticks, then off and stopped.
	struct.pack_into('>I', m, 0x804, len(m))
	m += bytes([0x02, 0, 0, 0, 0x03, 0, 0, 16, 0x08, 0, 0, 0, 0x0E, 0, 0, 64, 0x01, 0, 0, 0])
	m += bytes([0x04, 0, effect_wait >> 8 & 0xFF, effect_wait & 0xFF, 0x00, 0, 0, 0, 0x07, 0, 0, 0])
	os.makedirs(out_dir, exist_ok=True)
	with open(os.path.join(out_dir, 'music.dat'), 'wb') as f:
		f.write(bytes(m))
	with open(os.path.join(out_dir, 'sample.dat'), 'wb') as f:
		f.write(tone(32, 16))


def main():
	p = argparse.ArgumentParser(description='Amiga sound data of the version-2, 3 and 4 games.')
	sub = p.add_subparsers(dest='kind', required=True)
	a = sub.add_parser('v2a')
	a.add_argument('key', type=lambda s: int(s, 16))
	a.add_argument('offset', type=int)
	a.add_argument('size', type=int)
	a.add_argument('--cycle', type=int, default=16)
	u = sub.add_parser('v2a-music')
	u.add_argument('key', type=lambda s: int(s, 16))
	for name in ('instoff', 'voloff', 'chan1', 'chan2', 'chan3', 'chan4', 'sampoff'):
		u.add_argument(name, type=int)
	u.add_argument('--note', action='append', default=[], type=lambda s: tuple(int(x) for x in s.split(':')))
	u.add_argument('--end', type=int, required=True)
	e = sub.add_parser('v3a-effect')
	e.add_argument('period', type=int)
	e.add_argument('length', type=int)
	e.add_argument('loops', type=int)
	s = sub.add_parser('v3a-song')
	s.add_argument('note', type=int)
	s.add_argument('duration', type=int)
	s.add_argument('--rest', type=int, default=0)
	k = sub.add_parser('v3a-bank')
	k.add_argument('game', choices=['loom', 'indy3'])
	t = sub.add_parser('tfmx')
	t.add_argument('out_dir')
	t.add_argument('--wait', type=int, default=100)
	t.add_argument('--effect-wait', type=int, default=50)
	args = p.parse_args()
	if args.kind == 'tfmx':
		tfmx(args.out_dir, args.wait, args.effect_wait)
		return
	if args.kind == 'v2a':
		data = v2a(args.key, args.offset, args.size, args.cycle)
	elif args.kind == 'v2a-music':
		data = v2a_music(args.key, args.instoff, args.voloff, [args.chan1, args.chan2, args.chan3, args.chan4],
		                 args.sampoff, args.note, args.end)
	elif args.kind == 'v3a-effect':
		data = v3a_effect(args.period, args.length, args.loops)
	elif args.kind == 'v3a-song':
		data = v3a_song(args.note, args.duration, args.rest)
	else:
		data = v3a_bank(args.game)
	print(data[4:].hex(' '))


if __name__ == '__main__':
	main()
