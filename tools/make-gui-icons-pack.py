#!/usr/bin/env python3
"""Packs dists/gui-icons/ into dists/gui-icons.dat: a ZIP file whose bytes depend only on the
files, in name order, each with the same fixed time and permissions.

With --refresh-games, first rewrites dists/gui-icons/games.xml from the game titles of the
adventure engine's detection tables (company, series and year left empty)."""
import os
import re
import sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dist_pack import pack_folder  # noqa: E402
from xml.sax.saxutils import quoteattr

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "dists")
source = os.path.join(root, "gui-icons")
args = [a for a in sys.argv[1:] if a != "--refresh-games"]
target = args[0] if args else os.path.join(root, "gui-icons.dat")


def refresh_games():
    tables = os.path.join(here, "..", "engines", "quarn", "detection", "detection_tables.cpp")
    with open(tables, encoding="utf-8") as f:
        text = f.read()
    block = text[text.index("gameTitles[] = {"):]
    block = block[:block.index("nullptr")]
    lines = ['<?xml version="1.0"?>', "<games>"]
    for game_id, title in re.findall(r'\{"([^"]+)",\s*"((?:[^"\\]|\\.)*)"\}', block):
        attrs = [("id", game_id), ("name", title), ("engine_id", "quarn"), ("company_id", ""),
                 ("moby_id", ""), ("year", ""), ("datafiles", ""), ("wikipedia_page", ""),
                 ("series_id", "")]
        lines.append("\t<game " + " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attrs) + "/>")
    lines.append("</games>")
    with open(os.path.join(source, "games.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if "--refresh-games" in sys.argv[1:]:
    refresh_games()

pack_folder(source, target)
