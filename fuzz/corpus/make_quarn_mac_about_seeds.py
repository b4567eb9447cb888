#!/usr/bin/env python3
# Seeds of the About screen target: a mode byte, then a palette of 256 RGB triplets and the
# first rows of the 480-wide picture.
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quarn_mac_about_fuzz")

palette = bytes((i * 3 + c) % 256 if i % 17 else 0 for i in range(256) for c in range(3))
rows = bytes((x + y) % 256 for y in range(3) for x in range(480))
os.makedirs(HERE, exist_ok=True)
seeds = {
    "short_palette": b"\x00" + palette[:100],
    "two_rows_and_some": b"\x01" + palette + rows[:1000],
    "gamma_three_rows": b"\x03" + palette + rows,
}
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
