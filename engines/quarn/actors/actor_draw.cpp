// The actors' part of each frame's drawing: which actors need drawing again, the background
// restored under those that moved, the actors drawn in the order of their depth, the actor
// found under a point, and the sound that a costume's animation asks for.

#include "common/util.h"
#include "engines/quarn/actors/costume.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

void QuarnEngine::markOverlappingActors() {
	for (int i = 0; i < _gdi->_numStrips; ++i) {
		const int strip = _firstVisibleStrip + i;
		if (!stripExists(strip) || !testGfxAnyUsageBits(strip))
			continue;
		for (int j = 1; j < _numActors; ++j)
			if (testGfxUsageBit(strip, j) && testGfxOtherUsageBits(strip, j))
				_actors[j]->_needRedraw = true;
	}
}

void QuarnEngine::setActorRedrawFlags() {
	// No version of these games has the variable that asks every actor to be drawn again.
	if (_fullRedraw) {
		for (int j = 1; j < _numActors; ++j)
			_actors[j]->_needRedraw = true;
		return;
	}
	markOverlappingActors();
}

void QuarnEngine::resetActorBgs() {
	restoreActorBackgrounds(false);
}

void QuarnEngine::restoreActorBackgrounds(bool onlyBgReset) {
	for (int i = 0; i < _gdi->_numStrips; ++i) {
		const int strip = _firstVisibleStrip + i;
		if (!stripExists(strip))
			continue;
		clearGfxUsageBit(strip, kUsageBitDirty);
		clearGfxUsageBit(strip, kUsageBitRestored);
		for (int j = 1; j < _numActors; ++j) {
			const Actor *a = _actors[j];
			const bool drawn = a->_top != kNothingDrawn;
			const bool reset = onlyBgReset ? a->_needBgReset : ((drawn && a->_needRedraw) || a->_needBgReset);
			if (!testGfxUsageBit(strip, j) || !reset)
				continue;
			clearGfxUsageBit(strip, j);
			if (onlyBgReset ? (drawn && a->_top < a->_bottom) : a->_bottom >= a->_top)
				_gdi->resetBackground(a->_top, a->_bottom, i);
		}
	}
	for (int i = 1; i < _numActors; ++i)
		_actors[i]->_needBgReset = false;
}

bool QuarnEngine::drawsBefore(const Actor *a, const Actor *b) const {
	const int ya = a->getRealPos().y, yb = b->getRealPos().y;
	if (_game.id == GID_SAMNMAX) {
		if (ya == yb)
			return ya + a->_number < yb + b->_number;
		return ya < yb;
	}
	if (_game.version == 0) {
		if (a->_number == 19 && b->_number == 19)
			return false;
		return (a->_number == 19 ? 0 : ya) < (b->_number == 19 ? 0 : yb);
	}
	return ya - a->_layer * 2000 < yb - b->_layer * 2000;
}

void QuarnEngine::processActors() {
	int n = 0;
	for (int i = 1; i < _numActors; ++i)
		if (_actors[i]->isInCurrentRoom())
			_sortedActors[n++] = _actors[i];
	if (!n)
		return;

	// The order of equal keys is the games' own: this exchange sort, never a library one.
	for (int j = 0; j < n; ++j)
		for (int i = 0; i < n; ++i)
			if (drawsBefore(_sortedActors[j], _sortedActors[i]))
				SWAP(_sortedActors[i], _sortedActors[j]);

	for (int k = 0; k < n; ++k) {
		Actor *a = _sortedActors[k];
		if (_game.version == 0) {
			// A talking actor's flags flip between 1 and 255 each frame: the mouth's blink.
			Actor_v0 *a0 = static_cast<Actor_v0 *>(a);
			if (a0->_talkFlags & 1) {
				a0->_talkFlags ^= 0xFE;
				++_talkRedrawCounter;
			}
			if (a->_stateFlags & kActorMiscFlagHide)
				continue;
			// A costume's sound mark counts every third frame while the actor is not in a leg.
			if (a->_moving != 2 && _currentRoom != 1 && _currentRoom != 44) {
				if (a->_cost.soundPos == 0)
					++a->_cost.soundCounter;
				if (a->_sound[0] & 0x3F)
					a->_cost.soundPos = (byte)((a->_cost.soundPos + 1) % 3);
			}
		}
		if (!a->_costume)
			continue;
		if (_game.version == 0) {
			a->animateCostume();
			a->drawActorCostume();
		} else {
			a->drawActorCostume();
			a->animateCostume();
		}
		if (_game.heversion == 62 || _game.heversion == 70)
			markOverlappingActors();
	}
	if (_game.version == 6 && (_game.features & GF_NEW_COSTUMES))
		akos_processQueue();
}

