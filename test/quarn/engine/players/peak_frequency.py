#!/usr/bin/env python3
"""Prints the strongest frequency of raw signed 16-bit little-endian samples.

peak_frequency.py FILE CHANNELS RATE [SKIP_FRAMES [FRAMES]]: the first channel of the frames
from SKIP_FRAMES on (FRAMES of them, or all), Hann-windowed; the peak bin is refined by a
parabola through its neighbours' log magnitudes.
"""
import sys

import numpy as np

path, channels, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
skip = int(sys.argv[4]) if len(sys.argv) > 4 else 0
count = int(sys.argv[5]) if len(sys.argv) > 5 else None
samples = np.fromfile(path, dtype="<i2").astype(np.float64)
frames = samples[0::channels][skip:]
if count is not None:
    frames = frames[:count]
frames = frames - frames.mean()
spectrum = np.abs(np.fft.rfft(frames * np.hanning(len(frames))))
spectrum[0] = 0
k = int(np.argmax(spectrum))
if 0 < k < len(spectrum) - 1:
    a, b, c = np.log(spectrum[k - 1 : k + 2] + 1e-12)
    k = k + 0.5 * (a - c) / (a - 2 * b + c)
print("%.3f" % (k * rate / len(frames)))
