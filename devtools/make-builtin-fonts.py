#!/usr/bin/python3
# Writes graphics/fonts/builtin-fonts.cpp: the three fonts compiled into the program, from the
# ISO10646-1 fonts of Debian's xfonts-base (5x8, clR6x12) and xfonts-75dpi (helvB12).
# PCF files are turned into BDF text with pcf2bdf. The records' metrics are imposed: where the
# source differs, glyphs are placed in the imposed cell and pixels outside it are dropped.
#   devtools/make-builtin-fonts.py > graphics/fonts/builtin-fonts.cpp
import gzip
import os
import subprocess
import sys
import tempfile

X11 = '/usr/share/fonts/X11'

FONTS = [
    # symbol, source, family, slant, maxAdvance, height, size, defaultBox, ascent, count,
    # code point ranges, per-character advances and boxes
    dict(sym='kConsoleFontData', src=X11 + '/misc/5x8.pcf.gz', family='Fixed', slant='R', maxAdvance=5,
         height=8, size=8, box=(5, 8, 0, -1), ascent=7, count=256, ranges=[(0x00, 0x7E), (0xA0, 0xFF)],
         proportional=False, controls=X11 + '/misc/5x8-ISO8859-1.pcf.gz'),
    dict(sym='kGuiFontData', src=X11 + '/misc/clR6x12.pcf.gz', family='Clean', slant='R', maxAdvance=6,
         height=12, size=12, box=(6, 12, 0, -3), ascent=9, count=384,
         ranges=[(0x00, 0x00), (0x20, 0x7E), (0xA0, 0x17F)], proportional=False),
    dict(sym='kBigGuiFontData', src=X11 + '/75dpi/helvB12.pcf.gz', family='Helvetica', slant='R',
         maxAdvance=13, height=12, size=14, box=(15, 20, -2, -5), ascent=11, count=383,
         ranges=[(0x00, 0x00), (0x20, 0x7E), (0xA0, 0x17E)], proportional=True),
]


def bdf_text(path):
    if path.endswith('.bdf'):
        return open(path, encoding='latin-1').read()
    with tempfile.TemporaryDirectory() as tmp:
        pcf = os.path.join(tmp, 'font.pcf')
        with open(pcf, 'wb') as f:
            f.write(gzip.open(path).read() if path.endswith('.gz') else open(path, 'rb').read())
        return subprocess.run(['pcf2bdf', pcf], check=True, capture_output=True).stdout.decode('latin-1')


def parse_bdf(text, props=None):
    """The ascent and the glyphs by encoding; props, when given, gets the font's metrics."""
    glyphs, ascent, cur = {}, None, None
    props = {} if props is None else props
    lines = iter(text.splitlines())
    for line in lines:
        f = line.split()
        if not f:
            continue
        if f[0] in ('FONT_ASCENT', 'FONT_DESCENT', 'DEFAULT_CHAR', 'PIXEL_SIZE'):
            props[f[0]] = int(f[1])
        elif f[0] == 'FONTBOUNDINGBOX':
            props['box'] = tuple(int(v) for v in f[1:5])
        if f[0] == 'FONT_ASCENT':
            ascent = int(f[1])
        elif f[0] == 'STARTCHAR':
            cur = {}
        elif f[0] == 'ENCODING':
            cur['enc'] = int(f[1])
        elif f[0] == 'DWIDTH':
            cur['adv'] = int(f[1])
        elif f[0] == 'BBX':
            cur['box'] = tuple(int(v) for v in f[1:5])
        elif f[0] == 'BITMAP':
            w, h = cur['box'][:2]
            rows = [int(next(lines).strip() or '0', 16) for _ in range(h)]
            nbytes = (w + 7) // 8
            cur['pix'] = [[(r >> (nbytes * 8 - 1 - x)) & 1 for x in range(w)] for r in rows]
        elif f[0] == 'ENDCHAR':
            glyphs[cur['enc']] = cur
    return ascent, glyphs


def pack(pix, w):
    out = []
    for row in pix:
        for b in range(0, w, 8):
            v = 0
            for x in range(b, min(b + 8, w)):
                if row[x]:
                    v |= 0x80 >> (x - b)
            out.append(v)
    return out


