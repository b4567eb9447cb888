#!/usr/bin/env python3
"""Checks that the adventure engine's stage folders include one another one way only.

resource/ reads the game's files and knows nothing of what runs them; script/ runs the
scripts over resources, pictures, actors and sound; saveload/ may reach everything, so
nothing but the engine object reaches into it. The engine and the graphics library know the
framework, never a backend: of backends/ they may include only the keymapper, which is the
framework's input mapping. Exits 1 and names each include that breaks it.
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
