#!/bin/sh
# Remakes the seeds from the example games: a version and XOR byte, the index length, the index file
# and the first disk file, as the test-game writer lays them out.
# Usage: regen.sh PATH-TO-quarn-testgame
set -e
tool="$1"
here="$(cd "$(dirname "$0")" && pwd)"
games="$here/../../../test/quarn/games"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
seed() { # name description version-byte index disk
	"$tool" "$games/$2" "$tmp/$1" >/dev/null
	python3 - "$3" "$tmp/$1/$4" "$tmp/$1/$5" "$here/$1.bin" <<'PY'
import sys
v, index, disk, out = int(sys.argv[1]), open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read(), sys.argv[4]
open(out, 'wb').write(bytes([v, len(index) & 0xFF, len(index) >> 8]) + index + disk)
PY
}
seed v5_two_rooms v5_two_rooms.txt 0 monkey.000 monkey.001
seed v5_minimal v5_minimal.txt 2 minimal5.000 minimal5.001
seed v6_array v6_array.txt 1 tentacle.000 tentacle.001
seed he70_room he70_room.txt 9 puttmoon.he0 puttmoon.he1
seed he70_play he70_play.txt 9 puttmoon.he0 puttmoon.he1
# Small-header sounds: a speaker part and an AdLib effect for the AdLib device, and AdLib music
# of one instrument in an old bundle.
python3 - "$here" <<'PY'
import struct, sys
here = sys.argv[1]
def block(tag, data):
    return struct.pack('<I', len(data) + 6) + tag + data
effect = bytes([0, 0, 1] + [0] * 14 + [2, 0x81, 0x12, 0x34, 0x56, 0, 0x80, 0, 0, 0, 0, 0x80, 0xFF])
parts = block(b'WA', b'\xa1\xa2\xa3') + block(b'AD', effect)
open(here + '/small_effect.bin', 'wb').write(bytes([4, 4, 0]) + struct.pack('<I', len(parts) + 6) + b'SO' + parts)
music = bytearray(147)
music[2], music[3], music[10], music[11] = 0x80, 4, 1, 1
music += bytes([0, 0x90, 0x3C, 0x40, 0x81, 0, 0x80, 0x3C, 0, 0, 0xFF, 0x2F, 0])
bundle = struct.pack('<H', 5) + b'\xb1\xb2\xb3' + struct.pack('<H', len(music) + 4) + b'\0\0' + bytes(music)
open(here + '/bundle_music.bin', 'wb').write(bytes([4, 6, 1]) + bundle)
PY
