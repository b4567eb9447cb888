"""Writes Macintosh resource forks and MacBinary files, for the generators and fixture scripts.

Shared by devtools/make-classicmacfonts.py and the resource-fork fixtures, so both write the one
layout: a 256-byte fork header, the data, then the map with its type list, reference lists and
names; MacBinary II with the header's CRC.
"""
import struct


def crc16(data):
    """CRC-16/XMODEM, the MacBinary II header check."""
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def resource_fork(types):
    """types: [(tag, [(id, name or None, bytes) or (id, name or None, attributes, bytes)])]"""
    data, names, refs = b'', b'', []
    for tag, items in types:
        lst = []
        for item in items:
            rid, name, attrs, body = item if len(item) == 4 else (item[0], item[1], 0, item[2])
            off = len(data)
            data += struct.pack('>I', len(body)) + body
            noff = -1
            if name is not None:
                noff = len(names)
                names += bytes([len(name)]) + name
            lst.append((rid, noff, attrs, off))
        refs.append((tag, lst))
    typelist = struct.pack('>H', (len(types) - 1) & 0xFFFF)
    reflists = b''
    reloff = 2 + 8 * len(types)
    for tag, lst in refs:
        typelist += tag + struct.pack('>HH', len(lst) - 1, reloff + len(reflists))
        for rid, noff, attrs, off in lst:
            reflists += struct.pack('>hhI', rid, noff, (attrs << 24) | off) + b'\0\0\0\0'
    names_off = 28 + len(typelist) + len(reflists)
    data_off = 256
    mp = b'\0' * 22 + struct.pack('>HHH', 0, 28, names_off) + typelist + reflists + names
    header = struct.pack('>IIII', data_off, data_off + len(data), len(data), len(mp))
    return header + b'\0' * (data_off - 16) + data + mp


def macbinary(name, rsrc, data=b'', ftype=b'TEXT', creator=b'ttxt', flags=0, location=None, dates=None):
    """A MacBinary II file; both forks padded to 128 bytes (hfsutils wants the resource fork
    padded as well)."""
    h = bytearray(128)
    h[1] = len(name)
    h[2:2 + len(name)] = name
    h[65:69] = ftype
    h[69:73] = creator
    h[73] = flags >> 8
    if location is not None:
        struct.pack_into('>hh', h, 75, *location)  # y, x
    struct.pack_into('>II', h, 83, len(data), len(rsrc))
    if dates is not None:
        struct.pack_into('>II', h, 91, *dates)
    h[101] = flags & 0xFF
    h[122] = h[123] = 129
    struct.pack_into('>H', h, 124, crc16(bytes(h[:124])))
    return bytes(h) + data + b'\0' * ((-len(data)) % 128) + rsrc + b'\0' * ((-len(rsrc)) % 128)
