#!/usr/bin/python3
"""Writes dists/classicmacfonts.dat: the Macintosh bitmap fonts of the window toolkit.

A ZIP archive (fixed dates, so the output is the same on every run) of MacBinary files, one a
family, each carrying in its resource fork a FOND and the NFNT resources it lists. The glyphs
come from the X11 fonts of Debian's xfonts-75dpi, xfonts-100dpi and xfonts-base, turned into
BDF text with pcf2bdf; a font's point size is its pixel size. Codes 0x80-0xFF follow Mac Roman
(Symbol keeps its own encoding). Chicago 12 gets glyphs 17 (the command key) and 18 (the check
mark) and Symbol 12 a plain 0xF0, drawn here.

Needs xfonts-75dpi, xfonts-100dpi, xfonts-base and pcf2bdf.
Usage: make-classicmacfonts.py [OUTPUT]  (default: dists/classicmacfonts.dat beside this folder)
"""
import importlib.util
import io
import os
import struct
import sys
import zipfile

# The BDF reading of the built-in fonts' generator.
_spec = importlib.util.spec_from_file_location(
    'builtin_fonts', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'make-builtin-fonts.py'))
BUILTIN = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(BUILTIN)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mac_fork import macbinary, resource_fork  # noqa: E402

X11 = '/usr/share/fonts/X11'
SIZES = ('08', '10', '12', '14', '18', '24')

# family name, FOND id, [(source files, style bits)], Mac Roman (else the font's own codes)
FAMILIES = [
    ('Chicago', 0x3FFF, [(['75dpi/helvB12'], 0)], True),
    ('Geneva', 3, [(['75dpi/helvR' + s for s in SIZES], 0), (['75dpi/helvB' + s for s in SIZES], 1)], True),
    ('Monaco', 4, [(['misc/6x10', 'misc/6x12', 'misc/7x14'], 0)], True),
    ('New York', 2, [(['75dpi/ncenR' + s for s in SIZES], 0)], True),
    ('Times', 20, [(['75dpi/timR' + s for s in SIZES], 0)], True),
    ('Helvetica', 21, [(['100dpi/helvR' + s for s in SIZES], 0), (['100dpi/helvB' + s for s in SIZES], 1)], True),
    ('Courier', 22, [(['75dpi/courR' + s for s in SIZES], 0)], True),
    ('Symbol', 23, [(['75dpi/symb' + s for s in SIZES], 0)], False),
]

# Our own glyphs: (family, size) -> {code: (advance, rows of '#' and '.', top row above the base line)}
OWN_GLYPHS = {
    ('Chicago', 12): {
        17: (13, ['.##.....##.', '#..#...#..#', '#..#...#..#', '.#########.', '...#...#...', '...#...#...',
                  '...#...#...', '.#########.', '#..#...#..#', '#..#...#..#', '.##.....##.'], 10),
        18: (11, ['.........#', '........##', '.......##.', '#.....##..', '##...##...', '.##.##....', '..###.....',
                  '...#......'], 8),
    },
    ('Symbol', 12): {
        0xF0: (10, ['.....#..', '....#...', '.##.##..', '########', '#######.', '#######.', '########',
                    '.######.', '..##.##.'], 9),
    },
}


def load_bdf(src):
    """(properties, glyphs by encoding) of an X11 font file under X11."""
    props = {}
    _, glyphs = BUILTIN.parse_bdf(BUILTIN.bdf_text(os.path.join(X11, src + '.pcf.gz')), props)
    return props, glyphs


def mac_glyphs(glyphs, mac_roman):
    """Glyphs by Macintosh code 0x20-0xFF."""
    out = {}
    for code in range(0x20, 0x100):
        if mac_roman:
            uni = code if code < 0x80 else ord(bytes([code]).decode('mac_roman'))
        else:
            uni = code
        if uni in glyphs and code != 0x7F:
            out[code] = glyphs[uni]
    return out


def own_glyph(adv, rows, top):
    w = max(len(r) for r in rows)
    pix = [[1 if x < len(r) and r[x] == '#' else 0 for x in range(w)] for r in rows]
    return dict(adv=adv, box=(w, len(rows), 0, top + 1 - len(rows)), pix=pix)


