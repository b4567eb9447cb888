// The HE actors: their condition mask, the costume change that hides or shows the limbs, what
// they hand the renderer, the stamp into the room's background and the clipping rectangles.

#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// The talk conditions other than condition 1.
const uint32 kOtherTalkConditions = 0x3FE;

} // namespace

void ActorHE::setCondition(int slot, int set) {
	checkRange(1, slot, 32, "setCondition: Condition");
	const uint32 bit = 1u << (slot - 1);
	uint32 mask = set ? (_heCondMask | bit) : (_heCondMask & ~bit);
	// Condition 1 holds exactly while no other talk condition does: a user condition leaves it
	// as it is.
	if (mask & kOtherTalkConditions)
		mask &= ~1u;
	else
		mask |= 1u;
	_heCondMask = mask;
}

bool ActorHE::isConditionSet(int slot) const {
	checkRange(1, slot, 32, "isConditionSet: Condition");
	return (_heCondMask & (1u << (slot - 1))) != 0;
}

void ActorHE::setUserCondition(int slot, int set) {
	checkRange(1, slot, 16, "setUserCondition: Condition");
	setCondition(slot + 16, set);
}

bool ActorHE::isUserConditionSet(int slot) const {
	checkRange(1, slot, 16, "isUserConditionSet: Condition");
	return isConditionSet(slot + 16);
}

void ActorHE::setTalkCondition(int slot) {
	checkRange(1, slot, 16, "setTalkCondition: Condition");
	_heCondMask = (_heCondMask & ~1023u) | 1u;
	if (slot != 1)
		setCondition(slot, 1);
}

bool ActorHE::isTalkConditionSet(int slot) const {
	checkRange(1, slot, 16, "isTalkConditionSet: Condition");
	return isConditionSet(slot);
}

void ActorHE::initActor(int mode) {
	Actor::initActor(mode);
	if (mode == -1) {
		_heOffsX = _heOffsY = 0;
		_heCondMask = 1;
		_heSkipLimbs = false;
	} else if (mode == 1 || mode == 2) {
		_heCondMask = 1;
		_heSkipLimbs = false;
	}
	_hePaletteNum = _heXmapNum = 0;
	_heIsTalking = false;
	if (_vm->_game.heversion >= 61)
		_flip = false;
	_heClipRect = _vm->_defaultActorClipRect;
}

void ActorHE::hideActor() {
	Actor::hideActor();
}

void ActorHE::setActorCostume(int c) {
	const GameSettings &game = _vm->_game;
	if (game.heversion >= 61 && (c == -1 || c == -2)) {
		// The costume stays: its limbs are hidden, or shown again.
		_needRedraw = true;
		_heSkipLimbs = c == -1;
		if (game.heversion >= 62)
			_needBgReset = true;
		return;
	}
	if (game.heversion == 61 || game.heversion == 62)
		c &= 0xFF;
	if ((game.features & GF_NEW_COSTUMES) && _visible)
		_needRedraw = true;
	Actor::setActorCostume(c);
}

void ActorHE::prepareDrawActorCostume(BaseCostumeRenderer *bcr) {
	bcr->_paletteNum = (byte)_hePaletteNum;
	Actor::prepareDrawActorCostume(bcr);
	bcr->_posX += _heOffsX;
	bcr->_posY += _heOffsY;
	// HE 70 cels go through the room's colour remap, and their shadows look it up too.
	if (_vm->_game.heversion == 70) {
		bcr->_shadowTable = _vm->_heRoomRemap;
		bcr->_shadowTableSize = sizeof(_vm->_heRoomRemap);
	}
	bcr->_skipLimbs = _heSkipLimbs;
}

void ActorHE::drawActorToBackground(int x, int y) {
	const int32 top = _top, bottom = _bottom;
	_pos = Common::Point((int16)x, (int16)y);
	_drawToBackBuf = true;
	_needRedraw = true;
	drawActorCostume();
	_drawToBackBuf = false;
	_needRedraw = true;
	drawActorCostume();
	_needRedraw = false;
	_top = MIN(top, _top);
	_bottom = MAX(bottom, _bottom);
}

void QuarnEngine::setActorClippingRect(int actor, int left, int top, int right, int bottom) {
	const Common::Rect rect((int16)left, (int16)top, (int16)right, (int16)bottom);
	if (actor == -1) {
		_defaultActorClipRect = rect;
		return;
	}
	Actor *found = derefActor(actor, "setActorClippingRect");
	if (!_game.heversion)
		return;
	ActorHE *a = static_cast<ActorHE *>(found);
	if (left == -1 && top == -1 && right == -1 && bottom == -1)
		a->_heClipRect = _defaultActorClipRect;
	else
		a->_heClipRect = rect;
}

} // namespace Quarn
