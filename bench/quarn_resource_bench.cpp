// Time per createResource while a game's scripts load one after another: 2,000 scripts of
// 4 KB over 4 disk files, under the default heap threshold, so that from the first few
// hundred on every load expires the oldest (constant expiry). Once with a directory of just
// the 2,000 scripts, once with 7,999 script slots, whose expiry scan visits every slot.
#include "common/searchman.h"
#include "engines/quarn/resource/resource.h"
#include "game_folder.h"
#include "harness.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const int kScripts = 2000;

std::string writeGame(int slots) {
	std::string d = "game id=monkey gid=11 version=5 features=xor pattern=bench.%03d method=kGenDiskNumber\n";
	d += "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80 scripts=" +
	     std::to_string(slots) + "\n";
	for (int disk = 1; disk <= 4; ++disk)
		d += "room " + std::to_string(disk) + " disk=" + std::to_string(disk) + "\nend\n";
	for (int i = 1; i <= kScripts; ++i)
		d += "script " + std::to_string(i) + " room=" + std::to_string(1 + i % 4) + " zeros{4088}\n";
	std::string error;
	const std::string dir = QuarnTest::writeGameFolder(d, "quarn-resource-bench", &error);
	if (dir.empty()) {
		fprintf(stderr, "cannot write the game: %s\n", error.c_str());
		abort();
	}
	return dir;
}

void loadScripts(benchmark::State &state, int slots) {
	const std::string dir = writeGame(slots);
	QuarnTest::Harness h;
	SearchMan.addDirectory("bench", Common::Path(dir.c_str()), 10);
	Quarn::DetectorResult dr = QuarnTest::Harness::record(5);
	dr.fp.pattern = "bench.%03d";
	dr.fp.genMethod = Quarn::kGenDiskNumber;
	Quarn::QuarnEngine &vm = h.createEngine(dr);
	vm.readIndexFile();
	vm._res->setHeapThreshold(400000, 550000);
	for (auto _ : state) {
		for (int i = 1; i <= kScripts; ++i)
			benchmark::DoNotOptimize(vm.getResourceAddress(Quarn::rtScript, i));
		state.PauseTiming();
		for (int i = 1; i <= kScripts; ++i)
			vm._res->nukeResource(Quarn::rtScript, i);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * kScripts);
	state.counters["us_per_createResource"] =
	    benchmark::Counter(double(state.iterations()) * kScripts,
	                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
	SearchMan.remove("bench");
	std::filesystem::remove_all(dir);
}

void scripts2000(benchmark::State &state) {
	loadScripts(state, kScripts + 1);
}
BENCHMARK(scripts2000)->Name("quarn_createResource_2000_scripts/ours")->Unit(benchmark::kMillisecond);

void scripts7999Slots(benchmark::State &state) {
	loadScripts(state, 7999);
}
BENCHMARK(scripts7999Slots)->Name("quarn_createResource_7999_slots/ours")->Unit(benchmark::kMillisecond);

} // namespace
