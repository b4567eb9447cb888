#!/usr/bin/env python3
"""Writes the seeds of the extended-save-header and PAK-index fuzz targets."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def block(engine_data, version, desc, autosave=1, thumb=b""):
    b = b"QLTRX\0" + bytes([version]) + struct.pack("<IHI", 0x070307E8, 0x0905, 3723000)
    if version > 1:
        b += bytes([len(desc)]) + desc
    if version > 3:
        b += bytes([autosave])
    b += thumb
    return engine_data + b + struct.pack("<I", len(engine_data))


def pak(form, members, data):
    names = b"".join(n + b"\0" for n, _, _ in members)
    index_offset = 32
    names_offset = index_offset + len(members) * form
    data_offset = names_offset + len(names)
    head = b"KAPL" + struct.pack("<I", 0)
    head += struct.pack("<II", index_offset, 0) if form == 24 else struct.pack("<II", 0, index_offset)
    head += struct.pack("<IIII", names_offset, data_offset, 0, len(members) * form)
    index = b""
    for _, off, length in members:
        if form == 24:
            index += struct.pack("<QIIQ", off, 0, length, 0)
        else:
            index += struct.pack("<IIIQ", off, 0, length, 0)
    return head + index + names + data


def write(target, name, data):
    folder = os.path.join(here, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


thumb = b"THMB" + struct.pack(">I", 22 + 8) + bytes([2]) + struct.pack(">HH", 2, 2) + bytes([2]) + bytes(8) + bytes(8)
write("extended_save_header_fuzz", "v4", block(b"\x01engine", 4, b"In the kitchen"))
write("extended_save_header_fuzz", "v4_thumb", block(b"\x01engine", 4, b"pic", 0, thumb))
write("extended_save_header_fuzz", "v3_cr", block(b"\x00", 3, b"one\rtwo"))
write("extended_save_header_fuzz", "v1", block(b"\x02ab", 1, b""))
write("extended_save_header_fuzz", "at_start", block(b"", 4, b"first"))

members = [(b"classic/en/MONKEY1.000", 0, 10), (b"extras/x.bin", 10, 5), (b"DATA/Sound.bun", 20, 8),
           (b"maniac/monkey1.001", 30, 4)]
write("quarn_pak_index_fuzz", "form20", pak(20, members, bytes(range(64))))
write("quarn_pak_index_fuzz", "form24", pak(24, members, bytes(range(64))))
