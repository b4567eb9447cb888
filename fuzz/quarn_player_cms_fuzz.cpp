// Plays the input as sound 1 through the Creative Music System player for 2 seconds of its
// timer, as music when byte 6 of the resource is 0x80 and as an effect otherwise; byte 0 of the
// input picks the old bundle's header (bit 0). Any read outside the data, or a hang, is a fault.
#include "engines/quarn/players/player_v2cms.h"
#include "fuzz/support/quarn_player_input.h"
#include "test/quarn/engine/players/ticked_chips.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm =
	    run.game(3, Quarn::GID_LOOM, (input[0] & 1) ? Quarn::GF_OLD_BUNDLE : 0, input + 1, size - 1);
	QuarnTest::TickedCms *chip = new QuarnTest::TickedCms();
	{
		Quarn::Player_V2CMS player(&vm, chip);
		player.startSound(1);
		for (int t = 0; t < 2 * 236; ++t) {
			chip->tick();
			chip->log.clear();
		}
		player.stopAllSounds();
	}
	return 0;
}
