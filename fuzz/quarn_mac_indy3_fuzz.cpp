// Plays the input through the Macintosh Indiana Jones for four of its ticks: byte 0 picks
// the quality (bit 0: the square wave) and whether the rest is a song (bit 1) or an effect. Any
// read outside the data, or a hang, is a fault.
#include "engines/quarn/players/mac_indy3.h"
#include "fuzz/support/quarn_player_input.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::PlayerInput run;
	Quarn::QuarnEngine &vm = run.game(3, Quarn::GID_INDY3, 0, nullptr, 0);
	vm._res->allocResTypeData(Quarn::rtSound, Quarn::makeTag('S', 'O', 'U', 'N'), 100, Quarn::kResModeDynamic);
	const int id = (input[0] & 2) ? 83 : 10;
	if (size > 1)
		memcpy(vm._res->createResource(Quarn::rtSound, id, (uint32)(size - 1)), input + 1, size - 1);
	std::shared_ptr<Quarn::Indy3MacSnd> snd = Quarn::Indy3MacSnd::open(&vm, run.mixer());
	snd->setQuality((input[0] & 1) ? 1 : 9);
	snd->startSound(id);
	// A tick computes the song up to 4,096 frames ahead, until the driver's queue is full: four
	// ticks run straight from here, with a stretch of samples mixed after each, reach all of it;
	// the seconds of samples the ticks would stand for are the stream's work again.
	std::vector<int16> buffer(441);
	for (int tick = 0; tick < 4; ++tick) {
		Common::StackLock lock(run.mixer()->mutex());
		snd->onVblTick();
		snd->stream()->readBuffer(buffer.data(), (int)buffer.size());
	}
	snd->stopAllSounds();
	return 0;
}
