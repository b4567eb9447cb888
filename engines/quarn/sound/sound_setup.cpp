#include "common/config-manager.h"
#include "engines/quarn/he/sound_he.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

void QuarnEngine::createSoundFrontEnd() {
	if (_sound)
		return;
	if (_game.heversion)
		_sound = new SoundHE(this, _mixer, &_res->_resourceMutex);
	else
		// Floppy Loom plays the Loom CD's tracks when the user has put them beside it.
		_sound = new Sound(this, _mixer, _game.id == GID_LOOM && !(_game.features & GF_CD_AUDIO));
}

void QuarnEngine::setTalkSpeed(int talkspeed) {
	ConfMan.setInt(Settings::kTalkspeed, (talkspeed * 255 + 4) / 9);
}

int QuarnEngine::getTalkSpeed() const {
	return (Settings::clampToRange(Settings::kTalkspeed, ConfMan.getInt(Settings::kTalkspeed)) * 9 + 127) / 255;
}

} // namespace Quarn
