#!/usr/bin/env bash
# Runs every test program of a build once more as one whole process, each test twice in a row
# (--gtest_repeat=2): a test that leaves state behind for a later one (a static, a setting, a
# singleton) fails here, where ctest, which gives each test a process of its own, passes it.
# Usage: tools/repeat-tests.sh BUILD_DIR [JOBS]
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}

# Tests that cannot share a process with the others yet, as gtest filters; a line goes when
# its test is mended.
declare -A skip=(
)

logs="$build/repeat-logs"
rm -rf "$logs"
mkdir -p "$logs"

run_one() {
	local bin=$1 name filter=''
	name=$(basename "$bin")
	if [ -n "${skip[$name]:-}" ]; then
		filter="--gtest_filter=-${skip[$name]}"
	fi
	# Where ctest runs it, with the same drivers.
	if (cd "$(dirname "$bin")" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
		timeout 1800 "./$name" --gtest_repeat=2 $filter) >"$logs/$name.log" 2>&1; then
		echo "repeated: $name passed"
	else
		echo "repeated: $name FAILED (log: $logs/$name.log)"
		grep -E '^\[  FAILED  \]' "$logs/$name.log" | sort -u || true
		tail -n 20 "$logs/$name.log"
		return 1
	fi
}
# The programs run side by side, each in a shell of its own, which gets the list as text.
skip_list=$(declare -p skip)
export -f run_one
export logs skip_list

status=0
find "$build/test" -name 'test_*' -type f -perm -u+x | sort |
	xargs -P "$jobs" -I{} bash -c 'eval "$skip_list"; run_one "$1"' _ {} || status=1
exit $status
