#!/usr/bin/env python3
"""Packs dists/shaders/ into dists/shaders.dat: a ZIP file whose bytes depend only on the
files, in name order, each with the same fixed time and permissions."""
import os
import sys
import zipfile

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dists")
source = os.path.join(root, "shaders")
target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "shaders.dat")

names = []
for folder, _, files in os.walk(source):
    for name in files:
        path = os.path.join(folder, name)
        rel = os.path.relpath(path, source).replace(os.sep, "/")
        if rel != "README.md":
            names.append(rel)

with zipfile.ZipFile(target, "w") as pack:
    for rel in sorted(names):
        info = zipfile.ZipInfo(rel, date_time=(1980, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        info.create_system = 3
        with open(os.path.join(source, rel), "rb") as f:
            pack.writestr(info, f.read(), compresslevel=9)
