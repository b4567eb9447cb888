#!/usr/bin/python3
"""Writes v5_banner.txt: the v5_play game without its sea's colour cycle, with F8 as its restart key, v5_play's banner and menu
colours in string 21 and a charset 1 of the printable ASCII glyphs of the X11 5x8 font (public domain), read
from the BDF the font tests keep.

    make_v5_banner.py [OUT]     (default: v5_banner.txt beside this script)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BDF = os.path.join(HERE, "..", "..", "fixtures", "graphics", "fonts", "5x8-ISO8859-1.bdf")

# The banner's colour slots 25 to 30 (text, fill, top, bottom, left, right edge): palette entries
# of v5_play that differ from each other and from the room's.
BANNER_COLOURS = [15, 18, 25, 17, 30, 31]
# The main menu's colour slots: 2 the titles, 4 to 7 the buttons' fill, text and highlight, 9 to
# 12 the rows', 13 to 16 the outer panel's edges, 17 to 20 the buttons' edges (top, bottom, left,
# right).
MENU_COLOURS = {2: 15, 4: 18, 5: 15, 6: 31, 7: 25, 9: 17, 10: 15, 11: 31, 12: 25,
                13: 30, 14: 17, 15: 30, 16: 17, 17: 25, 18: 17, 19: 30, 20: 31}

BOOT_AFTER = ("    move V50, 319                 # VAR_MAINMENU_KEY, F5: the engine offers saving and loading only then\n"
              "    move V43, 32                  # VAR_PAUSE_KEY, Space\n")


def glyphs(path):
    """{code: 8 rows of 5 characters} for codes 32 to 126, each glyph placed in its 5x8 cell."""
    ascent, out = 7, {}
    code = bbx = rows = None
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "ENCODING":
                code = int(words[1])
            elif words[0] == "BBX":
                bbx = [int(v) for v in words[1:5]]
            elif words[0] == "BITMAP":
                rows = []
            elif words[0] == "ENDCHAR":
                if 32 <= code <= 126:
                    w, h, ox, oy = bbx
                    cell = [["."] * 5 for _ in range(8)]
                    top = ascent - (h + oy)
                    for r, bits in enumerate(rows):
                        value = int(bits[:2].ljust(2, "0"), 16)
                        for c in range(w):
                            y, x = top + r, ox + c
                            if value & (0x80 >> c) and 0 <= y < 8 and 0 <= x < 5:
                                cell[y][x] = "1"
                    out[code] = ["".join(row) for row in cell]
                rows = None
            elif rows is not None:
                rows.append(words[0])
    missing = [c for c in range(32, 127) if c not in out]
    if missing:
        raise SystemExit(f"make_v5_banner.py: the font lacks {missing}")
    return out


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "v5_banner.txt")
    with open(os.path.join(HERE, "v5_play.txt")) as f:
        text = f.read()
    head, _, rest = text.partition("# Glyph value 1 is the text's colour")
    if not rest or BOOT_AFTER not in head:
        raise SystemExit("make_v5_banner.py: v5_play.txt has changed its charset or boot script")
    # The sea stands still, so that the window's picture does between the steps of a test.
    cycle = "  cycle 1 rate=4096 start=5 end=7\n"
    if cycle not in head:
        raise SystemExit("make_v5_banner.py: v5_play.txt has changed its colour cycle")
    head = head.replace(cycle, "", 1)
    charset = ("#   charset 1       2 bits a pixel, 8 rows; every printable ASCII character, for the lines, the\n"
               "#                   verbs and the game's own menus (make_charsets.py)\n")
    if charset not in head:
        raise SystemExit("make_v5_banner.py: v5_play.txt has changed its charset's line")
    head = head.replace(charset, "#   charset 1       1 bit a pixel, 8 rows: the printable ASCII glyphs of the X11 5x8 font\n", 1)
    head = head.replace("# v5_play: a small playable", "# v5_banner (written by make_v5_banner.py from v5_play.txt): a small playable", 1)
    boot = ["    move V42, 322                 # VAR_RESTART_KEY: F8",
            "    move V37, 200                 # VAR_CHARINC: a description stays up for half a minute"]
    colours = ["    stringOps sub:5, B:21, B:31   # string 21, 31 bytes: the banners' colours"]
    for slot, colour in list(MENU_COLOURS.items()) + list(enumerate(BANNER_COLOURS, 25)):
        colours.append(f"    stringOps sub:3, B:21, B:{slot}, B:{colour}")
    # v5_play sets the colours the tests read, as real games do in their boot script.
    if BOOT_AFTER + "\n".join(colours) + "\n" not in head:
        raise SystemExit("make_v5_banner.py: v5_play.txt has changed its string 21")
    head = head.replace(BOOT_AFTER, BOOT_AFTER + "\n".join(boot) + "\n", 1)
    lines = [head.rstrip("\n"), "",
             "# The printable ASCII glyphs of the X11 5x8 font (public domain), 1 bit a pixel.",
             "charset 1 room=1 bpp=1 height=8 colors=15"]
    for code, rows in sorted(glyphs(BDF).items()):
        lines.append(f"  glyph {code} rows{{")
        lines += ["    " + r for r in rows]
        lines.append("  }")
    lines.append("end")
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
