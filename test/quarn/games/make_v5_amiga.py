#!/usr/bin/python3
"""Writes v5_amiga.txt and v5_amiga/palette.ppm: the v5_play game as Monkey Island 2 for the Amiga.
The Amiga release adds 16 to the colour of every strip (but those of the codecs that store
palette entries as they are), so its rooms are all codec 10 and take entries 16 to 31: the
palette's first two halves of 16 are swapped, and so is every palette entry the description
names. The shell's strips hold its entries 5 and 6 less 16, on 8 bits, so they are codec 128
(8 bits a colour); the room's transparent colour is the one its strips hold, 14 (entry 30) as in
v5_play. Versions 5 and 6 keep an entry from 16 up whose colour is all 252 or more from before
the room, so v5_play's white (entry 15, now 31) and the pictures' white pixels become (250, 250,
250).

    make_v5_amiga.py [OUT]     (default: v5_amiga.txt beside this script)
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def swapped(i):
    return i + 16 if i < 16 else i - 16 if i < 32 else i


def swap_list(text):
    return ",".join(str(swapped(int(v))) for v in text.split(","))


WHITE, NEAR_WHITE = bytes([255, 255, 255]), bytes([250, 250, 250])


def ppm(path):
    """The header and the pixels' RGB triples of a binary PPM."""
    with open(path, "rb") as f:
        data = f.read()
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    n = int(m.group(1)) * int(m.group(2))
    rgb = data[m.end():m.end() + 3 * n]
    return m.group(0), [rgb[3 * i:3 * i + 3] for i in range(n)]


def write_ppm(path, header, pixels):
    with open(path, "wb") as f:
        f.write(header + b"".join(NEAR_WHITE if p == WHITE else p for p in pixels))


def palette(src, out):
    header, entries = ppm(src)
    write_ppm(out, header, [entries[swapped(i)] for i in range(len(entries))])


def description(text):
    edits = [
        ("game id=monkey gid=11 version=5 platform=pc language=en pattern=monkey.%03d",
         "game id=monkey2 gid=12 version=5 platform=amiga language=en pattern=monkey2.%03d"),
        ("codecs=1,2,3,4,7,9,10,14,24,64,104,134", "codecs=10"),
        ("codecs=16,26,66,106,136,18,28,68,108,138", "codecs=10"),
        ("picture=shell codecs=125", "picture=shell codecs=128"),
        # The song plays from the start, on the instrument bank below.
        ("    move V101, 20\n", "    startSound 9                  # the song\n    move V101, 20\n"),
    ]
    for old, new in edits:
        if old not in text:
            sys.exit(f"v5_play.txt has changed: no '{old}'")
        text = text.replace(old, new)
    for name in ("palette", "beach", "hut"):
        text = text.replace(f"file=v5_play/{name}.ppm", f"file=v5_amiga/{name}.ppm")
    # Every palette entry the description names, swapped as the palette is.
    def swap(m):
        return "".join(str(swapped(int(g))) if i % 2 else g for i, g in enumerate(m.groups()))
    for pattern in (r"( start=)(\d+)( end=)(\d+)()",
                    r"(sub:12, B:)(\d+)(, end)", r"(sub:1, B:)(\d+)(, sub:15,)",
                    r"(sub:3, B:)(\d+)(, sub:4, B:)(\d+)(, sub:16, B:)(\d+)(,)",
                    r"(stringOps sub:3, B:21, B:\d+, B:)(\d+)()", r"(key=\"\.=)(\d+)( p=)(\d+)( d=)(\d+)()"):
        text = re.sub(pattern, swap, text)
    text = re.sub(r"( colors=)([\d,]+)", lambda m: m.group(1) + swap_list(m.group(2)), text)
    text = re.sub(r"^(  colors )([\d ]+)$", lambda m: m.group(1) + " ".join(
        str(swapped(int(v))) for v in m.group(2).split()), text, flags=re.M)
    # The Amiga's iMUSE driver plays only beside its instrument banks: program 5, a sine with an
    # attack and a decay, is the one the songs of the tests set their part up with.
    text += ("\n# The instrument bank amiga1.ims: program 5, the one the tests' songs play.\n"
             "amigainstrument 1 5 sine=32 cycles=64 attack=10 decay=300 sustain=48\n")
    head = ("# v5_amiga (written by make_v5_amiga.py from v5_play.txt): v5_play as Monkey Island 2 for the\n"
            "# Amiga, its rooms' strips all codec 10, whose colour n the Amiga shows as entry n + 16; the\n"
            "# palette's halves 0-15 and 16-31 and every entry named below are swapped from v5_play's, but\n"
            "# the room's transparent colour, which is the colour the strips hold (entry 30 less 16). The\n"
            "# shell's strips (codec 128) hold its entries less 16 on 8 bits. The boot script starts the\n"
            "# song, sound 9, on the Amiga's sound chip.\n")
    return head + text


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "v5_amiga.txt")
    with open(os.path.join(HERE, "v5_play.txt"), encoding="latin-1") as f:
        text = description(f.read())
    with open(out, "w", encoding="latin-1") as f:
        f.write(text)
    folder = os.path.join(os.path.dirname(os.path.abspath(out)), "v5_amiga")
    palette(os.path.join(HERE, "v5_play", "palette.ppm"), os.path.join(folder, "palette.ppm"))
    for name in ("beach", "hut"):
        write_ppm(os.path.join(folder, name + ".ppm"), *ppm(os.path.join(HERE, "v5_play", name + ".ppm")))


main()
