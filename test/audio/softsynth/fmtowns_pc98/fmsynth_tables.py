#!/usr/bin/env python3
# Computes the FM synthesizer's tables from their formulas with numpy and compares them with
# the program's, which the test writes as little-endian int32 arrays in this order:
# frequency (4096), detune (256), sine (1024), level (6656), rate index (130), rate shift
# (130), for the given rate shift and channel count; or, with "square", the square-wave
# part's volume (16) and envelope (32) amplitudes. Prints "ok" or the first differences.
import sys

import numpy as np

path = sys.argv[1]
got = np.fromfile(path, dtype="<i4")

if sys.argv[2] == "square":
    # The square-wave part's 16 volume and 32 envelope amplitudes, in single precision.
    vol = [73770, 37586, 27458, 21451, 15864, 12371, 8922, 6796, 4763, 3521, 2403, 1737, 1123, 762, 438, 251]
    env = [103350, 73770, 52657, 37586, 32125, 27458, 24269, 21451, 18447, 15864, 14009, 12371, 10506, 8922,
           7787, 6796, 5689, 4763, 4095, 3521, 2909, 2403, 2043, 1737, 1397, 1123, 925, 762, 578, 438, 332, 251]
    f = np.float32
    a = f(1) / np.array(vol + env, dtype=f)
    want = np.trunc(a / ((a + f(0.0012484394)) + f(0.001)) * f(32767)).astype(np.int64)
    print("ok" if np.array_equal(got, want) else f"{list(got)} != {list(want)}")
    sys.exit(0)

rs, six = int(sys.argv[2]), sys.argv[3] == "6"

freq = np.arange(4096, dtype=np.int64) << (11 - rs)

base = np.array([
    [0] * 32,
    [0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8],
    [1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16],
    [2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22],
], dtype=np.int64) << (6 - rs)
detune = np.concatenate([base, -base]).ravel()

i = np.arange(1024)
s = np.sin((2 * i + 1) * np.pi / 1024)
r = np.floor(256 * np.log2(1 / np.abs(s)) + 0.5).astype(np.int64)
sine = 2 * r + (s < 0)

j = np.arange(256)
v = np.trunc(65536 / np.power(2.0, (j + 1) / 256)).astype(np.int64)
e = ((v >> 5) + ((v >> 4) & 1)) * 4
level = np.zeros(13 * 512, dtype=np.int64)
for k in range(13):
    level[512 * k + 2 * j] = e >> k
    level[512 * k + 2 * j + 1] = -(e >> k)

if six:
    index = [144] * 34 + [0] * 4 + [16] * 2 + [0, 8, 16, 24] * 10
else:
    index = [144] * 32 + [0, 8, 16, 24] * 12
index += list(range(32, 121, 8)) + [128] * 38
shift = [0] * 32 + [s for s in range(11, 0, -1) for _ in range(4)] + [0] * 54

want = np.concatenate([freq, detune, sine, level, np.array(index), np.array(shift)])
names = [("frequency", 4096), ("detune", 256), ("sine", 1024), ("level", 6656), ("rate index", 130),
         ("rate shift", 130)]
if len(got) != len(want) or len(index) != 130 or len(shift) != 130:
    print("size", len(got), len(want), len(index), len(shift))
    sys.exit(0)
bad = np.nonzero(got != want)[0]
if len(bad) == 0:
    print("ok")
else:
    for b in bad[:5]:
        off, name = b, None
        for n, size in names:
            if off < size:
                name = n
                break
            off -= size
        print(f"{name}[{off}]: {got[b]} != {want[b]}")
