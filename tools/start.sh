#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it; arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF >/dev/null
cmake --build build/release
if [ -x build/release/vantrel ]; then
	exec build/release/vantrel "$@"
fi
echo "Built the libraries in build/release. The program's entry does not exist yet;"
echo "once it does, this command starts build/release/vantrel."
