#!/usr/bin/python3
"""Writes loom_drafts.txt: a version-4 Loom of one plain room whose boot script has learned three
drafts, with the 16 colours of the EGA in palette entries 0 to 15 and a charset 1 of the printable
ASCII glyphs of the X11 5x8 font (public domain, the glyphs make_v5_banner.py reads).

    make_loom_drafts.py [OUT]     (default: loom_drafts.txt beside this script)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_v5_banner import BDF, glyphs  # noqa: E402

EGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]

# Draft values: bit 0x2000 learned, 0x4000 highlighted, three bits a note.
DRAFTS = {100: 0x2000 + (0 + 1 * 8 + 2 * 64 + 7 * 512),  # Opening: "cdeC"
          102: 0x4000 | 0x0FFF,                           # not learned: "Unknown:" "????"
          116: 0x2000 | 0x4000 | 0x0FFF}                  # Terror: "CCCC" highlighted


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "loom_drafts.txt")
    # A version-4 palette block starts with its size in bytes.
    palette = [0x00, 0x03] + [v for rgb in EGA for v in rgb] + [0] * (3 * (256 - len(EGA)))
    lines = ["# loom_drafts (written by make_loom_drafts.py): a version-4 Loom of one plain room, the",
             "# fixture of the drafts screen in the real program. Its boot script learns drafts 0 and 8",
             "# (V100, V116) and leaves draft 1 (V102) unknown.",
             "game id=loom gid=7 version=4 pattern=%03d.LFL",
             "room 1 name=weave width=320 height=128",
             "  palette hex{"]
    for at in range(0, len(palette), 48):
        lines.append("    " + " ".join(f"{v:02x}" for v in palette[at:at + 48]))
    lines += ["  }",
              "  entry asm{ stopObjectCode }",
              "  exit asm{ stopObjectCode }",
              "end",
              "script 1 asm{",
              "    move V50, 319                 # VAR_MAINMENU_KEY: the engine's own keys are on"]
    for var, value in DRAFTS.items():
        lines.append(f"    move V{var}, {value}")
    lines += ["    loadRoom 1",
              "    stopObjectCode",
              "}",
              "",
              "# The printable ASCII glyphs of the X11 5x8 font (public domain), 1 bit a pixel.",
              "charset 1 bpp=1 height=8 colors=15",
              ]
    for code, rows in sorted(glyphs(BDF).items()):
        lines.append(f"  glyph {code} rows{{")
        lines += ["    " + r for r in rows]
        lines.append("  }")
    lines += ["end", "charset 3 zeros{16}"]
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
