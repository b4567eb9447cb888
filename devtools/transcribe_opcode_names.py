#!/usr/bin/env python3
"""Transcribes the version-5 opcode table (handler and bytes) from a Markdown table into the
name list that the opcode-name sweep reads: one "0xNN name" line per byte."""
import re
import sys

rows = {}
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r"^\| `(o5_\w+)` \| ((?:0x[0-9A-F]{2}(?:, )?)+) \| 14\.1\d\d \|$", line.strip())
    if not m:
        continue
    for byte in m.group(2).split(", "):
        rows[int(byte, 16)] = m.group(1)
out = open(sys.argv[2], "w", encoding="utf-8") if len(sys.argv) > 2 else sys.stdout
out.write("# The version-5 opcode names by byte; bytes not listed are empty.\n")
for b in sorted(rows):
    out.write("0x%02X %s\n" % (b, rows[b]))
