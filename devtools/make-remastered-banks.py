#!/usr/bin/env python3
"""Writes the sound banks and index files of the remastered editions from our own samples.

  make-remastered-banks.py xwb OUT [--names] ENTRY...        ENTRY = pcm16:FILE.wav | pcm8:FILE.wav | adpcm:FILE.wav
  make-remastered-banks.py fsb OUT NAME=FILE.mp3...
  make-remastered-banks.py xsb OUT INDEX=NAME...
  make-remastered-banks.py speechinfo OUT ROOM,SCRIPT,OFFSET,PART,EGO,NAME,TEXT...
  make-remastered-banks.py mapping OUT OFFSET=NAME...

An XWB entry may carry a name (FILE.wav@NAME), written into the names segment when --names is
given. The WAV files are those sox writes: PCM or Microsoft ADPCM in a "fmt " and a "data" chunk.
"""
import struct
import sys


def wav_chunks(path):
    data = open(path, 'rb').read()
    assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', path
    pos, chunks = 12, {}
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from('<I', data, pos + 4)[0]
        chunks.setdefault(cid, data[pos + 8:pos + 8 + size])
        pos += 8 + size + (size & 1)
    fmt = chunks[b'fmt ']
    tag, channels, rate, _, align, bits = struct.unpack_from('<HHIIHH', fmt)
    return tag, channels, rate, align, bits, chunks[b'data']


def xwb(out, args):
    names = '--names' in args
    args = [a for a in args if a != '--names']
    meta, waves, entry_names = b'', b'', []
    for arg in args:
        kind, rest = arg.split(':', 1)
        path, _, name = rest.partition('@')
        tag, channels, rate, align, bits, samples = wav_chunks(path)
        if kind == 'adpcm':
            assert tag == 2, path
            codec, wide, align_code = 2, 0, align // channels - 22
        else:
            assert tag == 1, path
            codec, wide, align_code = 0, 1 if bits == 16 else 0, 0
            if bits == 8:
                # The banks hold signed 8-bit samples, WAV files unsigned ones.
                samples = bytes(b ^ 0x80 for b in samples)
        fmt_word = codec | channels << 2 | rate << 5 | align_code << 23 | wide << 31
        meta += struct.pack('<6I', 0, fmt_word, len(waves), len(samples), 0, 0)
        waves += samples
        while len(waves) % 4:
            waves += b'\0'
        entry_names.append(name.encode())
    bank = struct.pack('<II', 0, len(args)) + b'vantrel'.ljust(64, b'\0') + struct.pack('<I', 24)
    bank = bank.ljust(96, b'\0')
    name_seg = b''.join(n.ljust(64, b'\0') for n in entry_names) if names else b''
    header_size = 52
    bank_off = header_size
    meta_off = bank_off + len(bank)
    names_off = meta_off + len(meta) if names else 0
    wave_off = meta_off + len(meta) + len(name_seg)
    segs = [(bank_off, len(bank)), (meta_off, len(meta)), (0, 0), (names_off, len(name_seg)), (wave_off, len(waves))]
    header = b'WBND' + struct.pack('<II', 43, 44) + b''.join(struct.pack('<II', o, n) for o, n in segs)
    assert len(header) == header_size
    open(out, 'wb').write(header + bank + meta + name_seg + waves)


def fsb(out, args):
    headers, data, names = b'', b'', []
    for arg in args:
        name, path = arg.split('=', 1)
        mp3 = open(path, 'rb').read()
        assert len(data) % 32 == 0
        # Word 1: no chunks follow; the data offset in 32-byte units from bit 7 on.
        headers += struct.pack('<II', (len(data) // 32) << 7, 0)
        data += mp3
        while len(data) % 32:
            data += b'\0'
        names.append(name.encode() + b'\0')
    table = struct.pack('<' + 'I' * len(names), *[0] * len(names))
    offsets, text = [], b''
    for n in names:
        offsets.append(len(table) + len(text))
        text += n
    table = struct.pack('<' + 'I' * len(names), *offsets) + text
    while len(table) % 16:
        table += b'\0'
    header = b'FSB5' + struct.pack('<IIIIII', 1, len(args), len(headers), len(table), len(data), 0x0B) + b'\0' * 32
    assert len(header) == 60
    open(out, 'wb').write(header + headers + table + data)


def xsb(out, args):
    cues = [(int(i), n) for i, n in (a.split('=', 1) for a in args)]
    header = bytearray(74)
    header[0:4] = b'SDBK'
    cue_table = b''
    for k, (index, _) in enumerate(cues):
        # Every other cue has the long form, whose tail is 8 bytes.
        flags = 0x0410 if k % 2 else 0x0004
        cue_table += struct.pack('<H', flags) + b'\0' * 7 + struct.pack('<H', index) + b'\0' * (8 if flags == 0x0410 else 1)
    names = b''.join(n.encode() + b'\0' for _, n in cues)
    struct.pack_into('<I', header, 19, len(cues))
    struct.pack_into('<I', header, 70, len(header))
    struct.pack_into('<I', header, 42, len(header) + len(cue_table))
    open(out, 'wb').write(bytes(header) + cue_table + names)


def lookup_hash(text):
    h, k = 0, 7901
    for ch in text.encode('latin-1'):
        if 97 <= ch <= 122:
            ch -= 32
        if 65 <= ch <= 90 or 48 <= ch <= 57:
            k += 1
            h = (h ^ (ch * k)) & 0xFFFFFFFF
    return h


def speechinfo(out, args):
    records = b''
    for arg in args:
        room, script, offset, part, ego, name, text = arg.split(',', 6)
        rec = struct.pack('<IHHHHHH', lookup_hash(text), int(room), int(script), int(offset), int(part), int(ego), 0)
        rec += text.encode('latin-1').ljust(256, b'\0') + b'\0' * 1024 + name.encode().ljust(32, b'\0')
        assert len(rec) == 1328
        records += rec
    open(out, 'wb').write(records)


def mapping(out, args):
    records = b''
    for arg in args:
        offset, name = arg.split('=', 1)
        records += struct.pack('<I', int(offset)) + name.encode().ljust(64, b'\0') + b'\0' * 4
    open(out, 'wb').write(records)


if __name__ == '__main__':
    {'xwb': xwb, 'fsb': fsb, 'xsb': xsb, 'speechinfo': speechinfo, 'mapping': mapping}[sys.argv[1]](sys.argv[2], sys.argv[3:])
