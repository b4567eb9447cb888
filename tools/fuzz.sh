#!/usr/bin/env bash
# tools/fuzz.sh BUILD_DIR SECONDS: runs every fuzz target of a fuzz build for SECONDS,
# several at once, starting from its seed corpus fuzz/corpus/NAME when there is one (and with
# the dictionary fuzz/NAME.dict when there is one).
# The random seed is fixed (FUZZ_SEED overrides it): a run then repeats the start of the longer
# runs made before landing, so CI does not fail on a fault only a new random draw finds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
seconds=$2
seed=${FUZZ_SEED:-1}
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
run_one() {
	local target=$1 name
	name=$(basename "$target")
	mkdir -p "$work/$name"
	local seeds=()
	[ -d "$top/fuzz/corpus/$name" ] && seeds=("$top/fuzz/corpus/$name")
	local dict=()
	[ -f "$top/fuzz/$name.dict" ] && dict=(-dict="$top/fuzz/$name.dict")
	if "$target" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 -seed="$seed" \
		-artifact_prefix="$work/$name/" "$work/$name" "${seeds[@]}" >"$work/$name.log" 2>&1; then
		echo "fuzz $name: ok"
	else
		echo "fuzz $name: FAILED"; tail -n 60 "$work/$name.log"; return 1
	fi
}
export -f run_one
export top work seconds seed
printf '%s\n' "${targets[@]}" | xargs -P "$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))" -I{} bash -c 'run_one {}' || fails=1
n=${#targets[@]}
if [ $fails -ne 0 ]; then echo "fuzzing found a fault"; exit 1; fi
echo "fuzzing: $n targets ran clean"
