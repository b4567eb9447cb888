// Plays the input as sound 1 through the Apple II speaker player and renders 5 seconds of it.
// Any read outside the data, or a hang, is a fault.
#include "engines/quarn/players/player_appleII.h"
#include "fuzz/support/quarn_player_input.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm = run.game(0, Quarn::GID_MANIAC, 0, input, size);
	Quarn::Player_AppleII player(&vm, run.mixer());
	player.startSound(1);
	std::vector<int16> buffer(4096);
	const int total = 5 * player.getRate();
	for (int done = 0; done < total;) {
		const int n = player.readBuffer(buffer.data(), (int)buffer.size());
		if (n <= 0)
			break;
		done += n;
	}
	return 0;
}
