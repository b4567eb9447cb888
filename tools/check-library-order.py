#!/usr/bin/env python3
"""Checks that the static libraries include one another one way only.

The libraries stand in one order, each knowing only those before it: the order of their
vantrel_area() calls in CMakeLists.txt, the one place a library is named. Each call's DEPS must
name only libraries before it. A file belongs to the library of its folder, or to the library
that claims it by name there (vantrel_area(NAME FILES ...)); the program's entry (VANTREL_ENTRY
there) stands above them all. An include of a file of a later library is a back edge.
The back edges the tree still has are listed below, to be taken out as they go; any other
fails. `--self-test` checks the rule on a small table of edges and the reading of a small
list of libraries. Exits 1 and names each fault.
"""
import os
import re
import sys

top = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))


def read_areas(text):
    """The libraries of the vantrel_area() calls in TEXT, in their order: (name, folder or None
    for a library of named files, the libraries it depends on)."""
    areas = []
    for m in re.finditer(r'^\s*vantrel_area\(([^)]*)\)', text, re.M):
        words = m.group(1).split()
        name, rest = words[0], words[1:]
        folder = name
        if rest[:1] == ['DIR']:
            folder, rest = rest[1], rest[2:]
        if rest[:1] == ['FILES']:
            folder, rest = None, rest[rest.index('DEPS') + 1:] if 'DEPS' in rest else []
        areas.append((name, folder, rest))
    return areas


def order_faults(areas):
    """Each library's dependencies named before it, and no library named twice."""
    faults, seen = [], []
    for name, _, deps in areas:
        if name in seen:
            faults.append('library %s is named twice' % name)
        for dep in deps:
            if dep not in seen:
                faults.append('library %s depends on %s, which does not stand before it' % (name, dep))
        seen.append(name)
    return faults


with open(os.path.join(top, 'CMakeLists.txt'), encoding='utf-8') as f:
    AREAS = read_areas(f.read())
ORDER = tuple(name for name, _, _ in AREAS)
# Folders that are libraries of their own inside another library's folder.
NESTED = {folder: name for name, folder, _ in AREAS if folder and '/' in folder}
# The back edges that remain: (file, included file).
REMAINING = {
    # The system object deletes the audio CD manager its backend installed; the manager's class
    # names the mixer's sound types. Its destructor is virtual, so the core links nothing of audio.
    ('common/system.cpp', 'audio/audiocd.h'),
}
FOLDERS = tuple(folder for _, folder, _ in AREAS if folder and '/' not in folder)
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def claimed_files():
    """The files that vantrel_area(NAME FILES ...) in CMakeLists.txt gives a library by name, and
    the program's entry (None: no library)."""
    with open(os.path.join(top, 'CMakeLists.txt'), encoding='utf-8') as f:
        text = f.read()
    claims = {}
    for m in re.finditer(r'vantrel_area\((\w+)\s+FILES\s+([^)]*?)\s+DEPS\b', text):
        for stem in m.group(2).split():
            claims[stem] = m.group(1)
    for m in re.finditer(r'set\(VANTREL_ENTRY\s+"\$\{PROJECT_SOURCE_DIR\}/([^"]+)\.cpp"\)', text):
        claims[m.group(1)] = None
    return claims


def library_of(path, claims):
    stem = os.path.splitext(path)[0]
    if stem in claims:
        return claims[stem]
    for folder, lib in NESTED.items():
        if path.startswith(folder + '/'):
            return lib
    lib = path.split('/')[0]
    return lib if lib in ORDER else None


def back_edge(here, there):
    """True when a file of library HERE may not include one of library THERE."""
    return here is not None and there is not None and ORDER.index(there) > ORDER.index(here)


def self_test():
    claims = {'backends/keymapper/keymap': 'keymapper', 'engines/engine': 'framework',
              'backends/platform/sdl/posix/posix-main': None}
    table = (
        ('gui/options.cpp', 'backends/keymapper/keymap.h', False),
        ('backends/keymapper/keymap.cpp', 'common/str.h', False),
        ('gui/widgets/richtext.cpp', 'graphics/macgui/mactext.h', False),
        ('engines/engine.cpp', 'gui/debugger.h', True),
        ('gui/debugger.cpp', 'engines/engine.h', False),
        ('engines/quarn/quarn.cpp', 'gui/debugger.h', False),
        ('backends/platform/sdl/posix/posix-main.cpp', 'base/main.h', False),
        ('backends/keymapper/keymap.cpp', 'gui/widget.h', True),
        ('graphics/macgui/window_manager.cpp', 'engines/engine.h', False),
        ('graphics/macgui/window_manager.cpp', 'gui/widget.h', True),
        ('common/fs.cpp', 'backends/fs/fs-factory.h', True),
        ('gui/about.cpp', 'base/plugins.h', True),
        ('gui/about.cpp', 'SDL.h', False),
    )
    faults = []
    areas = read_areas('vantrel_area(common)\n# vantrel_area(comment)\n'
                       'vantrel_area(keys FILES a/b a/c\n\tDEPS common)\n'
                       'vantrel_area(mac DIR graphics/mac keys common)\n')
    if areas != [('common', 'common', []), ('keys', None, ['common']), ('mac', 'graphics/mac', ['keys', 'common'])]:
        faults.append('the list of libraries read as %r' % (areas,))
    if order_faults(areas):
        faults.append('a list in order refused: %r' % order_faults(areas))
    if order_faults([('a', 'a', ['b']), ('b', 'b', [])]) != ['library a depends on b, which does not stand before it']:
        faults.append('a dependency on a later library allowed')
    for here, there, refused in table:
        got = back_edge(library_of(here, claims), library_of(there, claims))
        if got != refused:
            faults.append('%s -> %s: %s, expected %s' %
                          (here, there, 'refused' if got else 'allowed', 'refused' if refused else 'allowed'))
    return faults


def check():
    claims = claimed_files()
    faults = order_faults(AREAS)
    seen = set()
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(top, folder)):
            for name in sorted(names):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), top).replace(os.sep, '/')
                here = library_of(path, claims)
                with open(os.path.join(top, path), encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for m in include.finditer(text):
                    there = library_of(m.group(1), claims)
                    if not back_edge(here, there):
                        continue
                    if (path, m.group(1)) in REMAINING:
                        seen.add((path, m.group(1)))
                        continue
                    line = text.count('\n', 0, m.start()) + 1
                    faults.append('%s:%d: %s may not include %s (of %s, after it)' %
                                  (path, line, here, m.group(1), there))
    for path, inc in sorted(REMAINING - seen):
        faults.append('%s no longer includes %s: take it out of the remaining back edges' % (path, inc))
    return faults


faults = self_test() if sys.argv[1:] == ['--self-test'] else check()
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
