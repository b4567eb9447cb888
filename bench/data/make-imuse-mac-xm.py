#!/usr/bin/env python3
"""Writes the peer's side of the Macintosh iMUSE driver's benchmark: the driver's 441 Hz tone
(sample 100 of the test fixture's "Instruments", 1100 unsigned bytes at 22050 Hz, base note 69)
as the one instrument of two FastTracker 2 modules that hold one note a channel:
- imuse_mac_new_12.xm, the newer sound system's 12 voices: looped from byte 50, as sample 100,
  played at 22050 Hz on note 69, channel i on note 48 + 3i;
- imuse_mac_djm_8.xm, the older one's 8 voices: looped whole, as 'snd ' 1000 of the fixture's
  "iMUSE Setups", played at the Macintosh's 22254.545 Hz on note 69, channel i on note 48 + 4i.
The benchmark plays the same notes on the driver; NEW_NOTES and DJM_NOTES are its tables.

Usage: make-imuse-mac-xm.py [OUTDIR]"""
import importlib.util
import math
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location('xm', os.path.join(here, 'make-player-mod-xm.py'))
xm = importlib.util.module_from_spec(spec)
spec.loader.exec_module(xm)

NEW_NOTES = [48 + 3 * i for i in range(12)]
DJM_NOTES = [48 + 4 * i for i in range(8)]
BASE_NOTE = 69


def tone():
	path = os.path.join(here, '..', '..', 'test', 'fixtures', 'quarn', 'imuse_mac', 'Instruments')
	data = open(path, 'rb').read()
	count = struct.unpack('>I', data[:4])[0]
	block = data[8:]
	for i in range(count):
		_, sid, offset = struct.unpack('>HHI', block[8 * i:8 * i + 8])
		if sid == 100:
			length = struct.unpack('>I', block[offset + 4:offset + 8])[0]
			samples = block[offset + 22:offset + 22 + length]
			return bytes((b - 128) & 0xFF for b in samples)
	raise SystemExit('no sample 100 in ' + path)


def write(path, name, notes, wave, loop_start, rate):
	# The relative note and fine tune that play XM's C-4 at the rate: MIDI note 69 is C-4.
	semitones = 12 * math.log2(rate / 8363.0)
	relative = round(semitones)
	fine = round((semitones - relative) * 128)
	with open(path, 'wb') as f:
		f.write(
		    xm.header(name, len(notes)) + xm.pattern([49 + n - BASE_NOTE for n in notes]) +
		    xm.instrument(wave, loop_start, relative, fine))


def main():
	out = sys.argv[1] if len(sys.argv) > 1 else here
	wave = tone()
	write(os.path.join(out, 'imuse_mac_new_12.xm'), b'imuse mac new', NEW_NOTES, wave, 50, 22050.0)
	write(os.path.join(out, 'imuse_mac_djm_8.xm'), b'imuse mac djm', DJM_NOTES, wave, 0, 0x56EE8BA3 / 65536.0)


if __name__ == '__main__':
	main()
