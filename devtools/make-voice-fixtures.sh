#!/bin/sh
# The spoken lines of the speech tests, our own: espeak-ng says them, sox makes them 8-bit
# unsigned VOC files at 11025 Hz, and sox decodes each VOC again to the raw samples that the
# player must produce from it.
set -eu
out=$(cd "$(dirname "$0")/.." && pwd)/test/fixtures/quarn/speech
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
line() {
	espeak-ng -v en -s 190 -w "$tmp/$1.wav" "$2"
	sox "$tmp/$1.wav" -r 11025 -c 1 -b 8 -e unsigned-integer "$out/$1.voc" trim 0 "$3"
	sox "$out/$1.voc" -t raw -e unsigned-integer -b 8 "$out/$1.u8"
}
line hello "Hello there." 0.6
