#!/usr/bin/python3
# Adds BDF and font cache seeds made from the font test fixtures: a few glyphs of DejaVu Sans as
# otf2bdf writes it (a space with an empty box) and of Terminus (a default character), and the
# cache file of the DejaVu slice (per-character advances and boxes, an empty glyph).
#   fuzz/corpus/make_font_seeds.py
import importlib.util
import os
import struct

top = os.path.dirname(os.path.abspath(__file__))
# The BDF parser of the built-in font generator.
spec = importlib.util.spec_from_file_location(
    'make_builtin_fonts', os.path.join(top, '..', '..', 'devtools', 'make-builtin-fonts.py'))
fonts = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fonts)
fixtures = os.path.join(top, '..', '..', 'test', 'fixtures', 'graphics', 'fonts')


def bdf_slice(name, keep):
    """The header and the glyphs of the codes in keep."""
    text = open(os.path.join(fixtures, name), encoding='latin-1').read()
    head, _, rest = text.partition('STARTCHAR')
    head = head[:head.rindex('CHARS')]
    glyphs = ['STARTCHAR' + g for g in rest.split('STARTCHAR')]
    chosen = [g for g in glyphs if int(g.split('ENCODING')[1].split()[0]) in keep]
    chosen[-1] = chosen[-1][:chosen[-1].index('ENDFONT')] if 'ENDFONT' in chosen[-1] else chosen[-1]
    return head + 'CHARS %d\n' % len(chosen) + ''.join(chosen) + 'ENDFONT\n'


def cache(text):
    props = {}
    glyphs = fonts.parse_bdf(text, props)[1]
    for g in glyphs.values():
        g['bits'] = bytes(fonts.pack(g['pix'], g['box'][0]))
    first, last = min(glyphs), max(glyphs)
    n = last - first + 1
    default = props.get('DEFAULT_CHAR', -1)
    if not first <= default <= last:
        default = -1
    out = b'VTFC' + struct.pack('>IHB', 1, max(g['adv'] for g in glyphs.values()),
                                props['FONT_ASCENT'] + props['FONT_DESCENT'])
    out += struct.pack('>BBbbBHhH', *props['box'], props['FONT_ASCENT'], first, default, n)
    for c in range(first, last + 1):
        g = glyphs.get(c)
        bits = g['bits'] if g else b''
        if g and not bits:
            bits = b'\0'  # an empty glyph is one blank byte; a count of 0 means none
        out += struct.pack('>I', len(bits)) + bits
    out += b'\xff' + bytes(glyphs[c]['adv'] if c in glyphs else 0 for c in range(first, last + 1))
    out += b'\xff' + b''.join(struct.pack('>BBbb', *(glyphs[c]['box'] if c in glyphs else (0, 0, 0, 0)))
                              for c in range(first, last + 1))
    return out


dejavu = bdf_slice('DejaVuSans-11.bdf', {32, 33, 65, 103, 106, 233})
terminus = bdf_slice('ter-u12n_iso-8859-1.bdf', {48, 63, 64, 120, 255})
open(os.path.join(top, 'bdf_font_fuzz', 'dejavu-slice.bdf'), 'w', encoding='latin-1').write(dejavu)
open(os.path.join(top, 'bdf_font_fuzz', 'terminus-slice.bdf'), 'w', encoding='latin-1').write(terminus)
open(os.path.join(top, 'bdf_cache_fuzz', 'dejavu-slice.fcc'), 'wb').write(cache(dejavu))
