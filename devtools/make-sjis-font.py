#!/usr/bin/python3
# Writes dists/SJIS.FNT, the Japanese font data file, from the JIS fonts of Debian's
# xfonts-shinonome: shnmk16 (16x16, JIS X 0208), shnm8x16r (8x16, JIS X 0201) and shnmk12
# (12x12, JIS X 0208). PCF files are turned into BDF text with pcf2bdf.
#   devtools/make-sjis-font.py [OUTPUT]          (default dists/SJIS.FNT)
#
# Layout, big-endian: "VNTR" "SJIS", version 3, three 16-bit counts (16x16, 8x16, 12x12), then
# the glyphs of each table. A full-width glyph sits at lead index * 188 + trail index of its
# Shift JIS code, that is (row - 1) * 94 + (cell - 1) of its JIS code; a half-width glyph at
# its code (0x00-0x7F) or code - 0x21 (0xA1-0xDF). The JIS to Shift JIS mapping used for the
# placement is checked against glibc's iconv before anything is written.
import gzip
import importlib.util
import os
import struct
import subprocess
import sys
import tempfile

MISC = '/usr/share/fonts/X11/misc'
ROWS = 94
CELLS = 94
FULL_COUNT = ROWS * CELLS  # 47 lead bytes x 188 trail bytes
HALF_COUNT = 0x80 + (0xDF - 0xA1 + 1)


def bdf_text(path):
    with tempfile.TemporaryDirectory() as tmp:
        pcf = os.path.join(tmp, 'font.pcf')
        with open(pcf, 'wb') as f:
            f.write(gzip.open(path).read())
        return subprocess.run(['pcf2bdf', pcf], check=True, capture_output=True).stdout.decode('latin-1')


def parse_bdf(text):
    """Yields (encoding, rows of ints MSB-first, width, height) placed in the font's bounding box."""
    lines = text.split('\n')
    fbb = None
    glyphs = {}
    i = 0
    while i < len(lines):
        words = lines[i].split()
        if words and words[0] == 'FONTBOUNDINGBOX':
            fbb = tuple(int(w) for w in words[1:5])
        elif words and words[0] == 'STARTCHAR':
            enc = bbx = None
            bitmap = []
            i += 1
            while not lines[i].startswith('BITMAP'):
                w = lines[i].split()
                if w[0] == 'ENCODING':
                    enc = int(w[1])
                elif w[0] == 'BBX':
                    bbx = tuple(int(x) for x in w[1:5])
                i += 1
            i += 1
            while not lines[i].startswith('ENDCHAR'):
                bitmap.append(lines[i].strip())
                i += 1
            fw, fh, fx, fy = fbb
            bw, bh, bx, by = bbx
            rows = [0] * fh
            top = (fh + fy) - (bh + by)
            for r, hexrow in enumerate(bitmap):
                y = top + r
                if not hexrow or y < 0 or y >= fh:
                    continue
                bits = int(hexrow, 16)
                nbits = len(hexrow) * 4
                for x in range(bw):
                    if bits >> (nbits - 1 - x) & 1:
                        px = bx - fx + x
                        if 0 <= px < fw:
                            rows[y] |= 1 << (fw - 1 - px)
            glyphs[enc] = rows
        i += 1
    return glyphs, fbb[0], fbb[1]


def sjis_of_jis(row, cell):
    """The Shift JIS bytes of JIS row and cell (1-based), by lead and trail index."""
    lead_index = (row - 1) // 2
    trail_index = (row - 1) % 2 * 94 + cell - 1
    lead = 0x81 + lead_index if lead_index < 31 else 0xC1 + lead_index
    trail = 0x40 + trail_index if trail_index < 63 else 0x41 + trail_index
    return bytes([lead, trail])


def check_with_iconv(codes):
    """Our Shift JIS bytes of every (row, cell) decode through glibc's iconv to the same character
    as its EUC-JP bytes; answers the codes that iconv does not know."""
    spec = importlib.util.spec_from_file_location(
        'create_encoding', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'create_encoding',
                                        'create_encoding.py'))
    encoding = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(encoding)
    sjis, euc = encoding.Decoder('SHIFT_JIS'), encoding.Decoder('EUC-JP')
    unknown = []
    for row, cell in codes:
        src = sjis_of_jis(row, cell)
        expected = euc.one(bytes([0xA0 + row, 0xA0 + cell]))
        got = sjis.one(src)
        if expected is None or got is None:
            unknown.append((row, cell))
        elif got != expected:
            sys.exit('iconv reads %s as U+%04X, JIS row %d cell %d is U+%04X' % (src.hex(), got, row, cell, expected))
    return unknown


def pack_rows(rows, width):
    out = bytearray()
    for bits in rows:
        if width <= 8:
            out.append(bits << (8 - width) & 0xFF)
        else:
            out += struct.pack('>H', bits << (16 - width) & 0xFFFF)
    return bytes(out)


def full_table(glyphs, width, height, glyph_bytes):
    table = bytearray(FULL_COUNT * glyph_bytes)
    for enc, rows in glyphs.items():
        row, cell = (enc >> 8) - 0x20, (enc & 0xFF) - 0x20
        if not (1 <= row <= ROWS and 1 <= cell <= CELLS):
            continue
        n = (row - 1) * CELLS + cell - 1
        table[n * glyph_bytes:(n + 1) * glyph_bytes] = pack_rows(rows, width)
    return bytes(table)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'dists', 'SJIS.FNT')
    k16, w16, h16 = parse_bdf(bdf_text(MISC + '/shnmk16.pcf.gz'))
    k12, w12, h12 = parse_bdf(bdf_text(MISC + '/shnmk12.pcf.gz'))
    a16, wa, ha = parse_bdf(bdf_text(MISC + '/shnm8x16r.pcf.gz'))
    assert (w16, h16, w12, h12, wa, ha) == (16, 16, 12, 12, 8, 16)

    codes = sorted({((e >> 8) - 0x20, (e & 0xFF) - 0x20) for e in list(k16) + list(k12)})
    unknown = check_with_iconv(codes)
    if unknown:
        sys.exit('glibc iconv does not know %d JIS codes of the fonts, first row %d cell %d' %
                 (len(unknown), unknown[0][0], unknown[0][1]))

    half = bytearray(HALF_COUNT * 16)
    for code, rows in a16.items():
        if code <= 0x7F:
            n = code
        elif 0xA1 <= code <= 0xDF:
            n = code - 0x21
        else:
            continue
        half[n * 16:(n + 1) * 16] = pack_rows(rows, 8)

    data = b'VNTR' + b'SJIS' + struct.pack('>IHHH', 3, FULL_COUNT, HALF_COUNT, FULL_COUNT)
    data += full_table(k16, 16, 16, 32) + bytes(half) + full_table(k12, 12, 12, 24)
    with open(out, 'wb') as f:
        f.write(data)
    print('%s: %d bytes, %d full-width codes checked with iconv' % (out, len(data), len(codes)))


if __name__ == '__main__':
    main()
