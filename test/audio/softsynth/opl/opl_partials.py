#!/usr/bin/env python3
# Prints the fundamental of each segment of a mono 16-bit little-endian recording, 0 where the
# sound has none. The partials are the peaks below 4 kHz of a Hann-windowed, eight times zero-padded FFT
# within 20 dB of the strongest, refined by a parabola through the log magnitudes of the peak
# and its neighbours, peaks closer than 60 cents taken as one; the fundamental is the highest frequency of which every partial is a
# whole multiple within 30 cents, the lowest partial or one of its first 16 fractions, so a
# sound whose lowest harmonic is weak is still heard at it.
# With --partials each line lists the partials instead.
# Usage: opl_partials.py FILE RATE SEGMENT_FRAMES SKIP_FRAMES [--partials]
import math
import sys

import numpy as np

path, rate, segment, skip = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
list_partials = sys.argv[5:] == ['--partials']
samples = np.fromfile(path, dtype='<i2').astype(np.float64)
lowest = 30.0  # Hz: below every note the tests play
highest = 4000.0  # Hz: the partials that give a pitch


def partials(x):
    x = x - x.mean()
    n = len(x) * 8
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), n)) + 1e-9
    first = max(int(lowest * n / rate), 1)
    db = 20 * np.log10(spectrum / spectrum[first:].max())
    peaks = []
    for k in range(first, min(len(spectrum) - 1, int(highest * n / rate))):
        if db[k] > -20 and spectrum[k] >= spectrum[k - 1] and spectrum[k] > spectrum[k + 1]:
            a, b, c = np.log(spectrum[k - 1:k + 2])
            peaks.append(((k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / n, spectrum[k]))
    if spectrum[first:].max() < 1e3:
        return []
    # Vibrato and tremolo split a partial into peaks a few hertz apart: one partial, at their
    # weighted mean.
    out, group = [], []
    for f, m in peaks + [(float('inf'), 0)]:
        if group and 1200 * math.log2(f / group[-1][0]) > 60:
            out.append(sum(g[0] * g[1] for g in group) / sum(g[1] for g in group))
            group = []
        group.append((f, m))
    return out


def fundamental(found):
    if not found:
        return 0.0
    for k in range(1, 17):
        f = found[0] / k
        if f < lowest:
            break
        if all(abs(1200 * math.log2(p / (f * max(1, round(p / f))))) < 30 for p in found):
            return f
    return 0.0


for start in range(0, len(samples) - segment + 1, segment):
    found = partials(samples[start + skip:start + segment])
    if list_partials:
        print(' '.join('%.3f' % f for f in found) if found else '0')
    else:
        print('%.3f' % fundamental(found))
