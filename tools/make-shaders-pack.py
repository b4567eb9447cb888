#!/usr/bin/env python3
"""Packs dists/shaders/ into dists/shaders.dat: a ZIP file whose bytes depend only on the
files, in name order, each with the same fixed time and permissions."""
import os
import sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dist_pack import pack_folder  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dists")
source = os.path.join(root, "shaders")
target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "shaders.dat")

pack_folder(source, target)
