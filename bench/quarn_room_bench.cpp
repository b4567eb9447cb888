// Time per room entry (startScene) for a room of 255 objects and 56 local scripts: the exit
// and entry code, the kill of the room's scripts, and the reading of the room's blocks, from
// local script and object tables to boxes, scale slots and colour cycles. The room's resource
// stays loaded, as it does while a game moves between rooms it has just visited.
#include "common/searchman.h"
#include "engines/quarn/resource/resource.h"
#include "game_folder.h"
#include "harness.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string writeGame() {
	std::string d = "game id=bench5 version=5 features=xor pattern=room.%03d\n"
	                "maxs variables=800 bitvariables=2048 localobjects=300 charsets=3 inventory=80 "
	                "globalobjects=400\n"
	                "room 1 name=big width=640 height=144\n"
	                "  boxes hex{ 01 00  00 00 00 00  3f 01 00 00  3f 01 8f 00  00 00 8f 00  00 00 00 00 }\n"
	                "  boxmatrix hex{ 00 00 ff }\n"
	                "  scale hex{ 10 00 20 00 30 00 40 00 }\n"
	                "  cycle hex{ 00 01 02 03 }\n"
	                "  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\n";
	for (int i = 200; i <= 255; ++i)
		d += "  local " + std::to_string(i) + " asm{ stopObjectCode }\n";
	for (int i = 0; i < 255; ++i)
		d += "  object " + std::to_string(100 + i) + " name=\"o\" x=" + std::to_string(8 * (i % 40)) +
		     " y=16 width=16 height=16 walkx=10 walky=20 dir=2\n    verb 1 asm{ stopObjectCode }\n";
	d += "end\nscript 1 room=1 asm{ stopObjectCode }\n";
	std::string error;
	const std::string dir = QuarnTest::writeGameFolder(d, "quarn-room-bench", &error);
	if (dir.empty()) {
		fprintf(stderr, "cannot write the game: %s\n", error.c_str());
		abort();
	}
	return dir;
}

void BM_RoomEntry(benchmark::State &state) {
	const std::string dir = writeGame();
	QuarnTest::Harness h;
	SearchMan.addDirectory("bench", Common::Path(dir.c_str()), 10);
	Quarn::DetectorResult dr = QuarnTest::Harness::record(5);
	dr.fp.pattern = "room.%03d";
	dr.fp.genMethod = Quarn::kGenRoomNumber;
	Quarn::QuarnEngine &vm = h.createEngine(dr);
	if (vm.init().getCode() != Common::kNoError)
		abort();
	vm.startScene(1, nullptr, 0);
	if (vm._roomObjects.size() != 255 || !vm._roomLocalScripts[55])
		abort();
	for (auto _ : state) {
		vm.startScene(1, nullptr, 0);
		benchmark::DoNotOptimize(vm._roomLocalScripts[0]);
	}
	state.SetItemsProcessed(int64_t(state.iterations()));
	SearchMan.remove("bench");
	std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_RoomEntry)->Name("RoomEntry255Objects56Scripts/ours")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
