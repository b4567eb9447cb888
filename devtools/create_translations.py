#!/usr/bin/env python3
"""Builds the program's "translations.dat" from PO catalogues.

    devtools/create_translations.py [-o OUT] [PO ...]

Without PO arguments it reads every po/*.po of the source tree and writes
dists/translations.dat. The catalogues are read the way the program reads them:
only translated, non-fuzzy entries count, and the header gives the language name.
All integers are big-endian; every string is a 16-bit length (counting a NUL) and
the bytes with their NUL.
"""

import argparse
import os
import struct
import sys

FIELD_SIZE = 20480
MAX_LANG_STRING = 256
MAX_CONTEXT = 1024


def quoted_text(line):
    start = line.find(b'"')
    if start < 0:
        return b''
    out = bytearray()
    i = start + 1
    while i < len(line):
        c = line[i]
        if c in b'"\n\r':
            break
        if c == 0x5C:  # backslash
            i += 1
            if i >= len(line):
                break
            e = line[i]
            if e in b'"\'\\':
                out.append(e)
            elif e == ord('n'):
                out.append(0x0A)
            elif e == ord('t'):
                out.append(0x09)
            # any other escape drops both bytes
        else:
            out.append(c)
        i += 1
    return bytes(out)


def header_value(header, key):
    at = header.find(key)
    if at < 0:
        return None
    p = at + len(key)
    while p < len(header) and header[p] in b' \t':
        p += 1
    end = header.find(b'\n', p)
    if end < 0:
        end = len(header)
    value = header[p:end]
    return value if value else None


class Catalogue:
    def __init__(self, lang):
        self.lang = lang
        self.lang_name = None
        self.lang_code = lang
        self.utf8 = True
        self.entries = []  # (msgid, msgctxt or b'', msgstr), sorted

    @staticmethod
    def key(msgid, ctx):
        return (msgid, 0 if not ctx else 1, ctx)

    def add(self, msgstr, msgid, ctx):
        if not msgid:
            name = header_value(msgstr, b'X-Language-name:')
            if name:
                self.lang_name = name
            code = header_value(msgstr, b'Language:')
            if code:
                self.lang_code = code
            charset = header_value(msgstr, b'charset=')
            if charset and charset not in (b'utf-8', b'UTF-8'):
                self.utf8 = False
            return
        keys = [self.key(m, c) for m, c, _ in self.entries]
        k = self.key(msgid, ctx)
        if ctx:
            pos = next((i for i, e in enumerate(keys) if e >= k), len(keys))
            if pos < len(keys) and keys[pos] == k:
                return
            first = next((i for i, e in enumerate(self.entries) if e[0] == msgid), None)
            if first is not None and not self.entries[first][1] and self.entries[first][2] == msgstr:
                return
        else:
            pos = next((i for i, e in enumerate(keys) if e > k), len(keys))
        self.entries.insert(pos, (msgid, ctx, msgstr))
        if not ctx:
            i = pos + 1
            while i < len(self.entries) and self.entries[i][0] == msgid:
                if self.entries[i][2] == msgstr:
                    del self.entries[i]
                else:
                    i += 1


def read_lines(data):
    # Carriage returns end lines too, as the program's line reader treats them.
    data = data.replace(b'\r\n', b'\n').replace(b'\r', b'\n')
    for line in data.split(b'\n'):
        yield line + b'\n'


