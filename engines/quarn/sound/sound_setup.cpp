#include "engines/quarn/quarn.h"
#include "engines/quarn/resource.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

void QuarnEngine::createSoundFrontEnd() {
	if (_sound)
		return;
	if (_game.heversion)
		_sound = new SoundHE(this, _mixer, &_res->_resourceMutex);
	else
		_sound = new Sound(this, _mixer, (_game.features & GF_CD_AUDIO) != 0);
}

} // namespace Quarn
