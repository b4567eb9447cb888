#!/usr/bin/env python3
"""Writes the seeds of quarn_player_sid_fuzz (a first byte, then sound 1: a one-voice effect
and a three-voice song of tempo 3) and of quarn_player_appleII_fuzz (sound 1 of each of the
five speaker routines, one looping)."""
import os
import sys

top = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def write(name, seeds):
    d = os.path.join(top, name)
    os.makedirs(d, exist_ok=True)
    for seed, data in seeds.items():
        with open(os.path.join(d, seed), "wb") as f:
            f.write(bytes(data))


def sid_song(tempo, tracks):
    b = [0, 0, 0, 0, 7, tempo] + [0] * 6
    b += [0] * (12 + 2 * 64 - len(b))
    for i, track in enumerate(tracks):
        at = len(b)
        b[6 + 2 * i] = at & 0xFF
        b[7 + 2 * i] = at >> 8
        b += track
    return b


# Voice 2, control 0x20: gate, value 0x1000 for 3 ticks rising by 0x10, envelope 0x12 0x34.
sid_effect = [0, 0, 0, 0, 10, 0, 0x20, 0x00, 0x0D, 0x00, 0x10, 2, 0, 0x10, 0, 0x12, 0x34, 0]
write("quarn_player_sid_fuzz", {
    "effect": [0] + sid_effect,
    "effect_restarted": [1] + sid_effect,
    "song": [0] + sid_song(3, [[49, 0x81, 50, 0x81, 0], [51, 0x82, 0], [52, 0x83, 0]]),
})


def apple(kind, loop, params):
    return [0, 0, 0, 0, kind, loop] + params


write("quarn_player_appleII_fuzz", {
    "sweep": apple(1, 1, [5, 3, 10, 20, 0]),
    "symmetric_wave": apple(2, 3, [2, 16, 255]),
    "asymmetric_wave": apple(3, 1, [3, 20, 254, 20, 255]),
    "buzz": apple(4, 1, [20, 30, 250, 1, 0, 0]),
    "noise": apple(5, 1, [2]),
})
