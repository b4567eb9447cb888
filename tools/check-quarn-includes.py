#!/usr/bin/env python3
"""Checks that the adventure engine's stage folders include one another one way only.

resource/ reads the game's files and knows nothing of what runs them; script/ runs the
scripts over resources, pictures, actors and sound; saveload/ may reach everything, so
nothing but the engine object reaches into it. The engine and the graphics library know the
framework, never a backend: of backends/ they may include only the keymapper, which is the
framework's input mapping. A stage's operations header (its folder's *_ops.h) is a part of the
engine object's class body: only quarn.h includes it, inside the class; it includes nothing
and declares no type (what the parts share stands before the class, so their order means
nothing), and its first line says so. Exits 1 and names each include that breaks it.
"""
import os
import re
import sys

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
root = os.path.join(top, 'engines', 'quarn')
STAGES = ('resource', 'script', 'input', 'saveload')
FORBIDDEN = {
    'resource': {'script', 'input', 'saveload'},
    'script': {'saveload'},
    'input': {'saveload'},
}
include = re.compile(r'^\s*#\s*include\s*"engines/quarn/([^/"]+)/[^"]+"', re.M)


def folder_of(path):
    rel = os.path.relpath(path, root).split(os.sep)
    return rel[0] if len(rel) > 1 else None


# The stages' operations headers are parts of QuarnEngine's body: quarn.h includes them inside
# the class, between the define and the undefine of QUARN_ENGINE_CLASS_BODY, and nothing else
# includes them; they include nothing, since an include there would land inside the class.
ops = re.compile(r'^\s*#\s*include\s*"engines/quarn/([^"]+_ops\.h)"', re.M)
any_include = re.compile(r'^\s*#\s*include\b', re.M)
quarn_h = os.path.join(root, 'quarn.h')


type_declaration = re.compile(r'^\s*(?:enum|struct|class|union|typedef|using)\b', re.M)
BODY_PART_FIRST_LINE = "// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class."


def check_body_parts(path, name, text):
    if name.endswith('_ops.h'):
        if text.split('\n', 1)[0] != BODY_PART_FIRST_LINE:
            faults.append('%s:1: a part of the engine object\'s body begins with the line %r' %
                          (os.path.relpath(path, top), BODY_PART_FIRST_LINE))
        for m in type_declaration.finditer(text):
            line = text.count('\n', 0, m.start()) + 1
            faults.append('%s:%d: a part of the engine object\'s body declares no type: declare it before the class' %
                          (os.path.relpath(path, top), line))
        for m in any_include.finditer(text):
            line = text.count('\n', 0, m.start()) + 1
            faults.append('%s:%d: a part of the engine object\'s body includes nothing' % (os.path.relpath(path, top), line))
    for m in ops.finditer(text):
        line = text.count('\n', 0, m.start()) + 1
        before = text[:m.start()]
        inside = (before.rfind('#define QUARN_ENGINE_CLASS_BODY') > before.rfind('#undef QUARN_ENGINE_CLASS_BODY')
                  and before.rfind('\nclass QuarnEngine ') > before.rfind('\n};'))
        if path != quarn_h or not inside:
            faults.append('%s:%d: %s is a part of QuarnEngine\'s body: only quarn.h includes it, inside the class' %
                          (os.path.relpath(path, top), line, m.group(1)))


edges = {}
faults = []
for dirpath, _, names in os.walk(root):
    for name in sorted(names):
        if not name.endswith(('.h', '.cpp')):
            continue
        path = os.path.join(dirpath, name)
        here = folder_of(path)
        with open(path, encoding='utf-8') as f:
            text = f.read()
        check_body_parts(path, name, text)
        for m in include.finditer(text):
            there = m.group(1)
            if here is None or there == here:
                continue
            edges.setdefault(here, set()).add(there)
            if there in FORBIDDEN.get(here, ()):
                line = text.count('\n', 0, m.start()) + 1
                faults.append('%s:%d: %s/ may not include %s/' % (os.path.relpath(path, top), line, here, there))

# The engine and the graphics library reach the platform through the system interface only.
backend = re.compile(r'^\s*#\s*include\s*"backends/([^/"]+)/[^"]*"', re.M)
for layer in (root, os.path.join(top, 'engines'), os.path.join(top, 'graphics')):
    for dirpath, _, names in os.walk(layer):
        if layer != root and os.path.commonpath([dirpath, root]) == root:
            continue
        for name in sorted(names):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding='utf-8') as f:
                text = f.read()
            for m in backend.finditer(text):
                if m.group(1) == 'keymapper':
                    continue
                line = text.count('\n', 0, m.start()) + 1
                faults.append('%s:%d: a backend header; reach it through the system interface' %
                              (os.path.relpath(path, top), line))

# No cycle among the stages, however long.
def reach(a, seen):
    for b in edges.get(a, ()):
        if b in STAGES and b not in seen:
            seen.add(b)
            reach(b, seen)
    return seen

for s in STAGES:
    if s in reach(s, set()):
        faults.append('the folders %s/ and others include one another in a cycle' % s)

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
