#!/bin/bash
# What an idle message box costs: the gui-harness under Xvfb, openbox and Mesa's software
# GL, measured with `perf stat -e task-clock` for 10 s once it is up and the pointer rests
# on its window. Prints the task clock; "record" writes a call-graph profile instead.
#   bench/gui_idle_cost.sh build/rel/test/gui-harness [record [perf.data]]
set -u
harness=$(realpath "$1")
mode=${2:-stat}
out=${3:-perf.data}
home=$(mktemp -d)
fifo="$home/display"
mkfifo "$fifo"

Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 72 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
display=":$number"
DISPLAY=$display openbox --sm-disable >/dev/null 2>&1 &
wm=$!

env -i HOME="$home" XDG_CONFIG_HOME="$home" XDG_CACHE_HOME="$home" XDG_DATA_HOME="$home" \
	DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 PATH=/usr/bin:/bin \
	ASAN_OPTIONS=detect_leaks=0 "$harness" --dialog=message >"$home/harness.out" 2>&1 &
harnessPid=$!
stop() {
	kill "$harnessPid" "$wm" "$xvfb" 2>/dev/null
	wait "$harnessPid" "$wm" "$xvfb" 2>/dev/null
	rm -rf "$home"
}
# The harness prints "ready" once its first frame is on the window.
ready=no
for _ in $(seq 300); do
	grep -q '^ready' "$home/harness.out" && ready=yes && break
	kill -0 "$harnessPid" 2>/dev/null || break
	sleep 0.1
done
if [ "$ready" = no ]; then
	echo "the harness did not come up:" >&2
	cat "$home/harness.out" >&2
	stop
	exit 1
fi
window=$(DISPLAY=$display xdotool search --sync --pid "$harnessPid" | head -n 1)
DISPLAY=$display xdotool mousemove --window "$window" 300 200
sleep 1

if [ "$mode" = record ]; then
	perf record -g -o "$out" -p "$harnessPid" -- sleep 10 >/dev/null 2>&1
	echo "profile in $out"
else
	perf stat -e task-clock -p "$harnessPid" -- sleep 10 2>&1 | grep -E 'task-clock'
fi

stop
