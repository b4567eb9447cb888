// The script machine's speed: a version-5 loop of add, increment and compare-jump, the same
// loop in version-2 code (one-byte variables, no fast forms), in version-0 code (every operand one
// byte) and in version-6 stack code, run through the script rig,
// against the loop in Lua 5.4 over a numbered table (the lua5.4 program, run as a process; its own clock times the loop
// alone). Both sides are timed by hand, ours around the run alone, so that their names pair as one case, and by the
// same clock: the process's CPU time through C's clock(), which is what Lua's os.clock reads (a wall clock on one side
// only would charge ours, not Lua, for the machine's load).
#include "script_rig.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The compare-jump works on 16-bit values, so 2 x 10^7 iterations are 2000 rounds of 10000.
const int kInner = 10000;
const int kOuter = 2000;
const int64_t kIterations = int64_t(kInner) * kOuter;

// Times script 1 of the rig, which adds 3 to V101 once per iteration.
void timeLoop(benchmark::State &state, QuarnTest::ScriptRig &rig) {
	for (auto _ : state) {
		rig.vm()._quarnVars[101] = 0;
		const std::clock_t start = std::clock();
		rig.vm().runScript(1, false, false, nullptr);
		state.SetIterationTime(double(std::clock() - start) / CLOCKS_PER_SEC);
		if (rig.vm()._quarnVars[101] != (int32)(kIterations * 3))
			state.SkipWithError("wrong result");
	}
	state.SetItemsProcessed(state.iterations() * kIterations);
	state.counters["seconds_per_iteration"] = benchmark::Counter(
	    double(kIterations) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The loop in the source that versions 2 and 5 share.
std::string loopSource() {
	return "move V102, 0\nouter:\nmove V100, 0\ninner:\nadd V101, 3\nincrement V100\nisLess V100, " +
	       std::to_string(kInner - 1) + ", inner\nincrement V102\nisLess V102, " + std::to_string(kOuter - 1) +
	       ", outer\nstopObjectCode";
}

void scriptLoop(benchmark::State &state) {
	QuarnTest::ScriptRig rig(5);
	rig.setScript(1, loopSource());
	timeLoop(state, rig);
}
BENCHMARK(scriptLoop)->Name("script_loop_2e7/ours")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The loop in version-2 code: the add works in place, the compare is unsigned 16-bit.
void v2ScriptLoop(benchmark::State &state) {
	QuarnTest::ScriptRig rig(2);
	rig.setScript(1, loopSource());
	timeLoop(state, rig);
}
BENCHMARK(v2ScriptLoop)->Name("script_loop_v2_2e7/ours")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The loop in version-0 code, where every operand is one byte: the two bounds come from
// variables the bench sets, as a C64 script compares against a variable past 255.
void v0ScriptLoop(benchmark::State &state) {
	QuarnTest::ScriptRig rig(0, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformC64);
	rig.vm()._quarnVars[110] = kInner - 1;
	rig.vm()._quarnVars[111] = kOuter - 1;
	rig.setScript(1, "move V102, 0\nouter:\nmove V100, 0\ninner:\nadd V101, 3\nincrement V100\n"
	                 "isLess V100, V110, inner\nincrement V102\nisLess V102, V111, outer\nstopObjectCode");
	timeLoop(state, rig);
}
BENCHMARK(v0ScriptLoop)->Name("script_loop_v0_2e7/ours")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The stack machine's form of the loop.
void stackScriptLoop(benchmark::State &state) {
	QuarnTest::ScriptRig rig(6);
	rig.setScript(1, "pushByte 0\nwriteWordVar V102\n"
	                 "outer:\n"
	                 "pushByte 0\nwriteWordVar V100\n"
	                 "inner:\n"
	                 "pushWordVar V101\npushByte 3\nadd\nwriteWordVar V101\n"
	                 "wordVarInc V100\n"
	                 "pushWordVar V100\npushWord " +
	                     std::to_string(kInner) +
	                     "\nlt\nif inner\n"
	                     "wordVarInc V102\n"
	                     "pushWordVar V102\npushWord " +
	                     std::to_string(kOuter) +
	                     "\nlt\nif outer\n"
	                     "stopObjectCode");
	timeLoop(state, rig);
}
BENCHMARK(stackScriptLoop)
    ->Name("script_loop_v6_2e7/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void luaLoop(benchmark::State &state) {
	const std::string program = "local t = {} for i = 1, 200 do t[i] = 0 end "
	                            "local c = os.clock() t[102] = 0 "
	                            "repeat t[100] = 0 "
	                            "repeat t[101] = t[101] + 3 t[100] = t[100] + 1 until not (t[100] < " +
	                            std::to_string(kInner) +
	                            ") "
	                            "t[102] = t[102] + 1 until not (t[102] < " +
	                            std::to_string(kOuter) +
	                            ") "
	                            "io.write(os.clock() - c, ' ', t[101])";
	const std::string command = "lua5.4 -e \"" + program + "\"";
	for (auto _ : state) {
		FILE *p = popen(command.c_str(), "r");
		double seconds = -1;
		long long result = 0;
		if (!p || fscanf(p, "%lf %lld", &seconds, &result) != 2) {
			if (p)
				pclose(p);
			state.SkipWithError("lua5.4 is not installed");
			return;
		}
		pclose(p);
		if (result != kIterations * 3)
			state.SkipWithError("wrong result");
		state.SetIterationTime(seconds);
	}
	state.SetItemsProcessed(state.iterations() * kIterations);
	state.counters["seconds_per_iteration"] = benchmark::Counter(
	    double(kIterations) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(luaLoop)->Name("script_loop_2e7/peer")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(luaLoop)->Name("script_loop_v2_2e7/peer")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(luaLoop)->Name("script_loop_v0_2e7/peer")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(luaLoop)->Name("script_loop_v6_2e7/peer")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
