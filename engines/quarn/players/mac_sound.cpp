/*
 * Chooses the Macintosh sound engine by game id and wraps it for the front end, and finds a
 * resource fork by trying each spelling a file name may have on the host.
 */
#include "engines/quarn/players/mac_sound.h"

#include "common/formats/macresman.h"
#include "common/punycode.h"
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
			// The wrapper is returned even if open() gives an empty pointer, so a null result here
			// means only an unlisted game.
			return new MusicEngineImpl<Indy3MacSnd>(Indy3MacSnd::open(vm, mixer), "Indy3MacSnd");
		case GID_LOOM:
		case GID_MONKEY:
			return new MusicEngineImpl<LoomMonkeyMacSnd>(LoomMonkeyMacSnd::open(vm, mixer), "LoomMonkeyMacSnd");
		default:
			return nullptr;
	}
}

bool openResourceFork(Common::MacResManager &rm, const char *const *names, int numNames) {
	static const Common::CodePage kPages[] = {Common::kMacRoman, Common::kISO8859_1};
	for (int i = 0; names && i < numNames && names[i]; ++i) {
		for (Common::CodePage page : kPages) {
			const Common::U32String text = Common::String(names[i]).decode(page);
			// Byte 0x8E, for example, decodes to é as Mac Roman but to the control character
			// U+008E as ISO 8859-1.
			const Common::String tries[] = {text.encode(Common::kUtf8), Common::punycode_encodefilename(text)};
			for (const Common::String &name : tries) {
				if (name.empty())
					continue;
				if (rm.open(Common::Path(name)) && rm.hasResFork())
					return true;
				// An open file without a resource fork is dropped before the next try; on success
				// rm stays open for the caller.
				rm.close();
			}
		}
	}
	return false;
}

} // namespace MacSound

} // namespace Quarn