void Actor::drawActorCostume(bool hitTestMode) {
	if (!_costume)
		return;
	if (!hitTestMode) {
		if (!_needRedraw)
			return;
		_needRedraw = false;
	}
	// A hidden actor stays in the room's list, and the overlap rule or a full redraw may mark
	// it again: drawing it would bring it back over the background its hiding restored.
	if (!_visible)
		return;
	QuarnEngine &vm = *_vm;
	BaseCostumeRenderer *bcr = vm._costumeRenderer;
	if (!bcr)
		return;
	setupActorScale();
	prepareDrawActorCostume(bcr);
	if (bcr->drawCostume(vm._virtscr[kRoomScreen], vm._gdi->_numStrips, this, _drawToBackBuf) & 1) {
		_needRedraw = true;
		if (vm._game.heversion > 61)
			_needBgReset = true;
	}
	if (!hitTestMode) {
		_top = bcr->_drawTop;
		_bottom = bcr->_drawBottom;
	}
}

void Actor::prepareDrawActorCostume(BaseCostumeRenderer *bcr) {
	QuarnEngine &vm = *_vm;
	const GameSettings &game = vm._game;
	bcr->_actorId = _number;
	bcr->_posX = _pos.x - vm._virtscr[kRoomScreen].scrollX;
	bcr->_posY = _pos.y - _elevation;
	if (game.version == 4 && (_boxscale & 0x8000)) {
		bcr->_scaleX = bcr->_scaleY = (byte)vm.getScaleFromSlot((_boxscale & 0x7FFF) + 1, _pos.x, _pos.y);
	} else {
		bcr->_scaleX = _scalex;
		bcr->_scaleY = _scaley;
	}
	bcr->_shadowMode = _shadowMode;
	bcr->_shadowTable = (game.version >= 5 && !game.heversion) ? vm._shadowPalette : nullptr;
	bcr->_shadowTableSize = bcr->_shadowTable ? 256 : 0;

	bcr->setCostume(_costume, game.heversion ? (int)_heXmapNum : 0);
	bcr->setPalette(_palette);
	bcr->setFacing(this);

	if (_forceClip) {
		bcr->_zPlane = _forceClip;
	} else if (isInClass(20)) {
		bcr->_zPlane = 0;
	} else {
		int z = vm.getMaskFromBox(_walkbox);
		if (game.version == 0)
			z &= 3;
		const int planes = vm._gdi->_numZBuffer;
		if (z >= planes)
			z = planes > 0 ? planes - 1 : 0;
		bcr->_zPlane = (byte)z;
	}
	bcr->_drawTop = kNothingDrawn;
	bcr->_drawBottom = 0;
}

void Actor_v2::prepareDrawActorCostume(BaseCostumeRenderer *bcr) {
	Actor::prepareDrawActorCostume(bcr);
	const GameSettings &game = _vm->_game;
	bcr->_posX = _pos.x * 8 - _vm->_virtscr[kRoomScreen].scrollX;
	bcr->_posY = (_pos.y - _elevation) * 2;
	if (game.platform == Common::kPlatformNES) {
		if (_facing == 90)
			bcr->_posX -= 8;
	} else if (game.version == 0) {
		bcr->_posX += 12;
	} else if (_facing == 270) {
		bcr->_posX += 16;
	} else if (game.version == 2) {
		bcr->_posX += 8;
	}
}

int QuarnEngine::getActorFromPos(int x, int y) {
	const int strip = x / 8;
	if (x < 0 || !stripExists(strip) || !testGfxAnyUsageBits(strip))
		return 0;
	for (int i = 1; i < _numActors; ++i) {
		if (!testGfxUsageBit(strip, i) || objectHasClass(i, 32))
			continue;
		const Actor *a = _actors[i];
		int top, bottom;
		if (_game.version >= 3) {
			top = a->_top;
			bottom = a->_bottom;
		} else {
			if (i == VAR(VAR_EGO))
				continue;
			if (_game.id == GID_MANIAC && _game.version < 2) {
				bottom = a->getRealPos().y - a->_elevation;
				top = (bottom - 80) & 0xFF;
			} else {
				bottom = a->getRealPos().y;
				top = (bottom >= 80 && bottom <= 208) ? bottom - 80 : 1;
			}
		}
		if (y >= top && y <= bottom)
			return i;
	}
	return 0;
}

void QuarnEngine::playActorSounds() {
	for (int i = 1; i < _numActors; ++i) {
		const Actor *a = _actors[i];
		if (!a->_cost.soundCounter || !a->isInCurrentRoom())
			continue;
		_currentScript = 0xFF;
		int sound = a->_sound[0];
		if (_game.version == 0)
			sound &= 0x3F;
		if (!_fastMode && _sound)
			_sound->addSoundToQueue(sound);
		for (int j = 1; j < _numActors; ++j)
			_actors[j]->_cost.soundCounter = 0;
		return;
	}
}

} // namespace Quarn
