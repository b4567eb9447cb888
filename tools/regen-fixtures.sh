#!/usr/bin/env bash
# Regenerates every committed fixture and the generated fuzz seeds from the scripts beside them.
# The tools they need are in tools/deps-regen.txt (installed first when run as root); none of
# them is needed to build or test. A run on an unchanged tree leaves `git status` clean.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/deps.sh regen
fx=test/fixtures
# ZIP times are local times: the same bytes everywhere.
export TZ=UTC

python3 $fx/audio/rate_reference.py
python3 $fx/common/normpath.py
python3 $fx/common/random_sequence.py
python3 $fx/common/codepages/python_codecs.py >$fx/common/codepages/python_codecs.txt
sh $fx/common/compression/regen.sh
sh $fx/common/formats/zip/regen.sh
sh $fx/common/formats/quicktime/regen.sh
sh $fx/common/formats/winexe/regen.sh
sh $fx/graphics/scaler/regen.sh
python3 $fx/common/formats/installshield_cab/make_cabinets.py
python3 $fx/common/formats/macres/regen.py

python3 fuzz/corpus/make_zip_seeds.py
python3 fuzz/corpus/make_panorama_seeds.py

# Seeds that are fixtures, some behind the selector byte that their target reads first.
# seed TARGET NAME SELECTOR FIXTURE (the selector in hex, or - for none)
seed() {
	local out=fuzz/corpus/$1/$2
	if [ "$3" = - ]; then
		cp "$fx/$4" "$out"
	else
		{ printf "\\x$3"; cat "$fx/$4"; } >"$out"
	fi
}
seed macresman_fuzz test 03 common/formats/macres/._test
seed macresman_fuzz testbin 02 common/formats/macres/test.bin
seed macresman_fuzz testdfont 00 common/formats/macres/test.dfont
seed po_parser_fuzz pt_BR.po - common/po/pt_BR.po
for f in ima.mov pcm-faststart.mov pcm-cmov.mov; do
	seed quicktime_fuzz $f - common/formats/quicktime/$f
done
seed winexe_ne_fuzz smalle.fon - common/formats/winexe/smalle.fon
seed winexe_pe_fuzz winres.exe - common/formats/winexe/winres.exe
seed winexe_szdd_fuzz smalle.fo_ - common/formats/winexe/smalle.fo_
for f in case.zip comment.zip deflated.zip descriptor.zip; do
	seed zip_fuzz $f - common/formats/zip/$f
done