def place(glyph, src_ascent, font):
    """The glyph's pixels moved into the imposed default cell; returns rows and dropped count."""
    bw, bh, bx, by = font['box']
    cell_top = font['ascent'] - by - bh
    cell = [[0] * bw for _ in range(bh)]
    gw, gh, gx, gy = glyph['box']
    dropped = 0
    for r, row in enumerate(glyph['pix']):
        for c, v in enumerate(row):
            if not v:
                continue
            line_y = src_ascent - gy - gh + r + (font['ascent'] - src_ascent)
            x, y = gx + c - bx, line_y - cell_top
            if 0 <= x < bw and 0 <= y < bh:
                cell[y][x] = 1
            else:
                dropped += 1
    return cell, dropped


def emit(font, out):
    src_ascent, glyphs = parse_bdf(bdf_text(font['src']))
    codes = [c for lo, hi in font['ranges'] for c in range(lo, hi + 1)]
    sym = font['sym']
    advances, boxes, names = [0] * font['count'], [font['box']] * font['count'], [None] * font['count']
    dropped = 0
    controls = None
    for code in codes:
        g = glyphs.get(code)
        if g is None and code < 0x20 and font.get('controls'):
            # The ISO10646-1 file has no control characters; the 8-bit file of the same font
            # has its line-drawing glyphs there.
            if controls is None:
                controls = parse_bdf(bdf_text(font['controls']))[1]
            g = controls.get(code)
        if g is None:
            sys.exit('%s: no glyph for U+%04X' % (font['src'], code))
        if font['proportional']:
            w, h, x, y = g['box']
            # The imposed ascent moves the baseline; the box keeps its offset from it.
            bits = pack(g['pix'], w)
            boxes[code] = g['box']
            advances[code] = g['adv']
        else:
            cell, d = place(g, src_ascent, font)
            dropped += d
            bits = pack(cell, font['box'][0])
            advances[code] = font['maxAdvance']
        names[code] = '%s_%04X' % (sym, code)
        out.append('static const byte %s[] = {%s};' % (names[code], ', '.join('0x%02X' % b for b in bits) or '0'))
    if dropped:
        sys.stderr.write('%s: %d pixels outside the imposed cell dropped\n' % (font['src'], dropped))
    out.append('static const byte *const %s_bitmaps[%d] = {' % (sym, font['count']))
    for i in range(0, font['count'], 4):
        out.append('\t' + ' '.join('%s,' % (n or 'nullptr') for n in names[i:i + 4]))
    out.append('};')
    if font['proportional']:
        out.append('static const byte %s_advances[%d] = {' % (sym, font['count']))
        for i in range(0, font['count'], 16):
            out.append('\t' + ' '.join('%d,' % a for a in advances[i:i + 16]))
        out.append('};')
        out.append('static const BdfBoundingBox %s_boxes[%d] = {' % (sym, font['count']))
        for i in range(0, font['count'], 6):
            out.append('\t' + ' '.join('{%d, %d, %d, %d},' % b for b in boxes[i:i + 6]))
        out.append('};')
    arr = ('%s_advances' % sym, '%s_boxes' % sym) if font['proportional'] else ('nullptr', 'nullptr')
    out.append('extern const BdfFontData %s;' % sym)
    out.append('const BdfFontData %s = {"%s", "%s", %d, %d, %d, {%d, %d, %d, %d}, %d, 0, 0, %d, %s_bitmaps, %s, %s};'
               % (sym, font['family'], font['slant'], font['maxAdvance'], font['height'], font['size'],
                  *font['box'], font['ascent'], font['count'], sym, arr[0], arr[1]))
    out.append('')


def main():
    out = ['// Generated by devtools/make-builtin-fonts.py from the X11 fonts 5x8 and clR6x12 (xfonts-base)',
           '// and helvB12 (xfonts-75dpi); their licences are in graphics/fonts/LICENSE-builtin-fonts.txt.',
           '// Regenerate: devtools/make-builtin-fonts.py > graphics/fonts/builtin-fonts.cpp',
           '// (needs xfonts-base, xfonts-75dpi and pcf2bdf). Do not edit.',
           '#include "graphics/fonts/builtin-fonts.h"', '', 'namespace Graphics {', '']
    for font in FONTS:
        emit(font, out)
    out.append('} // namespace Graphics')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
