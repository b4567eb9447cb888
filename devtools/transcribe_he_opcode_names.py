#!/usr/bin/env python3
"""Applies the HE table edits of a Markdown document to the version-6 name list: the bytes its
"are emptied" sentence names leave the list, and each "| 0xNN | `oNN_name` |" row sets its byte.

    transcribe_he_opcode_names.py V6-NAMES DOCUMENT OUT [BASE-NAMES]

With BASE-NAMES (the HE 60 list) the rows are applied to it instead, for HE 70."""
import re
import sys

base = sys.argv[4] if len(sys.argv) > 4 else sys.argv[1]
rows = {}
for line in open(base, encoding="utf-8"):
    if line.startswith("#") or not line.strip():
        continue
    byte, name = line.split()
    rows[int(byte, 16)] = name
text = open(sys.argv[2], encoding="utf-8").read()
if len(sys.argv) <= 4:
    m = re.search(r"The entries ((?:0x[0-9A-F]{2}(?:, | and )?)+) of `_opcodes` are emptied", text)
    for byte in re.findall(r"0x[0-9A-F]{2}", m.group(1)):
        rows.pop(int(byte, 16), None)
for m in re.finditer(r"^\| (0x[0-9A-F]{2}) \| `(o\d+_\w+)` \|", text, re.M):
    rows[int(m.group(1), 16)] = m.group(2)
family = "HE 70" if len(sys.argv) > 4 else "HE 60"
out = open(sys.argv[3], "w", encoding="utf-8")
out.write("# The %s opcode names by byte; bytes not listed are empty.\n" % family)
for b in sorted(rows):
    out.write("0x%02X %s\n" % (b, rows[b]))
