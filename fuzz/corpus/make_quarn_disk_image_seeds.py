#!/usr/bin/python3
# Seeds of quarn_disk_image_fuzz and quarn_index_old_fuzz from games the test-game writer lays
# out: the head of a C64 disk pair (index and first rooms), and the index files of versions 1 to 4.
# Usage: make_quarn_disk_image_seeds.py QUARN-TESTGAME (run from the top of the tree).
import os, subprocess, sys, tempfile

writer = sys.argv[1]
top = os.getcwd()
games = os.path.join(top, 'test', 'quarn', 'games')

def write(description, folder):
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
        f.write(description)
    subprocess.run([writer, f.name, folder], check=True)
    os.unlink(f.name)

def read(path, xor=0):
    with open(path, 'rb') as f:
        return bytes(b ^ xor for b in f.read())

def save(target, name, data):
    folder = os.path.join(top, 'fuzz', 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

with tempfile.TemporaryDirectory() as tmp:
    out = os.path.join(tmp, 'c64')
    write('game id=maniac gid=8 platform=c64 version=0 features=xor\nroom 1 width=320 height=136\n'
          '  entry asm{ stopObjectCode }\nend\nroom 3 width=320 height=136 disk=2\nend\n'
          'script 1 asm{ stopObjectCode }\n', out)
    # The index and room 1 lie in the first sectors of disk 1, room 3 in those of disk 2.
    d1 = read(os.path.join(out, 'maniac1.d64'))[:2048]
    d2 = read(os.path.join(out, 'maniac2.d64'))[:512]
    save('quarn_disk_image_fuzz', 'c64', bytes([0, len(d1) & 0xFF, len(d1) >> 8]) + d1 + d2)
    for game, name, index, xor in ((0, 'v1_classic.txt', '00.LFL', 0xFF), (2, 'v2_enhanced.txt', '00.LFL', 0xFF),
                                   (3, 'v3_old.txt', '00.LFL', 0xFF), (4, 'v3_256colors.txt', '00.LFL', 0xFF),
                                   (5, 'v4_minimal.txt', '000.LFL', 0)):
        out = os.path.join(tmp, name)
        write(open(os.path.join(games, name)).read(), out)
        save('quarn_index_old_fuzz', name[:-4], bytes([game]) + read(os.path.join(out, index), xor))
