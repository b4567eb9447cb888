// Plays the input as sound 1 through the NES player for a second of output; byte 0 of the
// input also starts sound 2, a song, and a title chirp from the input's first bytes beside it.
// Any read outside the data, or a hang, is a fault.
#include "audio/mixer.h"
#include "engines/quarn/players/player_nes.h"
#include "fuzz/support/quarn_player_input.h"

#include <vector>

namespace {

uint32 zeroClock() {
	return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm = run.game(1, Quarn::GID_MANIAC, 0, input + 1, size - 1);
	// The unit renders at the mixer's rate: at 8 kHz the song's seconds are a fifth of the
	// samples they are at 44.1 kHz, and every frame of them still runs.
	static Audio::MixerImpl *mixer = nullptr;
	if (!mixer) {
		mixer = new Audio::MixerImpl(8000, false, 512, 2, true, &zeroClock);
		mixer->setReady(true);
	}
	static const byte kSong[] = {0, 0, 2, 100, 2, 5, 13, 30, 2, 0, 1, 30, 18, 31, 254};
	if (input[0] & 1)
		memcpy(vm._res->createResource(Quarn::rtSound, 2, sizeof(kSong)), kSong, sizeof(kSong));
	{
		Quarn::Player_NES player(&vm, mixer);
		player.setMusicVolume(255);
		player.startSound(2);
		player.startSound(1);
		if ((input[0] & 2) && size > 24)
			player.startTitleChirp(input + 1);
		std::vector<int16> buf(player.samplesPerFrame());
		for (int f = 0; f < 60; ++f) {
			if (f == 30 && (input[0] & 4))
				player.startSound(1);
			player.readBuffer(buf.data(), (int)buf.size());
		}
		player.stopAllSounds();
	}
	return 0;
}
