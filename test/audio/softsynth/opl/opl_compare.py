#!/usr/bin/env python3
# Compares two mono 16-bit little-endian recordings of the same register log, note by note.
# For each note (START:FRAMES:F0, in frames and Hz) prints one line:
#   CENTS ENVELOPE_DB HARMONICS_DB
# CENTS: the difference of the strongest partial's pitch; ENVELOPE_DB: the mean difference of
# the RMS envelopes (10 ms windows above -50 dB of the note's loudest); HARMONICS_DB: the
# largest difference of the first four harmonics' levels relative to the strongest of them
# (those above -40 dB in both).
# Usage: opl_compare.py OURS PEER RATE NOTE...
import sys

import numpy as np


def peak_hz(x, rate):
    x = x - x.mean()
    n = len(x) * 8
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), n))
    k = int(np.argmax(spectrum[1:])) + 1
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-12)
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / n


def envelope_db(x, rate):
    w = rate // 100
    frames = len(x) // w
    rms = np.sqrt(np.mean(x[:frames * w].reshape(frames, w) ** 2, axis=1))
    return 20 * np.log10(rms + 1.0)


def harmonics_db(x, rate, f0):
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x))))
    levels = []
    for k in range(1, 5):
        bin_ = k * f0 * len(x) / rate
        lo, hi = int(bin_ * 0.97), int(bin_ * 1.03) + 2
        levels.append(spectrum[lo:hi].max() if hi < len(spectrum) else 0.0)
    levels = np.array(levels) + 1e-9
    return 20 * np.log10(levels / levels.max())


ours = np.fromfile(sys.argv[1], dtype='<i2').astype(np.float64)
peer = np.fromfile(sys.argv[2], dtype='<i2').astype(np.float64)
rate = int(sys.argv[3])
for note in sys.argv[4:]:
    start, frames, f0 = note.split(':')
    start, frames, f0 = int(start), int(frames), float(f0)
    a, b = ours[start:start + frames], peer[start:start + frames]
    cents = 1200 * np.log2(peak_hz(a, rate) / peak_hz(b, rate))
    ea, eb = envelope_db(a, rate), envelope_db(b, rate)
    keep = (ea > ea.max() - 50) & (eb > eb.max() - 50)
    env = float(np.mean(np.abs(ea[keep] - eb[keep]))) if keep.any() else 99.0
    ha, hb = harmonics_db(a, rate, f0), harmonics_db(b, rate, f0)
    both = (ha > -40) & (hb > -40)
    harm = float(np.max(np.abs(ha[both] - hb[both]))) if both.any() else 0.0
    print('%.3f %.3f %.3f' % (abs(cents), env, harm))
