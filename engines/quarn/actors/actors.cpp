// The actors' and objects' operations that the engine core calls, in their least form until
// actors are built: each is recorded.

#include "common/util.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::walkActors() {
	_callLog.record("actors.walkActors");
}

void QuarnEngine::moveCamera() {
	// The camera does not step or follow yet; it keeps the visible strips in line with its
	// position.
	_callLog.record("actors.moveCamera");
	cameraMoved();
}

void QuarnEngine::processDrawQue() {
	_callLog.record("objects.processDrawQue");
}

void QuarnEngine::setActorRedrawFlags() {
	_callLog.record("actors.setActorRedrawFlags");
}

void QuarnEngine::resetActorBgs() {
	// The visible strips' redraw and restore flags end with the frame; the actors' own part
	// of the pass is not built yet.
	_callLog.record("actors.resetActorBgs");
	for (int i = 0; i < _gdi->_numStrips; ++i) {
		const int strip = _firstVisibleStrip + i;
		if (strip < 0 || strip >= (int)ARRAYSIZE(gfxUsageBits) / 3)
			continue;
		clearGfxUsageBit(strip, kUsageBitDirty);
		clearGfxUsageBit(strip, kUsageBitRestored);
	}
}

void QuarnEngine::processActors() {
	_callLog.record("actors.processActors");
}

void QuarnEngine::playActorSounds() {
	_callLog.record("actors.playActorSounds");
}

} // namespace Quarn
