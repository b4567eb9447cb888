// The version-6 instructions that start and stop sounds and music, ask after a sound, and hand
// command lists to the sound system. The sound front end does the work; these decode the stack.

#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

void QuarnEngine_v6::o6_startSound() {
	// The HE games give an offset into the sound on top; the Putt-Putt demo, older, does not.
	int offset = 0;
	if (_game.heversion >= 60 && _game.id != GID_PUTTDEMO)
		offset = pop();
	const int sound = pop();
	_sound->addSoundToQueue(sound, offset, 0, 0, 0, 0, 0);
}

void QuarnEngine_v6::o6_stopSound() {
	_sound->stopSound(pop());
}

void QuarnEngine_v6::o6_startMusic() {
	_sound->addSoundToQueue(pop(), 0, 0, 0, 0, 0, 0);
}

void QuarnEngine_v6::o6_stopMusic() {
	_sound->stopAllSounds();
}

void QuarnEngine_v6::o6_isSoundRunning() {
	const int sound = pop();
	push(sound ? _sound->isSoundRunning(sound) : 0);
}

void QuarnEngine_v6::o6_soundKludge() {
	int32 list[16];
	const int count = popArgumentList(list, 16);
	int args[16];
	for (int i = 0; i < 16; ++i)
		args[i] = list[i];
	_sound->addCommandToQueue(args, count);
}

} // namespace Quarn
