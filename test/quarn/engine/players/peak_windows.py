#!/usr/bin/env python3
"""Prints the strongest frequency of each loud window of raw signed 16-bit little-endian stereo.

peak_windows.py FILE RATE WINDOW_FRAMES: for each window of the first channel whose RMS is above
200, one line "FIRST_FRAME HZ"; the peak bin is refined by a parabola through its neighbours' log
magnitudes, as peak_frequency.py does for one stretch.
"""
import sys

import numpy as np

path, rate, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
frames = np.fromfile(path, dtype="<i2").astype(np.float64)[0::2]
window = np.hanning(size)
for first in range(0, len(frames) - size + 1, size):
    part = frames[first : first + size]
    part = part - part.mean()
    if np.sqrt(np.mean(part * part)) < 200:
        continue
    spectrum = np.abs(np.fft.rfft(part * window))
    spectrum[0] = 0
    k = int(np.argmax(spectrum))
    if 0 < k < len(spectrum) - 1:
        a, b, c = np.log(spectrum[k - 1 : k + 2] + 1e-12)
        k = k + 0.5 * (a - c) / (a - 2 * b + c)
    print("%d %.3f" % (first, k * rate / size))
