#include "engines/quarn/players/mac_sound.h"

#include "common/system.h"
#include "engines/quarn/players/mac_indy3.h"
#include "engines/quarn/players/mac_loom_monkey.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace MacSound {

MusicEngine *createPlayer(QuarnEngine *vm) {
	assert(vm);
	Audio::Mixer *mixer = vm->mixer();
	assert(mixer);
	switch (vm->_game.id) {
		case GID_INDY3:
			return new MusicEngineImpl<Indy3MacSnd>(Indy3MacSnd::open(vm, mixer), "Indy3MacSnd");
		case GID_LOOM:
		case GID_MONKEY:
			return new MusicEngineImpl<LoomMonkeyMacSnd>(LoomMonkeyMacSnd::open(vm, mixer), "LoomMonkeyMacSnd");
		default:
			return nullptr;
	}
}

} // namespace MacSound

} // namespace Quarn
