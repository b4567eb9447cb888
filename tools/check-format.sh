#!/usr/bin/env bash
# tools/check-format.sh: fails when a tracked C++ source differs from .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r f; do
	clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(
	if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
		git ls-files '*.cpp' '*.h'
	else
		find . -path ./build -prune -o -path ./.git -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print |
			sed 's|^\./||' | sort
	fi
)
if [ ${#bad[@]} -ne 0 ]; then
	echo "These sources differ from .clang-format (run clang-format -i on them):"
	printf '  %s\n' "${bad[@]}"
	exit 1
fi
echo "formatting: every source follows .clang-format"
