#!/usr/bin/env python3
# Writes the seeds of the theme targets:
#   theme_parser_fuzz/*: a selector byte (scale and base height) and a small theme text, or a part
#   of the built-in layouts
#   theme_header_fuzz/*: THEMERC first lines
#   theme_zip_fuzz/theme.zip: a theme zip of THEMERC and one text (the zip tool)
import os, re, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))

THEME = """<?xml version='1.0'?>
<render_info resolution='y>=H'>
<palette><color name='dark' rgb='10,20,30'/><color name='light' rgb='240,240,250'/></palette>
<fonts><font id='text_default' file='none.bdf' resolution='y<H'><language id='*'/></font>
<text_color id='color_normal' color='dark'/><text_color id='color_button' color='0,0,0'/></fonts>
<defaults stroke='1' shadow='2' fill='foreground' fg_color='light' bg_color='dark'/>
<drawdata id='button_idle' cache='false'><defaults bevel='1'/>
<drawstep func='roundedsq' radius='auto' fill='gradient' gradient_start='dark' gradient_end='light' gradient_factor='3'/>
<drawstep func='triangle' orientation='bottom' width='height' height='8' xpos='right' ypos='center' padding='1,2,3,4'/>
<drawstep func='line' height='2' ypos='center' clip='0,0,2,2'/>
<text font='text_button' text_color='color_button' vertical_align='center' horizontal_align='center'/>
</drawdata>
<drawdata id='tab_active'><drawstep func='tab' radius='4' stroke='1' fill='background'/></drawdata>
<drawdata id='caret'><drawstep func='cross' width='6' xpos='-2' height='auto'/><drawstep func='circle' radius='3'/></drawdata>
</render_info>
"""

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)

write(os.path.join(here, 'theme_parser_fuzz/small.stx'), b'\x06' + THEME.encode())
# The built-in layout texts: the large one at base 400, the small one at 200, both at scale 1.5.
sys.path.insert(0, os.path.join(here, '..', '..', 'devtools', 'theme'))
import layout_notation  # noqa: E402
layouts = os.path.join(here, '..', '..', 'devtools', 'theme')
large = layout_notation.xml_text(os.path.join(layouts, 'layouts-large.txt'), 'y>=H')
small = layout_notation.xml_text(os.path.join(layouts, 'layouts-small.txt'), 'y<H')
header = "<?xml version='1.0'?>\n"
# The target passes over texts longer than its limit: each layout text is cut into parts of a
# few dialogs each, every part with the text's globals.
LIMIT = 16 * 1024


def parts(text, limit=LIMIT):
    lines = text.splitlines(keepends=True)
    opening, closing = lines[0], lines[-1]
    end_globals = next(i for i, line in enumerate(lines) if line.startswith('  </globals>'))
    globals_block = ''.join(lines[1:end_globals + 1])
    dialogs, current = [], []
    for line in lines[end_globals + 1:-1]:
        current.append(line)
        if line.startswith('  </dialog>'):
            dialogs.append(''.join(current))
            current = []
    # A dialog that imports another's layout takes that dialog into its part, ahead of it.
    named = {re.search(r"<dialog name='([^']*)'", d).group(1): d for d in dialogs}

    def with_imports(dialog, group):
        needed = ''
        for name in re.findall(r"<import layout='Dialog\.([^']*)'/>", dialog):
            if name in named and named[name] not in group and named[name] not in needed:
                needed += with_imports(named[name], group + needed)
        return needed + dialog

    out, group = [], ''
    for dialog in dialogs:
        if dialog in group:
            continue
        if group and len(header + opening + globals_block + group + with_imports(dialog, group) + closing) > limit - 1:
            out.append(opening + globals_block + group + closing)
            group = ''
        group += with_imports(dialog, group)
    if group:
        out.append(opening + globals_block + group + closing)
    return out


for old_seed in ['layouts-large.stx', 'layouts-small.stx', 'layouts-both.stx']:
    if os.path.exists(os.path.join(here, 'theme_parser_fuzz', old_seed)):
        os.remove(os.path.join(here, 'theme_parser_fuzz', old_seed))
large_parts, small_parts = parts(large), parts(small)
for i, part in enumerate(large_parts):
    write(os.path.join(here, 'theme_parser_fuzz/layouts-large-%02d.stx' % i), b'\x04' + (header + part).encode())
for i, part in enumerate(small_parts):
    write(os.path.join(here, 'theme_parser_fuzz/layouts-small-%02d.stx' % i), b'\x00' + (header + part).encode())
# Both resolutions in one text, at scale 1.5: a short part of each.
both = header + min(parts(large, LIMIT // 2), key=len) + min(parts(small, LIMIT // 2), key=len)
assert len(both) < LIMIT, len(both)
write(os.path.join(here, 'theme_parser_fuzz/layouts-both.stx'), b'\x05' + both.encode())
write(os.path.join(here, 'theme_parser_fuzz/scaled.stx'), b'\x02' + THEME.encode())
for name, line in [('plain', '[VANTREL_STX0.9.24:Test Theme]'), ('fields', '[VANTREL_STX0.9.24:A:B]'),
                   ('bom', '\ufeff[VANTREL_STX0.9.24:Name]')]:
    write(os.path.join(here, 'theme_header_fuzz', name), line.encode())

with tempfile.TemporaryDirectory() as work:
    write(os.path.join(work, 'THEMERC'), b'[VANTREL_STX0.9.24:Zipped]\n')
    write(os.path.join(work, 'theme.stx'), THEME.encode())
    for name in os.listdir(work):
        os.utime(os.path.join(work, name), (1577836800, 1577836800))  # the same bytes every time
    target = os.path.join(here, 'theme_zip_fuzz/theme.zip')
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(['zip', '-q', '-X', target, 'THEMERC', 'theme.stx'], cwd=work, check=True)
