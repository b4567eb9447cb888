// Pausing and resuming the engine: the sounds pause with it unless a temporary save keeps them
// playing, the screen is brought up to date when the game goes on, and the HE timers do not
// count the time spent paused.

#include "common/system.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

void QuarnEngine::pauseEngineIntern(bool pause) {
	if (pause) {
		_soundsPausedByEngine = false;
		// Sounds that someone else paused stay theirs to resume.
		if (_sound && _pauseSoundsWithEngine && !_sound->isPaused()) {
			_sound->pauseSounds(true);
			_soundsPausedByEngine = true;
		}
		return;
	}
	_scrollRefreshCount = 0;
	towns_updateGfx();
	// The shake counts from now: a pause must not be caught up in one burst of frames.
	_shakeNextTick = _shakeTickCarry = 0;
	_system->updateScreen();
	if (_sound && _pauseSoundsWithEngine && _soundsPausedByEngine)
		_sound->pauseSounds(false);
}

void QuarnEngine_v60he::pauseEngineIntern(bool pause) {
	const uint32 now = _system->getMillis();
	if (pause) {
		if (!_heTimersPaused) {
			_heTimersPaused = true;
			_heTimersPausedAt = now;
		}
	} else if (_heTimersPaused) {
		for (uint32 &stamp : _heTimers) {
			if (stamp)
				stamp += now - _heTimersPausedAt;
		}
		_heTimersPaused = false;
		_heTimersPausedAt = 0;
	}
	QuarnEngine::pauseEngineIntern(pause);
}

} // namespace Quarn
