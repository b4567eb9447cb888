// A game's own banner put up over the room and cleared again, as the pause key and the
// sliders do: the rows under the box put aside, the framed box and its text drawn through the
// game's charset, the screen shown, then the rows put back and shown. On v5_banner after its
// boot (the room, string 21's colours, the 5x8 font as charset 1), the headless system's
// screen standing for the window. Budget: under 1 ms a banner, up and cleared.
#include "test/quarn/engine/resource_game.h"
#include "test/quarn/support/game_folder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

void bannerUpAndCleared(benchmark::State &state, const char *text) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_banner.txt"), QUARN_TESTGAME_GAMES_DIR);
	if (!game.ok()) {
		state.SkipWithError(game.error().c_str());
		return;
	}
	QuarnTest::Harness h;
	h.hashFrames = false;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	vm._noteCall.watch(nullptr);
	if (h.runGame(30).getCode() != Common::kNoError || !vm._charset) {
		state.SkipWithError("the game does not boot");
		return;
	}
	for (auto _ : state) {
		vm.showBannerAndPause(0, 0, text);
		vm.clearBanner();
	}
	state.SetItemsProcessed(state.iterations());
}

void pauseBanner(benchmark::State &state) {
	bannerUpAndCleared(state, "Game paused, press SPACE to continue.  ");
}
BENCHMARK(pauseBanner)->Name("banner_up_and_cleared/pause")->Unit(benchmark::kMicrosecond);

// The widest a banner gets: 511 characters, most of them off the screen's sides.
void longestBanner(benchmark::State &state) {
	bannerUpAndCleared(state, std::string(511, 'w').c_str());
}
BENCHMARK(longestBanner)->Name("banner_up_and_cleared/511_characters")->Unit(benchmark::kMicrosecond);

} // namespace
