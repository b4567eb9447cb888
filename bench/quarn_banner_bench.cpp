// A game's own banner put up over the room and cleared again, as the pause key and the
// sliders do: the rows under the box put aside, the framed box and its text drawn through the
// game's charset, the screen shown, then the rows put back and shown. On v5_banner after its
// boot (the room, string 21's colours, the 5x8 font as charset 1), the headless system's
// screen standing for the window. Budget: under 1 ms a banner, up and cleared.
// Also the game's own main menu opened over the room by its key and closed by a quit the
// program was told of: the thumbnail, the pause, the screens put aside, the page laid out and
// drawn, then the screens put back. Budget: the menu on screen within 50 ms of the key.
#include "common/config-manager.h"
#include "support/warnings.h"
#include "test/quarn/engine/resource_game.h"
#include "test/quarn/support/game_folder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// The written game after its boot on h; null, with the benchmark's error set, when it does not.
Quarn::QuarnEngine *bootedBanner(benchmark::State &state, QuarnTest::Harness &h, QuarnTest::WrittenGame &game) {
	if (!game.ok()) {
		state.SkipWithError(game.error().c_str());
		return nullptr;
	}
	h.hashFrames = false;
	// The screen a real backend lends the menu's thumbnail.
	h.system().lendScreen = true;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	if (h.runGame(30).getCode() != Common::kNoError || !vm._charset) {
		state.SkipWithError("the game does not boot");
		return nullptr;
	}
	h.system().clearLog();
	return &vm;
}

void bannerUpAndCleared(benchmark::State &state, const char *text) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_banner.txt"), QUARN_TESTGAME_GAMES_DIR);
	QuarnTest::Harness h;
	Quarn::QuarnEngine *booted = bootedBanner(state, h, game);
	if (!booted)
		return;
	Quarn::QuarnEngine &vm = *booted;
	for (auto _ : state) {
		vm.showBannerAndPause(0, 0, text);
		vm.clearBanner();
	}
	if (BenchSupport::failOnWarning(state, h.system()))
		return;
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

void mainMenuOpenedAndClosed(benchmark::State &state) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_banner.txt"), QUARN_TESTGAME_GAMES_DIR);
	QuarnTest::Harness h;
	Quarn::QuarnEngine *booted = bootedBanner(state, h, game);
	if (!booted)
		return;
	Quarn::QuarnEngine &vm = *booted;
	vm._useOriginalGUI = true;
	ConfMan.setBool("confirm_exit", false); // the quit ends the menu without a question
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	for (auto _ : state) {
		h.events().pushTyped(quit);
		vm.showMainMenu();
		h.events().clear();
		h.events().resetQuit();
		vm._quitConfirmedByPrompt = false;
	}
	if (BenchSupport::failOnWarning(state, h.system()))
		return;
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(mainMenuOpenedAndClosed)->Name("main_menu/opened_and_closed")->Unit(benchmark::kMicrosecond);

} // namespace
