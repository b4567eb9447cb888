#!/usr/bin/env python3
# Writes the ZIP seeds that reach the flattening of folders:
#   zip_fuzz/folders.zip, zip_fuzz/dos-folders.zip: members in folders, folder entries with
#     Unix and MS-DOS attributes, a name with backslashes (the zip tool and Python's zipfile)
# The panorama movies have their own script, make_panorama_seeds.py.
import os, subprocess, tempfile, zipfile

here = os.path.dirname(os.path.abspath(__file__))

with tempfile.TemporaryDirectory() as work:
    os.makedirs(os.path.join(work, 'a/b'))
    for name, text in [('a/b/c.txt', 'deep\n'), ('a/d.txt', 'middle\n'), ('e.txt', 'top\n'), ('a/b/e.txt', 'same name\n')]:
        with open(os.path.join(work, name), 'w') as f:
            f.write(text)
    for root, dirs, files in os.walk(work):
        for name in dirs + files:
            os.utime(os.path.join(root, name), (1577836800, 1577836800))  # the same bytes every time
    target = os.path.join(here, 'zip_fuzz/folders.zip')
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(['zip', '-q', '-X', '-r', target, 'a', 'e.txt'], cwd=work, check=True)

with zipfile.ZipFile(os.path.join(here, 'zip_fuzz/dos-folders.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data, attr in [('DIR\\', b'', 0x10), ('DIR\\SUB\\FILE.TXT', b'in a DOS folder', 0x20),
                             ('DIR\\FLAGGED', b'', 0x10), ('Readme.TXT', b'at the top', 0x20)]:
        info = zipfile.ZipInfo(name)
        info.create_system = 0
        info.external_attr = attr
        z.writestr(info, data)

