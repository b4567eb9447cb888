"""The layout notation of the built-in theme's dialogs: reading, writing and XML output.

A dialog line:   Name: overlays "screen", inset 8, size 500×350, shading dim. TREE
TREE:            V[sp 8; pad 16,16,16,16; center](child, child, ...) or H[...](...)
A child:         a tree, a widget "Name[:Type] [w×h] [align] [rtl=no|rtl=yes]",
                 "space", "space N" or "import Dialog.X"; "_" is a size not given,
                 LH, BH and BW stand for the line height, button height and width.
A globals line:  def Var Value [scalable]   or   widget Name [w×h] [align] [padding l,r,t,b]
"""

import re

ABBREVIATIONS = {'LH': 'Line.Height', 'BH': 'Button.Height', 'BW': 'Button.Width'}
ALIGNMENTS = ('start', 'center', 'end', 'left', 'right')
ITEM_ALIGNMENTS = ('center', 'end', 'stretch')


class NotationError(Exception):
    pass


class Layout:
    def __init__(self, kind, spacing=None, padding=None, align=None, children=None):
        self.kind = kind  # 'V' or 'H'
        self.spacing = spacing  # None: the theme's default
        self.padding = padding  # None or (l, r, t, b)
        self.align = align  # None: start
        self.children = children or []


class Widget:
    def __init__(self, name, type_=None, width=None, height=None, align=None, rtl=None):
        self.name, self.type, self.width, self.height = name, type_, width, height
        self.align, self.rtl = align, rtl


class Space:
    def __init__(self, size=None):
        self.size = size


class Import:
    def __init__(self, layout):
        self.layout = layout


class Dialog:
    def __init__(self, name, overlays, inset=None, size=None, shading=None, tree=None):
        self.name, self.overlays, self.inset, self.size = name, overlays, inset, size
        self.shading, self.tree = shading, tree


