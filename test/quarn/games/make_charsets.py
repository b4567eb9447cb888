#!/usr/bin/python3
"""Gives the charsets of the playable examples every printable ASCII character (33 to 126): the
game's own menus, its quit and pause questions and the names typed into its save screen are drawn
with them. The glyphs a charset already has are kept; the others come from the X11 5x8 font
(mac_font.bdf beside this script, public domain), cropped to their ink and one column of space,
and are written before the charset's end, in the colour of its text.

    make_charsets.py [DESCRIPTION ...]     (default: the playable examples beside this script)

A version-3 example (but the PC-Engine's, which shows no banners of the engine) also gets a
charset 0, the one the engine draws its banners with, of the font's glyphs alone.
v5_amiga.txt is written from v5_play.txt: run make_v5_amiga.py afterwards.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = ["v3_play.txt", "v4_play.txt", "v5_play.txt", "v6_play.txt", "he60_play.txt", "he70_play.txt",
            "pce_play.txt"]
FIRST, LAST = 32, 126
# Version 3 draws the engine's banners (the pause text, the quit question) in charset 0.
BANNER_CHARSET = ("\n# Charset 0: the engine's banners of version 3, the pause text and the quit question\n"
                  "# (make_charsets.py).\n"
                  "charset 0 room=1 bpp=1 height=8\n"
                  "end\n")
MARK = "  # The rest of the printable characters (make_charsets.py, from the X11 5x8 font)."


def bdf_glyphs(path):
    """Code -> 8 rows of 5 pixels ("." and "1"), each glyph placed in the font's 5 x 8 cell."""
    glyphs = {}
    with open(path) as f:
        lines = f.read().splitlines()
    cell_w, cell_h, cell_x, cell_y = 5, 8, 0, -1
    i = 0
    while i < len(lines):
        words = lines[i].split()
        if words and words[0] == "FONTBOUNDINGBOX":
            cell_w, cell_h, cell_x, cell_y = (int(v) for v in words[1:5])
        if words and words[0] == "STARTCHAR":
            code, bbx, bits = None, None, []
            i += 1
            while lines[i] != "ENDCHAR":
                w = lines[i].split()
                if w[0] == "ENCODING":
                    code = int(w[1])
                elif w[0] == "BBX":
                    bbx = [int(v) for v in w[1:5]]
                elif w[0] == "BITMAP":
                    i += 1
                    while lines[i] != "ENDCHAR":
                        bits.append(int(lines[i], 16))
                        i += 1
                    break
                i += 1
            w, h, x, y = bbx
            rows = [["."] * cell_w for _ in range(cell_h)]
            top = (cell_h + cell_y) - (h + y)  # the cell's row of the bitmap's first row
            nbytes = (w + 7) // 8
            for r, value in enumerate(bits):
                for c in range(w):
                    if value & (1 << (8 * nbytes - 1 - c)):
                        rows[top + r][x - cell_x + c] = "1"
            glyphs[code] = ["".join(r) for r in rows]
        i += 1
    return glyphs


def cropped(rows):
    """The rows from the glyph's first inked column to its last, and one column of space."""
    used = [c for c in range(len(rows[0])) if any(r[c] == "1" for r in rows)]
    if not used:
        return [r[:3] for r in rows]
    return [r[used[0]:used[-1] + 1] + "." for r in rows]


def code_of(word):
    if len(word) == 3 and word[0] == "'" and word[2] == "'":
        return ord(word[1])
    return int(word, 0)


def filled(text, font):
    out, block, have = [], False, set()
    for line in text.splitlines():
        words = line.split()
        if words and words[0] == "charset":
            block, have = True, set()
        elif block and words and words[0] == "glyph":
            have.add(code_of(words[1]))
        elif block and words == ["end"]:
            block = False
            missing = [c for c in range(FIRST, LAST + 1) if c not in have]
            if missing:
                out.append(MARK)
            for c in missing:
                out.append("  glyph %d rows{" % c)
                out.extend("    " + row for row in cropped(font[c]))
                out.append("  }")
        out.append(line)
    return "\n".join(out) + "\n"


def main(args):
    font = bdf_glyphs(os.path.join(HERE, "mac_font.bdf"))
    for name in args or [os.path.join(HERE, e) for e in EXAMPLES]:
        with open(name) as f:
            text = f.read()
        if re.search(r"^game .*\bversion=3\b", text, re.M) and "platform=pce" not in text and \
                not re.search(r"^charset 0\b", text, re.M):
            text += BANNER_CHARSET
        new = filled(text, font)
        if new != text:
            with open(name, "w") as f:
                f.write(new)


if __name__ == "__main__":
    main(sys.argv[1:])