def nfnt(glyphs, ascent, descent):
    """An NFNT resource (1 bit a pixel, no optional tables) of glyphs by code."""
    first, last = min(glyphs), max(glyphs)
    kern_max = min(0, min(g['box'][2] for g in glyphs.values()))
    height = ascent + descent
    # Glyph columns side by side in one strike; the missing glyph is an empty box.
    x, loc, cols = 0, [], []
    for code in range(first, last + 1):
        loc.append(x)
        if code in glyphs:
            x += glyphs[code]['box'][0]
    missing_w = max(1, (ascent * 2) // 3)
    loc.append(x)
    x += missing_w
    loc.append(x)
    row_words = (x + 15) // 16
    strike = [[0] * (row_words * 16) for _ in range(height)]
    for code in range(first, last + 1):
        g = glyphs.get(code)
        if not g:
            continue
        w, h, xoff, yoff = g['box']
        top = ascent - (yoff + h)
        for r in range(h):
            y = top + r
            if 0 <= y < height:
                for c in range(w):
                    strike[y][loc[code - first] + c] |= g['pix'][r][c]
    mx = loc[last - first + 1]
    for y in range(height):
        if y in (0, height - 1):
            for c in range(missing_w):
                strike[y][mx + c] = 1
        else:
            strike[y][mx] = strike[y][mx + missing_w - 1] = 1

    owt, wid_max = [], 0
    for code in range(first, last + 1):
        g = glyphs.get(code)
        if not g:
            owt.append(0xFFFF)
            continue
        offset = g['box'][2] - kern_max
        assert 0 <= offset < 255 and g['adv'] < 256
        owt.append(offset << 8 | g['adv'])
        wid_max = max(wid_max, g['adv'])
    owt.append((0 - kern_max) << 8 | (missing_w + 1))
    owt.append(0xFFFF)

    bitmap = bytearray()
    for row in strike:
        for b in range(0, len(row), 8):
            v = 0
            for i in range(8):
                v = v << 1 | row[b + i]
            bitmap.append(v)
    # The offset/width table's word offset counts from the owTLoc field (byte 16).
    ow_loc = (26 - 16 + len(bitmap) + 2 * len(loc)) // 2
    # The font rectangle: the union of the glyph images placed at their origins.
    rect_width = max(max(g['box'][0] + g['box'][2] for g in glyphs.values()), missing_w) - kern_max
    header = struct.pack('>HHHHhhHHHHHHH', 0x9000, first, last, wid_max, kern_max, -descent, rect_width, height, ow_loc,
                         ascent, descent, 0, row_words)
    return header + bytes(bitmap) + b''.join(struct.pack('>H', v) for v in loc) + \
        b''.join(struct.pack('>H', v) for v in owt)


def fond(fam_id, entries, ascent, descent, wid_max):
    """A FOND resource without the optional tables: entries are (size, style, NFNT id)."""
    header = struct.pack('>HHHHhhhhIII', 0x8000, fam_id, 0x20, 0xFF, ascent, descent, 0, wid_max, 0, 0, 0)
    header += b'\0' * 18 + b'\0' * 4 + struct.pack('>H', 2)
    assoc = struct.pack('>H', len(entries) - 1) + b''.join(struct.pack('>HHH', *e) for e in sorted(entries))
    return header + assoc


def family_file(index, name, fam_id, styles, mac_roman):
    first_id = 1000 + 32 * index
    fonts, entries = [], []
    asc = desc = wid = 0
    for sources, style in styles:
        for src in sources:
            props, glyphs = load_bdf(src)
            size = props['PIXEL_SIZE']
            ascent, descent = props['FONT_ASCENT'], props['FONT_DESCENT']
            chosen = mac_glyphs(glyphs, mac_roman)
            if style == 0:
                for code, g in OWN_GLYPHS.get((name, size), {}).items():
                    chosen[code] = own_glyph(*g)
            rid = first_id + len(fonts)
            body = nfnt(chosen, ascent, descent)
            fonts.append((rid, None, body))
            entries.append((size, style, rid))
            if size == 12:
                asc, desc = ascent, descent
            wid = max(wid, struct.unpack('>H', body[6:8])[0])
    # The family's metrics are 4.12 fractions of the point size, taken from its 12-point font.
    fond_body = fond(fam_id, entries, (asc << 12) // 12, (-desc << 12) // 12, (wid << 12) // 12)
    fork = resource_fork([(b'FOND', [(fam_id, name.encode('mac_roman'), fond_body)]), (b'NFNT', fonts)])
    return macbinary(name.encode('mac_roman'), fork, ftype=b'FFIL', creator=b'DMOV')


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'dists', 'classicmacfonts.dat')
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        for index, (name, fam_id, styles, mac_roman) in enumerate(FAMILIES):
            info = zipfile.ZipInfo(name + '.bin', date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, family_file(index, name, fam_id, styles, mac_roman))
    with open(out, 'wb') as f:
        f.write(buf.getvalue())


if __name__ == '__main__':
    main()
