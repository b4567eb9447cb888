#!/usr/bin/env python3
# Writes the seeds that reach the deeper parts of some fuzz targets:
#   zip_fuzz/folders.zip, zip_fuzz/dos-folders.zip: members in folders, folder entries with
#     Unix and MS-DOS attributes, a name with backslashes (the zip tool and Python's zipfile)
#   macresman_fuzz/vers-raw, vers-macbinary, vers-appledouble: a resource fork holding two
#     'vers' resources and a named 'STR ' in each container (the first byte picks it)
# The panorama movies have their own script, make_panorama_seeds.py.
import os, struct, subprocess, tempfile, zipfile

here = os.path.dirname(os.path.abspath(__file__))


def out(name, data):
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)


# ZIP
with tempfile.TemporaryDirectory() as work:
    os.makedirs(os.path.join(work, 'a/b'))
    for name, text in [('a/b/c.txt', 'deep\n'), ('a/d.txt', 'middle\n'), ('e.txt', 'top\n'), ('a/b/e.txt', 'same name\n')]:
        with open(os.path.join(work, name), 'w') as f:
            f.write(text)
    target = os.path.join(here, 'zip_fuzz/folders.zip')
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(['zip', '-q', '-X', '-r', target, 'a', 'e.txt'], cwd=work, check=True)

with zipfile.ZipFile(os.path.join(here, 'zip_fuzz/dos-folders.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data, attr in [('DIR\\', b'', 0x10), ('DIR\\SUB\\FILE.TXT', b'in a DOS folder', 0x20),
                             ('DIR\\FLAGGED', b'', 0x10), ('Readme.TXT', b'at the top', 0x20)]:
        info = zipfile.ZipInfo(name)
        info.create_system = 0
        info.external_attr = attr
        z.writestr(info, data)


# Resource forks
def pstring(s):
    return bytes([len(s)]) + s


def vers(major, minor, stage, pre, region, short, long):
    return bytes([major, minor, stage, pre]) + struct.pack('>H', region) + pstring(short) + pstring(long)


def fork(resources):
    # resources: (type, id, name or None, bytes)
    data = b''
    refs = {}
    names = b''
    for rtype, rid, name, body in resources:
        off = len(data)
        data += struct.pack('>I', len(body)) + body
        noff = -1
        if name is not None:
            noff = len(names)
            names += pstring(name)
        refs.setdefault(rtype, []).append((rid, noff, off))
    types = sorted(refs)
    type_list = struct.pack('>H', len(types) - 1)
    ref_lists = b''
    ref_start = 2 + 8 * len(types)
    for t in types:
        type_list += t + struct.pack('>HH', len(refs[t]) - 1, ref_start + len(ref_lists))
        for rid, noff, off in refs[t]:
            ref_lists += struct.pack('>hhI', rid, noff, off & 0xFFFFFF) + b'\0' * 4
    map_body = b'\0' * 22 + struct.pack('>HHH', 0, 28, 28 + len(type_list) + len(ref_lists))
    rmap = map_body + type_list + ref_lists + names
    data_off = 256
    map_off = data_off + len(data)
    head = struct.pack('>IIII', data_off, map_off, len(data), len(rmap))
    return head + b'\0' * (data_off - 16) + data + rmap


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def macbinary(name, data_fork, res_fork):
    h = bytearray(128)
    h[1] = len(name)
    h[2:2 + len(name)] = name
    h[65:73] = b'APPLvntr'
    struct.pack_into('>II', h, 83, len(data_fork), len(res_fork))
    h[122] = h[123] = 129
    struct.pack_into('>H', h, 124, crc16(bytes(h[:124])))
    padded = data_fork + b'\0' * (-len(data_fork) % 128)
    return bytes(h) + padded + res_fork


def appledouble(name, res_fork):
    entries = [(3, name), (2, res_fork)]
    head_len = 26 + 12 * len(entries)
    body = b''
    table = b''
    for eid, payload in entries:
        table += struct.pack('>III', eid, head_len + len(body), len(payload))
        body += payload
    return b'\x00\x05\x16\x07' + b'\0' * 20 + struct.pack('>H', len(entries)) + table + body


rsrc = fork([
    (b'vers', 1, None, vers(1, 0x23, 0x80, 0, 0, b'1.2.3', b'1.2.3, \xa9 a studio\rsecond line')),
    (b'vers', 2, b'bundle', vers(4, 5, 0x60, 7, 1, b'4.5b7', b'')),
    (b'STR ', 128, b'Greeting', pstring(b'hello')),
])
# The harness names the member after the first byte: 0 f.rsrc, 1 f.bin, 3 ._f.
out('macresman_fuzz/vers-raw', b'\x00' + rsrc)
out('macresman_fuzz/vers-macbinary', b'\x01' + macbinary(b'Game', b'data fork bytes', rsrc))
out('macresman_fuzz/vers-appledouble', b'\x03' + appledouble(b'Game', rsrc))

