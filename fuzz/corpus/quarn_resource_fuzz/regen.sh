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
