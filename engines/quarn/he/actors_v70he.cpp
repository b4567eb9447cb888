// The actor passes of HE 70.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/he/quarn_he.h"

namespace Quarn {

// Marks an actor when it lies on a visible strip flagged dirty or restored and
// testGfxOtherUsageBits finds another bit there, which may also be bit 95 or 96. Actors with both
// flags already set are skipped, so the passes run out and the loop ends.
void QuarnEngine_v70he::setActorRedrawFlags() {
	for (bool changed = true; changed;) {
		changed = false;
		for (int i = 0; i < _gdi->_numStrips; ++i) {
			const int strip = _firstVisibleStrip + i;
			if (!stripExists(strip) || !testGfxAnyUsageBits(strip))
				continue;
			if (!testGfxUsageBit(strip, kUsageBitDirty) && !testGfxUsageBit(strip, kUsageBitRestored))
				continue;
			for (int j = 1; j < _numActors; ++j) {
				Actor *a = _actors[j];
				if ((a->_needRedraw && a->_needBgReset) || !testGfxUsageBit(strip, j) ||
				    !testGfxOtherUsageBits(strip, j))
					continue;
				a->_needRedraw = a->_needBgReset = true;
				changed = true;
			}
		}
	}
}

void QuarnEngine_v70he::resetActorBgs() {
	if (_game.id == GID_FBEAR) {
		QuarnEngine::resetActorBgs();
		return;
	}
	// Only the actors that asked for it get their background back.
	restoreActorBackgrounds(true);
}

int QuarnEngine_v70he::getActorFromPos(int x, int y) {
	const int strip = x / 8;
	// Division rounds towards zero, so x = -3 would land in strip 0 without the test of x itself.
	if (x < 0 || !stripExists(strip) || !testGfxAnyUsageBits(strip) || _numActors <= 1)
		return 0;
	int found = 0, foundY = 0;
	for (int i = 1; i < _numActors; ++i) {
		const Actor *a = _actors[i];
		if (!testGfxUsageBit(strip, i) || objectHasClass(i, 32) || y < a->_top || y > a->_bottom)
			continue;
		const int realY = a->getRealPos().y;
		// The greatest real y wins, and on a tie the lower actor number stays; !found admits the
		// first candidate even at a negative y.
		if (!found || realY > foundY) {
			found = i;
			foundY = realY;
		}
	}
	return found;
}

} // namespace Quarn
