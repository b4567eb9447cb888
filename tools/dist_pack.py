"""Packs a folder of dists/ into a ZIP file whose bytes depend only on the files: in name order,
each with the same fixed time and permissions, the folder's README.md left out."""
import os
import zipfile


def pack_folder(source, target):
    names = []
    for folder, _, files in os.walk(source):
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), source).replace(os.sep, "/")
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
