// Saving and loading the state of v5_play after its boot and 30 steps: the time of a whole save
// (frame and state through the save-file manager, the screen's thumbnail included) and of a
// whole load, with the file's bytes;
// and the save file's size against the same uncompressed serialization written by zlib's gzip
// at level 6.
#include "common/memstream.h"
#include "support/warnings.h"
#include "test/quarn/engine/resource_game.h"
#include "test/quarn/support/game_folder.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_ZLIB
#include <zlib.h>
#endif

#include <fstream>
#include <iterator>

namespace {

// v5_play booted and stepped, ready to save.
struct PlayedGame {
	QuarnTest::WrittenGame game{QuarnTest::exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR};
	QuarnTest::Harness h;
	Quarn::QuarnEngine *vm = nullptr;

	bool start(benchmark::State &state) {
		if (!game.ok()) {
			state.SkipWithError(game.error().c_str());
			return false;
		}
		h.hashFrames = false;
		// The screen a real backend lends the thumbnail, which a user's save carries.
		h.system().lendScreen = true;
		vm = &h.createEngine(game.record());
		if (h.runGame(30).getCode() != Common::kNoError) {
			state.SkipWithError("the engine does not start");
			return false;
		}
		vm->_saveLoadDescription = "bench";
		h.system().clearLog();
		return true;
	}
	// The save file's bytes before the save-file manager compresses them.
	std::string uncompressed() {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		vm->saveStateToStream(&out, true);
		return std::string((const char *)out.getData(), out.size());
	}
	// The save file as the engine writes it through the save-file manager.
	std::string file(int slot) {
		Common::String fileName;
		if (!vm->saveState(slot, false, fileName))
			return std::string();
		return h.saves().get(fileName.c_str());
	}
};

void saveState(benchmark::State &state) {
	PlayedGame g;
	if (!g.start(state))
		return;
	size_t bytes = 0;
	for (auto _ : state) {
		Common::String fileName;
		if (!g.vm->saveState(1, false, fileName)) {
			state.SkipWithError("the save failed");
			return;
		}
	}
	if (BenchSupport::failOnWarning(state, g.h.system()))
		return;
	bytes = g.file(1).size();
	state.counters["file_bytes"] = (double)bytes;
	state.counters["state_bytes"] = (double)g.uncompressed().size();
}
BENCHMARK(saveState)->Unit(benchmark::kMicrosecond);

void loadState(benchmark::State &state) {
	PlayedGame g;
	if (!g.start(state))
		return;
	Common::String fileName;
	if (!g.vm->saveState(1, false, fileName)) {
		state.SkipWithError("the save failed");
		return;
	}
	const size_t bytes = g.h.saves().get(fileName.c_str()).size();
	for (auto _ : state) {
		if (!g.vm->loadState(1, false)) {
			state.SkipWithError("the load failed");
			return;
		}
	}
	if (BenchSupport::failOnWarning(state, g.h.system()))
		return;
	state.counters["file_bytes"] = (double)bytes;
}
BENCHMARK(loadState)->Unit(benchmark::kMicrosecond);

// Sizes only: our save file, and gzip level 6 of the same uncompressed bytes.
void fileSizeAgainstGzip6(benchmark::State &state) {
	PlayedGame g;
	if (!g.start(state))
		return;
	const std::string plain = g.uncompressed();
	std::string ours;
	for (auto _ : state)
		ours = g.file(2);
	if (BenchSupport::failOnWarning(state, g.h.system()))
		return;
	state.counters["uncompressed_bytes"] = (double)plain.size();
	state.counters["ours_bytes"] = (double)ours.size();
#ifdef HAVE_PEER_ZLIB
	z_stream z = {};
	// 15 + 16: a gzip wrapper, as gzip -6 writes it.
	if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK) {
		std::string out(deflateBound(&z, (uLong)plain.size()) + 64, '\0');
		z.next_in = (Bytef *)plain.data();
		z.avail_in = (uInt)plain.size();
		z.next_out = (Bytef *)&out[0];
		z.avail_out = (uInt)out.size();
		deflate(&z, Z_FINISH);
		state.counters["gzip6_bytes"] = (double)z.total_out;
		state.counters["ours_to_gzip6"] = z.total_out ? (double)ours.size() / (double)z.total_out : 0.0;
		deflateEnd(&z);
	}
#endif
}
BENCHMARK(fileSizeAgainstGzip6)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
