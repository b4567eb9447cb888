#ifndef FUZZ_SUPPORT_QUARN_BOOTED_GAME_H
#define FUZZ_SUPPORT_QUARN_BOOTED_GAME_H

// The written game v5_play on the harness, booted once for the whole run: its boot script has
// run for three frames. Anything short of that ends the run, since no input could be judged.

#include "engines/quarn/quarn.h"
#include "harness.h"
#include "test/quarn/engine/resource_game.h"
#include "test/quarn/support/game_folder.h"

#include <cstdlib>

namespace FuzzSupport {

struct BootedGame {
	QuarnTest::Harness *harness = nullptr;
	QuarnTest::WrittenGame *game = nullptr; // its folder stays on the search path
	Quarn::QuarnEngine *vm = nullptr;
};

inline BootedGame bootedV5Play() {
	static BootedGame booted;
	if (booted.harness)
		return booted;
	booted.harness = new QuarnTest::Harness();
	booted.game = new QuarnTest::WrittenGame(QuarnTest::exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	if (!booted.game->ok())
		abort();
	booted.vm = &booted.harness->createEngine(booted.game->record());
	booted.harness->hashFrames = false;
	if (booted.harness->runGame(3).getCode() != Common::kNoError)
		abort();
	return booted;
}

} // namespace FuzzSupport

#endif
