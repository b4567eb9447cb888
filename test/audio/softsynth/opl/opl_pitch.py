#!/usr/bin/env python3
# Prints the pitch of each segment of a mono 16-bit little-endian recording: the peak of a
# Hann-windowed, eight times zero-padded FFT, refined by a parabola through the log
# magnitudes of the peak and its neighbours.
# Usage: opl_pitch.py FILE RATE SEGMENT_FRAMES SKIP_FRAMES
import sys

import numpy as np

path, rate, segment, skip = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
samples = np.fromfile(path, dtype='<i2').astype(np.float64)
for start in range(0, len(samples) - segment + 1, segment):
    x = samples[start + skip:start + segment]
    x = x - x.mean()
    n = len(x) * 8
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), n))
    k = int(np.argmax(spectrum[1:])) + 1
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-12)
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    print('%.6f' % ((k + offset) * rate / n))
