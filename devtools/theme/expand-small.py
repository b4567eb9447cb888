#!/usr/bin/env python3
"""Writes layouts-small.txt (to standard output): the layouts for base heights under 400, every dialog a whole tree,
from layouts-large.txt and the changes in layouts-small-changes.txt. Each change names the
value it replaces, and a change whose old value does not match stops the run."""

import copy
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from layout_notation import (Layout, NotationError, Space, Widget, format_dialog,  # noqa: E402
                             parse_dialog, parse_size_value, read_file)

here = os.path.dirname(os.path.abspath(__file__))
ROW = r'([VH])\((\w+)…\)'


def walk(node):
    yield node
    if isinstance(node, Layout):
        for child in node.children:
            yield from walk(child)


def first_widget(layout):
    for child in layout.children:
        if isinstance(child, Widget):
            return child.name
        if isinstance(child, Layout):
            found = first_widget(child)
            if found:
                return found
    return None


def inner_row(tree, kind, first):
    """The one inner layout of that kind whose first widget is first."""
    found = [n for n in walk(tree)
             if isinstance(n, Layout) and n is not tree and n.kind == kind and first_widget(n) == first]
    if len(found) != 1:
        raise NotationError('%d rows %s(%s…)' % (len(found), kind, first))
    return found[0]


def current(layout, attr):
    if attr == 'pad':
        return ','.join(str(v) for v in (layout.padding or (0, 0, 0, 0)))
    if attr == 'sp':
        return 'default' if layout.spacing is None else str(layout.spacing)
    return layout.align or 'start'


def change(layout, attr, old, new):
    if current(layout, attr) != old:
        raise NotationError('%s is %s, not %s' % (attr, current(layout, attr), old))
    if attr == 'pad':
        layout.padding = tuple(int(v) for v in new.split(','))
    elif attr == 'sp':
        layout.spacing = None if new == 'default' else int(new)
    else:
        layout.align = None if new == 'start' else new


def apply(dialog, text):
    tree = dialog.tree
    m = re.fullmatch(r'dialog overlays "([^"]*)" → "([^"]*)"', text)
    if m:
        if dialog.overlays != m.group(1):
            raise NotationError('overlays is ' + dialog.overlays)
        dialog.overlays = m.group(2)
        return
    m = re.fullmatch(r'dialog inset (\d+) → (\d+)', text)
    if m:
        if (dialog.inset or 0) != int(m.group(1)):
            raise NotationError('inset is %s' % dialog.inset)
        dialog.inset = int(m.group(2))
        return
    m = re.fullmatch(r'dialog size (\d+),(\d+) → (\d+),(\d+)', text)
    if m:
        if dialog.size != (int(m.group(1)), int(m.group(2))):
            raise NotationError('size is %s' % (dialog.size,))
        dialog.size = (int(m.group(3)), int(m.group(4)))
        return
    m = re.fullmatch(r'the outer ([VH]) (pad|sp|align) (\S+) → (\S+)', text)
    if m:
        if tree.kind != m.group(1):
            raise NotationError('the outer layout is ' + tree.kind)
        change(tree, m.group(2), m.group(3), m.group(4))
        return
    m = re.fullmatch(ROW + r' (pad|sp|align) (\S+) → (\S+)', text)
    if m:
        change(inner_row(tree, m.group(1), m.group(2)), m.group(3), m.group(4), m.group(5))
        return
    m = re.fullmatch(r'sp (\d+) → (\d+) in (.*)', text)
    if m:
        for row in m.group(3).split(', '):
            r = re.fullmatch(ROW, row)
            if not r:
                raise NotationError('bad row ' + row)
            change(inner_row(tree, r.group(1), r.group(2)), 'sp', m.group(1), m.group(2))
        return
    m = re.fullmatch(r'every inner ([VH]) with (sp|align) (\S+): \2 (\S+)', text)
    if m:
        rows = [n for n in walk(tree) if isinstance(n, Layout) and n is not tree and n.kind == m.group(1)
                and current(n, m.group(2)) == m.group(3)]
        if not rows:
            raise NotationError('no such rows')
        for row in rows:
            change(row, m.group(2), m.group(3), m.group(4))
        return
    m = re.fullmatch(r'space(?: (\d+))? size (-?\d+) → (-?\d+)', text)
    if m:
        spaces = [n for n in walk(tree) if isinstance(n, Space)]
        if m.group(1):
            # Counted in order among all the spacers.
            space = spaces[int(m.group(1)) - 1]
        else:
            sized = [s for s in spaces if s.size is not None]
            if len(sized) != 1:
                raise NotationError('%d sized spacers' % len(sized))
            space = sized[0]
        if space.size != int(m.group(2)):
            raise NotationError('the spacer is %s' % space.size)
        space.size = int(m.group(3))
        return
    m = re.fullmatch(r'(\w+) (width|height) (\S+) → (\S+)', text)
    if m:
        widgets = [n for n in walk(tree) if isinstance(n, Widget) and n.name == m.group(1)]
        if len(widgets) != 1:
            raise NotationError('%d widgets %s' % (len(widgets), m.group(1)))
        if getattr(widgets[0], m.group(2)) != parse_size_value(m.group(3)):
            raise NotationError('%s is %s' % (m.group(2), getattr(widgets[0], m.group(2))))
        setattr(widgets[0], m.group(2), parse_size_value(m.group(4)))
        return
    raise NotationError('unknown change: ' + text)


def main():
    _, large = read_file(os.path.join(here, 'layouts-large.txt'))
    by_name = {d.name: d for d in large}
    head, dialogs = [], []
    with open(os.path.join(here, 'layouts-small-changes.txt'), encoding='utf-8') as f:
        in_dialogs = False
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line == '# globals':
                head.append(line)
                continue
            if line == '# dialogs':
                in_dialogs = True
                continue
            if line.startswith('#') and not head:
                continue
            if not in_dialogs:
                head.append(line)
                continue
            name, _, text = line.partition(': ')
            try:
                if text.startswith('overlays '):
                    dialog = parse_dialog(line)
                else:
                    dialog = copy.deepcopy(by_name[name])
                    if text != 'the same':
                        for item in text.split('; '):
                            apply(dialog, item)
            except (NotationError, KeyError) as e:
                sys.exit('layouts-small-changes.txt:%d: %s: %s' % (number, name, e))
            dialogs.append(dialog)
    if sorted(d.name for d in dialogs) != sorted(by_name):
        sys.exit('the smaller text must hold the same dialogs as the larger one')
    out = sys.stdout
    out.write('# Generated by expand-small.py from layouts-large.txt and layouts-small-changes.txt.\n'
              '# The built-in layouts for base heights under 400, each dialog a whole tree.\n')
    out.write('\n'.join(head) + '\n# dialogs\n')
    for d in dialogs:
        out.write(format_dialog(d) + '\n')


if __name__ == '__main__':
    main()
