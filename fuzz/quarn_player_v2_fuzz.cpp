// Plays the input as sound 1 through the PC speaker and PCjr players until it ends, for at most
// 2 seconds of output: byte 0 picks the player (bit 0: the version-1 one of Maniac Mansion), the
// device (bit 1: PCjr) and the old bundle's header (bit 2); the rest is the resource. Any read outside the
// data, or a hang, is a fault.
#include "engines/quarn/players/player_v1.h"
#include "engines/quarn/players/player_v2.h"
#include "fuzz/support/quarn_player_input.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::PlayerInput run;
	const bool v1 = input[0] & 1, pcjr = input[0] & 2;
	Quarn::QuarnEngine &vm = run.game(v1 ? 1 : 2, v1 ? Quarn::GID_MANIAC : 16,
	                                  (input[0] & 4) ? Quarn::GF_OLD_BUNDLE : 0, input + 1, size - 1);
	std::unique_ptr<Quarn::Player_V2> player(v1 ? new Quarn::Player_V1(&vm, run.lowRateMixer(), pcjr)
	                                            : new Quarn::Player_V2(&vm, run.lowRateMixer(), pcjr));
	player->startSound(1);
	// A tenth of a second a call.
	std::vector<int16> buffer(2 * FuzzSupport::PlayerInput::kLowRate / 10);
	// Past the sound's end the player renders silence, which reaches nothing new.
	for (int i = 0; i < 20 && player->getSoundStatus(1); ++i)
		player->readBuffer(buffer.data(), (int)buffer.size());
	player->stopAllSounds();
	return 0;
}
