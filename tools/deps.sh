#!/usr/bin/env bash
# Installs the Debian packages listed in tools/deps-<list>.txt that are missing.
# As root it runs apt-get; otherwise it prints the line to run and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
for list in "$@"; do
	while read -r pkg; do
		[[ -z "$pkg" || "$pkg" == \#* ]] && continue
		if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
			missing+=("$pkg")
		fi
	done <"$here/deps-$list.txt"
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
	echo "Missing packages. Install them with:"
	echo "  sudo apt-get install ${missing[*]}"
	exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