def parse_po(path):
    base = os.path.basename(path)
    lang = base.split('.', 1)[0].encode()
    po = Catalogue(lang)
    fields = {'msgid': b'', 'msgctxt': b'', 'msgstr': b''}
    state = {'ext': 'msgstr', 'fuzzy': False, 'next_fuzzy': False}

    def finish():
        if state['ext'] != 'msgstr':
            return
        if fields['msgstr'] and not state['fuzzy']:
            po.add(fields['msgstr'], fields['msgid'], fields['msgctxt'])
        state['fuzzy'] = state['next_fuzzy']
        state['next_fuzzy'] = False
        for f in fields:
            fields[f] = b''

    with open(path, 'rb') as f:
        data = f.read()
    lines = list(read_lines(data))
    if data.endswith((b'\n', b'\r')):
        lines.pop()  # no line after the last line feed
    for line in lines:
        if line.startswith(b'#'):
            if line[1:2] == b',' and b'fuzzy' in line:
                state['next_fuzzy'] = True
        elif line == b'\n':
            pass
        elif line.startswith(b'msgid'):
            finish()
            fields['msgid'] = quoted_text(line)[:FIELD_SIZE - 1]
            state['ext'] = 'msgid'
        elif line.startswith(b'msgctxt'):
            finish()
            fields['msgctxt'] = quoted_text(line)[:FIELD_SIZE - 1]
            state['ext'] = 'msgctxt'
        elif line.startswith(b'msgstr'):
            fields['msgstr'] = quoted_text(line)[:FIELD_SIZE - 1]
            state['ext'] = 'msgstr'
        else:
            ext = state['ext']
            fields[ext] = (fields[ext] + quoted_text(line))[:FIELD_SIZE - 1]
    if state['ext'] == 'msgstr' and fields['msgstr'] and not state['fuzzy']:
        po.add(fields['msgstr'], fields['msgid'], fields['msgctxt'])
    return po


def dat_string(text, limit=0x10000):
    data = text + b'\0'
    if len(data) > limit or len(data) > 0xFFFF:
        raise ValueError('string too long for the translations file: %r' % text[:40])
    return struct.pack('>H', len(data)) + data


def build(catalogues):
    catalogues = sorted(catalogues, key=lambda po: po.lang)
    message_ids = sorted({m for po in catalogues for m, _, _ in po.entries})
    index = {m: i for i, m in enumerate(message_ids)}

    block0 = b''.join(dat_string(po.lang, MAX_LANG_STRING) +
                      dat_string(po.lang_name or po.lang_code, MAX_LANG_STRING) for po in catalogues)
    block1 = struct.pack('>H', len(message_ids)) + b''.join(dat_string(m) for m in message_ids)
    blocks = [block0, block1]
    for po in catalogues:
        if not po.utf8:
            raise ValueError('%s: the catalogue must be UTF-8' % po.lang.decode())
        # Sorted by English text, the plain record first, then contexts in byte order.
        records = sorted(po.entries, key=lambda e: (e[0], 0 if not e[1] else 1, e[1]))
        body = struct.pack('>H', len(records))
        for msgid, ctx, msgstr in records:
            body += struct.pack('>H', index[msgid]) + dat_string(msgstr)
            if ctx:
                c = ctx + b'\0'
                if len(c) > MAX_CONTEXT:
                    raise ValueError('context too long: %r' % ctx[:40])
                body += struct.pack('>H', len(c)) + c
            else:
                body += struct.pack('>H', 0)
        blocks.append(body)
    if len(catalogues) > 0xFFFF or len(message_ids) > 0xFFFF:
        raise ValueError('too many languages or messages')
    out = b'TRANSLATIONS' + bytes([4]) + struct.pack('>H', len(catalogues))
    out += b''.join(struct.pack('>I', len(b)) for b in blocks)
    return out + b''.join(blocks)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('-o', '--output', default=os.path.join(top, 'dists', 'translations.dat'))
    ap.add_argument('po', nargs='*')
    args = ap.parse_args()
    files = args.po
    if not files:
        podir = os.path.join(top, 'po')
        files = sorted(os.path.join(podir, f) for f in os.listdir(podir) if f.endswith('.po'))
    data = build([parse_po(f) for f in files])
    with open(args.output, 'wb') as f:
        f.write(data)
    print('%s: %d languages, %d bytes' % (args.output, len(files), len(data)))


if __name__ == '__main__':
    sys.exit(main())
