#!/usr/bin/env bash
# Runs every test program of a build once more as one whole process, each test twice in a row
# (--gtest_repeat=2): a test that leaves state behind for a later one (a static, a setting, a
# singleton) fails here, where ctest, which gives each test a process of its own, passes it.
# Tests that only start another program and watch it are left out (the list below).
# Usage: tools/repeat-tests.sh BUILD_DIR [JOBS]
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}

# Tests that cannot share a process with the others yet, as gtest filters; a line goes when
# its test is mended.
declare -A skip=(
)
# Tests that start the real program (or the GUI harness), under Xvfb or not, and judge it from
# outside: what they test runs in a process of its own, started afresh each time, so sharing
# this one shows nothing of it, and ctest has run them already. They are a third of the
# engine's run and most of its waiting, so the run here leaves them out.
# The engine's, one a line.
quarn_outside=(
	'QuarnLauncherOnX.*'
	'QuarnLauncherGridOnX.*'
	'QuarnWindow.*'
	'QuarnV2InputWindow.*'
	'QuarnCycleWindow.*'
	'QuarnTransitionWindow.*'
	'QuarnV6PrintWindow.*'
	'QuarnSaveOnX.*'
	'QuarnIMuseProgram.*'
	'FourPartSong.*'
	'QuarnOldSounds/OldSoundProgram.*'
	'QuarnOldGames/EachOldGame.*'
	'QuarnExampleGames/EachExampleGame.*'
	'QuarnDiskImage.TheProgram*'
	'QuarnConsoleOnX.*'
	'QuarnMainMenuOnX.*'
	'QuarnHERectangleWindow.*'
	'QuarnV0WalkOnX.*'
	'QuarnMacGuiProgram.*'
	'HEProgram.*'
	'QuarnBannerOnX.*'
	'QuarnEngineDialogsOnX.*'
	'SpeakingTalkie.*'
	'HESoundProgram.*'
	'CDProgram.*'
	'RemasteredProgram.*'
	'MacIndy3Program.*'
	'OldGameSaves.*'
	'QuarnAmigaMusicProgram.*'
	'QuarnAmigaSounds/AmigaSoundProgram.*'
	'QuarnAmigaMissingBankOnX.*'
	'TownsSoundProgram.*'
	'TownsLoomProgram.*'
	'QuarnGameMenuOnX.*'
	'MacContainerProgram.*'
	'QuarnDraftsOnX.*'
	'QuarnAkosOnX.*'
	'QuarnPCELoomOnX.*'
	'QuarnMacMenuOnX.*'
	'EachDialog/QuarnMacDialogOnX.*'
	'QuarnMacV6OnX.*'
	'Games/MacMusicProgram.*'
	'QuarnHE70CursorOnX.*'
	'QuarnHE70RoomOnX.*'
	'QuarnHE70SettingsOnX.*'
	'QuarnMacIndy3TextOnX.*'
	'QuarnMacV6ThumbnailOnX.*'
	'QuarnMacIndy3BandOnX.*'
	'QuarnMacLoomOnX.*'
	'QuarnTownsScreenOnX.*'
	'QuarnMacSmoothingOnX.*'
)
declare -A outside=(
	[test_quarn]="$(IFS=:; echo "${quarn_outside[*]}")"
	[test_base]='HelpOnXTest.*:WindowSearchOnX.*:ProgramTest.*:ProgramCommands.*:ProgramOnXTest.*:ProgramVerbsOnXTest.*:ShaderPresetOnXTest.*:AddOnDialogOnX.*:AddOnProgram.*'
	[test_gui]='HarnessOnXTest.*'
	[test_macgui]='MacGuiHarnessOnXTest.*:MacTextOnXTest.*'
)

logs="$build/repeat-logs"
rm -rf "$logs"
mkdir -p "$logs"

run_one() {
	local bin=$1 name filter='' left
	name=$(basename "$bin")
	left="${skip[$name]:-}"
	if [ -n "${outside[$name]:-}" ]; then
		left="${left:+$left:}${outside[$name]}"
		# A pattern that names no test any more would hide a renamed one from this run.
		local pattern patterns listed
		IFS=: read -ra patterns <<<"${outside[$name]}"
		for pattern in "${patterns[@]}"; do
			listed=$(cd "$(dirname "$bin")" && "./$name" --gtest_list_tests --gtest_filter="$pattern")
			if ! grep -q '^  ' <<<"$listed"; then
				echo "repeated: $name FAILED: $pattern, left out as a test of the program, names no test"
				return 1
			fi
		done
	fi
	if [ -n "$left" ]; then
		filter="--gtest_filter=-$left"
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
# The programs run side by side, each in a shell of its own, which gets the lists as text.
skip_list="$(declare -p skip); $(declare -p outside)"
export -f run_one
export logs skip_list

status=0
find "$build/test" -name 'test_*' -type f -perm -u+x | sort |
	xargs -P "$jobs" -I{} bash -c 'eval "$skip_list"; run_one "$1"' _ {} || status=1
exit $status
