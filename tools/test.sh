#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test (one process per test, then one process per test program with every test
# twice), runs the tests of the threaded areas under ThreadSanitizer, then builds the fuzz
# targets with clang and runs each briefly.
# FUZZ_SECONDS sets the time of each fuzz target (0 skips fuzzing).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/deps.sh build test
jobs=$(nproc)
# Each phase's time, said as it ends and again at the close, to keep CI within its limit.
phases=()
start=$SECONDS
phase() {
	phases+=("$1: $((SECONDS - start)) s")
	echo "phase ${phases[-1]}"
	start=$SECONDS
}
trap 'printf "phase times:\n"; printf "  %s\n" "${phases[@]}"' EXIT
tools/check-format.sh
python3 tools/check-quarn-includes.py
python3 tools/check-library-order.py --self-test
python3 tools/check-library-order.py

# Line tables are all a sanitizer's stack trace needs; full debug information made the trees
# too big for CI's disk.
debug_info=(-DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1")
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON \
	-DCMAKE_CXX_FLAGS="-O1" "${debug_info[@]}" -DVANTREL_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
phase "sanitizer build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
# The programs carry this list themselves; named here, it also reaches what they start.
export LSAN_OPTIONS="suppressions=$top/tools/lsan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/asan && ctest --output-on-failure -j "$jobs" --timeout 600)
phase "sanitizer tests"
# Then each test program as one process, every test twice, so that leaks between tests show
# (those that start the real program and watch it from outside aside).
tools/repeat-tests.sh build/asan "$jobs"
phase "repeated tests"

# ThreadSanitizer over the test programs of the areas whose code runs on several threads
# (strings, managers and mutexes in common; the mixer, queues and rate converter in audio;
# the log, timers and mixer managers in backends; the on-screen message queue in graphics;
# the run's end with sounds and timer procedures alive, and the real program starting on SDL's
# disk audio driver, in base; the styled text's caret timer and the menus' scroll timer, in macgui;
# and, in quarn, the real program playing the games whose players and drivers the audio thread
# runs while the main thread reads their state or ends them: the FM-Towns Monkey Island games
# ended by themselves, the Amiga Loom and Monkey Island, the PC speaker and PCjr games).
# Death tests fork and are left to the run above; so are the tests on a real X server, whose
# uninstrumented Mesa and X11 libraries ThreadSanitizer cannot see into.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_TSAN=ON \
	-DCMAKE_CXX_FLAGS="-O1" "${debug_info[@]}" -DVANTREL_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target test_common test_audio test_backends test_graphics test_base test_quarn_imuse test_macgui \
	test_quarn
phase "thread-sanitizer build"
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tools/tsan-suppressions.txt" \
	ctest --output-on-failure -j "$jobs" --timeout 600 -L '^(common|audio|backends)$' -E 'DeathTest|Xvfb|OnX')
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tools/tsan-suppressions.txt" \
	ctest --output-on-failure -j "$jobs" --timeout 600 -L '^graphics$' -R 'OSDMessageQueue' -E 'DeathTest')
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tools/tsan-suppressions.txt" \
	ctest --output-on-failure -j "$jobs" --timeout 600 -L '^base$' -R '^(Teardown\.|ProgramTest\.AGameStartsOnTheDiskAudioDriver)')
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tools/tsan-suppressions.txt" \
	ctest --output-on-failure -j "$jobs" --timeout 600 -L '^imuse$' -R 'ImuseThreads|PlayerThreads')
# The program's runs compare their sound's lengths, which the sanitizer's slowness on a loaded
# machine can stretch by a buffer: a few at a time.
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tools/tsan-suppressions.txt" \
	ctest --output-on-failure -j 3 --timeout 600 -L '^quarn$' \
	-R '^(TownsSoundProgram\.|QuarnAmigaSounds/AmigaSoundProgram\..*/(LoomV3|MonkeyV4) |QuarnOldSounds/OldSoundProgram\..*/(Speaker|PCjr|ManiacV1|SpeakerIMuse) )')
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tools/tsan-suppressions.txt" \
	ctest --output-on-failure -j "$jobs" --timeout 600 -L '^macgui$' -R 'CaretThreads|MacMenuTest|MacMenuThreads' -E 'DeathTest')
phase "thread-sanitizer tests"

# The benchmarks are built (so they never rot) but not run here.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF >/dev/null
cmake --build build/bench -j "$jobs"
phase "benchmarks build"

fuzz_seconds=${FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ]; then
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1" \
		"${debug_info[@]}" -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF >/dev/null
	cmake --build build/fuzz -j "$jobs"
	phase "fuzz build"
	tools/fuzz.sh build/fuzz "$fuzz_seconds"
	phase "fuzz runs"
fi
