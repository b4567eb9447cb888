#!/usr/bin/env python3
"""Prints the fixed colour table and index table of the Cinepak decoder's fixed dithering.

Each of the 1024 map indices (luma level x 64 + u level x 8 + v level) stands for the centre
of its quantisation cell; k-means folds the cells into 221 distinct colours, with the darkest
luma level on (2, 2, 2), the brightest on (248, 248, 248) and index 512 on (53, 246, 4).
Three black entries pad the table to 224. The output is pasted into image/codecs/cinepak.cpp.
"""
import numpy as np


def clip(x):
    return max(0, min(255, x))


def centre(i):
    yl, ul, vl = i >> 6, (i >> 3) & 7, i & 7
    # The middle of each cell, averaged over the four dither phases.
    y = yl * 17 + 2
    u = ul * 32 - 124
    v = vl * 32 - 92
    return (clip(y + 2 * v), clip(y - (u >> 1) - v), clip(y + 2 * u))


ANCHORS = [(2, 2, 2), (248, 248, 248), (53, 246, 4)]
points = np.array([centre(i) for i in range(1024)], dtype=float)
fixed = {}
for i in range(1024):
    if i < 64:
        fixed[i] = 0
    elif i >= 960:
        fixed[i] = 1
fixed[512] = 2
free = [i for i in range(1024) if i not in fixed]
k = 221 - len(ANCHORS)
rng = np.random.RandomState(1)
fp = points[free]
uniq = np.unique(fp, axis=0)
centres = uniq[rng.choice(len(uniq), k, replace=False)]
for _ in range(60):
    d = ((fp[:, None, :] - centres[None, :, :]) ** 2).sum(2)
    lab = d.argmin(1)
    for c in range(k):
        members = fp[lab == c]
        if len(members):
            centres[c] = members.mean(0)
        else:
            centres[c] = fp[d.min(1).argmax()]
colours = [tuple(a) for a in ANCHORS]
for c in centres:
    t = tuple(int(round(x)) for x in c)
    # Keep the extremes and black to the anchors and the padding.
    s = sum(t)
    if s <= 6:
        t = (t[0], t[1], 7 - t[0] - t[1] if 7 - t[0] - t[1] >= 0 else t[2])
    if s >= 744:
        t = (min(t[0], 247), t[1], t[2])
    while t in colours:
        t = (t[0], t[1], clip(t[2] + 1) if t[2] < 255 else t[2] - 1)
    colours.append(t)
assert len(set(colours)) == 221
assert all(sum(c) > 6 for c in colours[1:]) and all(sum(c) < 744 for c in colours if c != (248, 248, 248))
index = []
d = ((points[:, None, :] - np.array(colours[3:], dtype=float)[None, :, :]) ** 2).sum(2)
near = d.argmin(1) + 3
for i in range(1024):
    index.append(fixed.get(i, int(near[i])))
colours += [(0, 0, 0)] * 3

print("const byte kFixedColors[224][3] = {")
for n in range(0, 224, 6):
    print("    " + " ".join("{%d, %d, %d}," % c for c in colours[n:n + 6]))
print("};")
print("const byte kFixedIndex[1024] = {")
for n in range(0, 1024, 16):
    print("    " + " ".join("%d," % v for v in index[n:n + 16]))
print("};")
