// Plays the input through the Amiga version-3 player until it ends, for at most 2 seconds of
// output: byte 0 picks the game (bit 0: Loom, else Indy3), the next two the length of the
// instrument bank that follows (little-endian), and the rest is sound 1, an effect or a song.
// Any read outside the data, or a hang, is a fault.
#include "engines/quarn/players/player_v3a.h"
#include "fuzz/support/quarn_player_input.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 3)
		return 0;
	const bool loom = input[0] & 1;
	size_t bankLen = input[1] | input[2] << 8;
	if (bankLen > size - 3)
		bankLen = size - 3;
	const uint8_t *bank = input + 3, *sound = bank + bankLen;
	const size_t soundLen = size - 3 - bankLen;
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm = run.game(3, loom ? Quarn::GID_LOOM : Quarn::GID_INDY3, 0, nullptr, 0);
	vm._res->allocResTypeData(Quarn::rtSound, Quarn::makeTag('S', 'O', 'U', 'N'), 100, Quarn::kResModeDynamic);
	if (bankLen)
		memcpy(vm._res->createResource(Quarn::rtSound, loom ? 79 : 83, (uint32)bankLen), bank, bankLen);
	if (soundLen)
		memcpy(vm._res->createResource(Quarn::rtSound, 1, (uint32)soundLen), sound, soundLen);
	std::unique_ptr<Quarn::Player_V3A> player(new Quarn::Player_V3A(&vm, run.lowRateMixer()));
	player->startSound(1);
	// A tenth of a second a call.
	std::vector<int16> buffer(2 * FuzzSupport::PlayerInput::kLowRate / 10);
	// Past the sound's end the player renders silence, which reaches nothing new.
	for (int i = 0; i < 20 && player->getSoundStatus(1); ++i)
		player->readBuffer(buffer.data(), (int)buffer.size());
	player->stopAllSounds();
	return 0;
}