def split_top(text, sep=', '):
    """Splits at sep outside brackets."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c in '([':
            depth += 1
        elif c in ')]':
            depth -= 1
            if depth < 0:
                raise NotationError('unbalanced brackets in ' + text)
        elif depth == 0 and text.startswith(sep, i):
            parts.append(text[start:i])
            i += len(sep)
            start = i
            continue
        i += 1
    if depth != 0:
        raise NotationError('unbalanced brackets in ' + text)
    parts.append(text[start:])
    return parts


def parse_int(text):
    if not re.fullmatch(r'-?\d+', text):
        raise NotationError('not a number: ' + text)
    return int(text)


def parse_size_value(text):
    """A size: None for '_', an int, or a variable name without 'Globals.'."""
    if text == '_':
        return None
    if re.fullmatch(r'-?\d+', text):
        return int(text)
    if text in ABBREVIATIONS:
        return ABBREVIATIONS[text]
    if not re.fullmatch(r'[A-Za-z][A-Za-z0-9_.]*', text):
        raise NotationError('bad size: ' + text)
    return text


def parse_tree(text):
    text = text.strip()
    m = re.match(r'([VH])(\[[^\]]*\])?\((.*)\)$', text)
    if m:
        layout = Layout(m.group(1))
        if m.group(2):
            for attr in m.group(2)[1:-1].split('; '):
                if attr.startswith('sp '):
                    layout.spacing = parse_int(attr[3:])
                elif attr.startswith('pad '):
                    layout.padding = tuple(parse_int(v) for v in attr[4:].split(','))
                    if len(layout.padding) != 4:
                        raise NotationError('padding needs 4 values: ' + attr)
                elif attr in ITEM_ALIGNMENTS:
                    layout.align = attr
                else:
                    raise NotationError('unknown layout attribute: ' + attr)
        if m.group(3).strip():
            layout.children = [parse_tree(c) for c in split_top(m.group(3))]
        return layout
    if text == 'space':
        return Space()
    if text.startswith('space '):
        return Space(parse_int(text[6:]))
    if text.startswith('import '):
        return Import(text[7:])
    words = text.split(' ')
    name, _, type_ = words[0].partition(':')
    if not re.fullmatch(r'[A-Za-z][A-Za-z0-9_]*', name) or (type_ and not re.fullmatch(r'[A-Za-z][A-Za-z0-9_.]*', type_)):
        raise NotationError('bad widget: ' + text)
    widget = Widget(name, type_ or None)
    for word in words[1:]:
        if '×' in word:
            w, h = word.split('×')
            widget.width, widget.height = parse_size_value(w), parse_size_value(h)
        elif word in ALIGNMENTS:
            widget.align = word
        elif word in ('rtl=no', 'rtl=yes'):
            widget.rtl = word[4:]
        else:
            raise NotationError('unknown widget word %r in %s' % (word, text))
    return widget


def parse_dialog(line):
    m = re.match(r'(\w+): (overlays "[^"]*"(?:, [^.]*)?)\. (.*)$', line)
    if not m:
        raise NotationError('bad dialog line: ' + line)
    head = m.group(2).split(', ')
    dialog = Dialog(m.group(1), head[0][len('overlays "'):-1])
    for item in head[1:]:
        key, _, value = item.partition(' ')
        if key == 'inset':
            dialog.inset = parse_int(value)
        elif key == 'size':
            dialog.size = tuple(parse_int(v) for v in value.split('×'))
        elif key == 'shading':
            dialog.shading = value
        else:
            raise NotationError('unknown dialog attribute: ' + item)
    if m.group(3) != 'no layout':
        dialog.tree = parse_tree(m.group(3))
    return dialog


def size_text(v):
    if v is None:
        return '_'
    if isinstance(v, int):
        return str(v)
    for short, long in ABBREVIATIONS.items():
        if v == long:
            return short
    return v


def format_tree(node):
    if isinstance(node, Layout):
        attrs = []
        if node.spacing is not None:
            attrs.append('sp %d' % node.spacing)
        if node.padding is not None and node.padding != (0, 0, 0, 0):
            attrs.append('pad ' + ','.join(str(v) for v in node.padding))
        if node.align is not None and node.align != 'start':
            attrs.append(node.align)
        head = node.kind + ('[' + '; '.join(attrs) + ']' if attrs else '')
        return head + '(' + ', '.join(format_tree(c) for c in node.children) + ')'
    if isinstance(node, Space):
        return 'space' if node.size is None else 'space %d' % node.size
    if isinstance(node, Import):
        return 'import ' + node.layout
    out = node.name + (':' + node.type if node.type else '')
    if node.width is not None or node.height is not None:
        out += ' %s×%s' % (size_text(node.width), size_text(node.height))
    if node.align:
        out += ' ' + node.align
    if node.rtl:
        out += ' rtl=' + node.rtl
    return out


def format_dialog(dialog):
    head = 'overlays "%s"' % dialog.overlays
    if dialog.inset:
        head += ', inset %d' % dialog.inset
    if dialog.size:
        head += ', size %d×%d' % dialog.size
    if dialog.shading:
        head += ', shading ' + dialog.shading
    return '%s: %s. %s' % (dialog.name, head, format_tree(dialog.tree) if dialog.tree else 'no layout')


def read_file(path):
    """The globals lines and the dialogs of a notation file, in order."""
    globals_, dialogs = [], []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            try:
                if line.startswith('def ') or line.startswith('widget '):
                    globals_.append(line.split(' '))
                else:
                    dialogs.append(parse_dialog(line))
            except NotationError as e:
                raise NotationError('%s:%d: %s' % (path, number, e))
    return globals_, dialogs


# --- XML ---

def xml_value(v):
    if isinstance(v, int):
        return str(v)
    return 'Globals.' + v


def xml_tree(node, out, depth):
    pad = '  ' * depth
    if isinstance(node, Layout):
        attrs = "type='%s'" % ('vertical' if node.kind == 'V' else 'horizontal')
        if node.spacing is not None:
            attrs += " spacing='%d'" % node.spacing
        if node.padding is not None:
            attrs += " padding='%s'" % ','.join(str(v) for v in node.padding)
        if node.align is not None:
            attrs += " align='%s'" % node.align
        out.append('%s<layout %s>' % (pad, attrs))
        for c in node.children:
            xml_tree(c, out, depth + 1)
        out.append(pad + '</layout>')
    elif isinstance(node, Space):
        out.append(pad + ('<space/>' if node.size is None else "<space size='%d'/>" % node.size))
    elif isinstance(node, Import):
        out.append("%s<import layout='%s'/>" % (pad, node.layout))
    else:
        attrs = "name='%s'" % node.name
        if node.type:
            attrs += " type='%s'" % node.type
        if node.width is not None:
            attrs += " width='%s'" % xml_value(node.width)
        if node.height is not None:
            attrs += " height='%s'" % xml_value(node.height)
        if node.align:
            attrs += " textalign='%s'" % node.align
        if node.rtl:
            attrs += " rtl='%s'" % node.rtl
        out.append('%s<widget %s/>' % (pad, attrs))


def xml_globals(lines, out):
    out.append('  <globals>')
    for words in lines:
        if words[0] == 'def':
            attrs = "var='%s' value='%s'" % (words[1], words[2])
            if len(words) > 3:
                if words[3:] != ['scalable']:
                    raise NotationError('bad def: ' + ' '.join(words))
                attrs += " scalable='yes'"
            out.append('    <def %s/>' % attrs)
            continue
        attrs = "name='%s'" % words[1]
        rest = words[2:]
        i = 0
        while i < len(rest):
            word = rest[i]
            if '×' in word:
                w, h = (parse_size_value(v) for v in word.split('×'))
                attrs += " size='%s,%s'" % tuple(str(v) if isinstance(v, int) else 'Globals.' + v for v in (w, h))
            elif word in ALIGNMENTS:
                attrs += " textalign='%s'" % word
            elif word == 'padding' and i + 1 < len(rest):
                i += 1
                attrs += " padding='%s'" % rest[i]
            else:
                raise NotationError('bad globals widget: ' + ' '.join(words))
            i += 1
        out.append('    <widget %s/>' % attrs)
    out.append('  </globals>')


def xml_text(path, resolution):
    globals_, dialogs = read_file(path)
    # Escaped, so that the text stays well-formed XML.
    out = ["<layout_info resolution='%s'>" % resolution.replace('&', '&amp;').replace('<', '&lt;')]
    xml_globals(globals_, out)
    for d in dialogs:
        attrs = "name='%s' overlays='%s'" % (d.name, d.overlays)
        if d.inset is not None:
            attrs += " inset='%d'" % d.inset
        if d.size is not None:
            attrs += " size='%d,%d'" % d.size
        if d.shading is not None:
            attrs += " shading='%s'" % d.shading
        if d.tree is None:
            out.append('  <dialog %s/>' % attrs)
            continue
        out.append('  <dialog %s>' % attrs)
        xml_tree(d.tree, out, 2)
        out.append('  </dialog>')
    out.append('</layout_info>')
    return '\n'.join(out) + '\n'
