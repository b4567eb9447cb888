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
python3 $fx/common/formats/installshield_cab/make_cabinets.py
python3 $fx/common/formats/macres/regen.py

python3 fuzz/corpus/make_zip_seeds.py
python3 fuzz/corpus/make_panorama_seeds.py
