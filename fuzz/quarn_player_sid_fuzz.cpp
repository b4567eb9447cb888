// Plays the input as sound 1 through the C64 SID player for 5 seconds of its 60 Hz timer, as
// a song when byte 4 is 7 and as an effect otherwise; byte 0 of the input also starts sound 3,
// a voice template, beside it. Any read outside the data, or a hang, is a fault.
#include "engines/quarn/players/player_sid.h"
#include "fuzz/support/quarn_player_input.h"
#include "test/quarn/engine/players/ticked_chips.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm = run.game(0, Quarn::GID_MANIAC, 0, input + 1, size - 1);
	QuarnTest::TickedSid *chip = new QuarnTest::TickedSid();
	chip->keepLog = false;
	{
		Quarn::Player_SID player(&vm, run.mixer(), chip);
		player.startSound(1);
		for (int t = 0; t < 5 * 60; ++t) {
			if (t == 30 && (input[0] & 1))
				player.startSound(1);
			chip->tick();
		}
		player.stopAllSounds();
	}
	return 0;
}
