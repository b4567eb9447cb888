// Plays the input as sound 1 through the AdLib player for 2 seconds of its timer: byte 0 picks
// Indiana Jones 3 or Loom (bit 0) and whether a second start follows as an effect (bit 1); the
// rest is the resource. Any read outside the data, or a hang, is a fault.
#include "engines/quarn/players/player_ad.h"
#include "fuzz/support/quarn_player_input.h"
#include "test/quarn/engine/players/ticked_chips.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm = run.game(3, (input[0] & 1) ? Quarn::GID_LOOM : Quarn::GID_INDY3, 0, input + 1, size - 1);
	Common::Mutex mutex;
	QuarnTest::TickedOpl *chip = new QuarnTest::TickedOpl();
	{
		Quarn::Player_AD player(&vm, mutex, chip);
		player.startSound(1);
		if (input[0] & 2)
			player.startSound(1);
		for (int t = 0; t < 2 * 472; ++t) {
			chip->tick();
			chip->log.clear();
		}
		player.stopAllSounds();
	}
	return 0;
}
