// The verb interface of version 0, which builds the sentence itself from the player's clicks
// (verb, object, second object) and queues it without any script, and the demo release's title
// page that replaces the interface.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"

namespace Quarn {

namespace {

// The demo's title page: six lines of 40 characters. The disk's title, publisher and rights
// notice are not part of this program; their lines stay blank.
const char *const kDemoLines[6] = {
    "                                        ", "                                        ",
    "                                        ", "                                        ",
    "                                        ", "       Press F7 to return to menu.      ",
};
const byte kDemoLineColors[6] = {7, 5, 5, 5, 0, 16};

} // namespace

void QuarnEngine_v0::resetQuarn() {
	QuarnEngine_v2::resetQuarn();
	// The C64 interface's verbs stand from the start; a game made with too few slots keeps none.
	if (_verbs.size() > 15)
		initVerbSlots();
}

void QuarnEngine_v0::processInput() {
	const int key = _keyPressed.keycode;
	if (key >= Common::KEYCODE_F1 && key <= Common::KEYCODE_F3)
		switchKid(key - Common::KEYCODE_F1);
	QuarnEngine::processInput();
}

int QuarnEngine_v0::getVerbPrepId() {
	const int slot = getVerbSlot(_activeVerb, 0);
	const int prep = _verbs.size() > (uint)slot ? _verbs[slot].prep : 0;
	if (prep != 0xFF)
		return prep;
	uint32 size = 0;
	const byte *code = getOBCDFromObject(_activeObject, true, &size);
	if (!code || size <= 11) {
		warning("getVerbPrepId: object %d has no code block", _activeObject);
		return 0;
	}
	return (code[11] >> 5) & 7;
}

int QuarnEngine_v0::activeVerbPrep() {
	if (!_activeVerb || !_activeObject)
		return 0;
	return getVerbPrepId();
}

bool QuarnEngine_v0::isSentenceComplete() {
	if (!_activeVerb || _activeVerb == kVerbWalkTo || _activeVerb == kVerbWhatIs || !_activeObject)
		return false;
	return !activeVerbPrep() || _activeObject2;
}

void QuarnEngine_v0::verbExec() {
	_sentenceNum = 0;
	_sentenceNestedCount = 0;
	if (_activeVerb == kVerbWhatIs)
		return;
	if (_activeVerb == kVerbWalkTo && !_activeObject) {
		Actor *a = derefActor(VAR(VAR_EGO), "verbExec");
		// The actor walks in its own units, 8 pixels across and 2 down, as the variables hold them.
		const int x = _virtualMouse.x / 8, y = _virtualMouse.y / 2;
		writeVar(6, x);
		writeVar(7, y);
		if (!(a->_stateFlags & kActorMiscFlagFreeze))
			a->startWalkActor(x, y, -1);
		return;
	}
	doSentence(_activeVerb, _activeObject, _activeObject2);
	if (_activeVerb != kVerbWalkTo) {
		_activeVerb = kVerbWalkTo;
		_activeObject = 0;
		_activeObject2 = 0;
	}
	_walkToObjectState = kWalkToObjectStateDone;
}

void QuarnEngine_v0::switchKid(int index) {
	resetSentence();
	if (_currentMode != 3)
		return;
	VAR(VAR_EGO) = readVar(97 + index);
	setCameraFollows(derefActor(VAR(VAR_EGO), "switchKid"));
}

void QuarnEngine_v0::drawDemoLine(int line) {
	if (line < 0 || line > 5)
		return;
	// The code 64 is copied without taking a place of the 40.
	byte text[82];
	int out = 0, counted = 0;
	for (const char *p = kDemoLines[line]; *p && counted < 40; ++p) {
		text[out++] = (byte)*p;
		if (*p != 64)
			++counted;
	}
	text[out] = 0;
	const bool c64 = _game.platform == Common::kPlatformC64;
	VerbTextStyle style;
	style.x = c64 ? 1 : 0;
	style.y = (int16)(_virtscr[kLowerBand].top + 8 * line + (c64 ? 1 : 0));
	style.right = (int16)(_screenWidth - 1);
	style.color = kDemoLineColors[line];
	verbCanvas().drawText(2, style, text);
}

void QuarnEngine_v0::drawDemoScreen() {
	for (int i = 1; i <= 15; ++i)
		killVerb(i);
	for (int line = 0; line < 6; ++line)
		drawDemoLine(line);
}

void QuarnEngine_v0::checkExecVerbs() {
	// Before the game has chosen its kid there is no player's actor whose flags could count.
	const Actor *a = derefActorSafe(VAR(VAR_EGO), "checkExecVerbs");
	const VirtScreen *zone = verbCanvas().findVirtScreen(_mouse.y);
	const bool click = (_inputCode & 0x8000) != 0;
	bool execute = false;

	const int verbSlot = click ? findVerbAtPos(_mouse.x, _mouse.y) : 0;
	if (verbSlot) {
		if (verbSlot == _activeVerb) {
			execute = isSentenceComplete();
		} else {
			if (activeVerbPrep())
				_activeObject = 0;
			_activeObject2 = 0;
			_activeVerb = verbSlot;
			_redrawSentenceLine = true;
		}
	}

	if (a && (a->_stateFlags & kActorMiscFlagHide) && _activeVerb != kVerbNewKid)
		_activeVerb = 0;

	if (_currentMode == 1)
		_activeVerb = kVerbPush;
	if (zone && _currentMode != 0 && (click || _activeVerb == kVerbWhatIs)) {
		const int row = _mouse.y - zone->top;
		bool examine = true;
		int candidate = 0;
		if (zone->number == kLowerBand && row <= 8) {
			examine = false;
			if (_activeVerb == kVerbNewKid) {
				if (_currentMode == 3 && click) {
					const int kid = _mouse.x < 88 ? 0 : (_mouse.x < 200 ? 1 : 2);
					_activeVerb = kVerbWalkTo;
					_redrawSentenceLine = true;
					switchKid(kid);
				} else {
					_activeVerb = kVerbWalkTo;
				}
			} else if (click && isSentenceComplete()) {
				execute = true;
			}
		} else if (zone->number == kLowerBand && row > 32) {
			const uint16 offset = _inventoryOffset;
			candidate = click ? findV2InventoryClick(_mouse.x, _mouse.y) : 0;
			if (_inventoryOffset != offset)
				return; // a scroll ends the step
			if (_activeVerb == kVerbGive && _activeObject)
				candidate = 0;
		} else if (zone->number == kRoomScreen) {
			if (_activeVerb == kVerbGive && _activeObject) {
				const int actor = getActorFromPos(_virtualMouse.x, _virtualMouse.y);
				candidate = actor ? makeActorObjectId(actor) : 0;
			} else {
				candidate = findObject(_virtualMouse.x, _virtualMouse.y);
			}
		}
		if (examine) {
			if (candidate) {
				if (activeVerbPrep() && candidate != _activeObject) {
					// The second object completes the sentence.
					if (click)
						execute = true;
					_activeObject2 = candidate;
				} else {
					if (click && (candidate == _activeObject || _currentMode == 1))
						execute = true;
					_activeObject = candidate;
				}
				_redrawSentenceLine = true;
				if (_activeVerb == kVerbWalkTo && zone->number == kRoomScreen)
					_walkToObjectState = kWalkToObjectStateDone;
			} else {
				if (_activeVerb == kVerbWalkTo) {
					_activeObject = 0;
					_activeObject2 = 0;
				}
				_redrawSentenceLine = true;
			}
			// Walking needs no second click.
			if (click && _activeVerb == kVerbWalkTo && zone->number == kRoomScreen)
				execute = true;
		}
	}

	if (_drawDemo && (_game.features & GF_DEMO))
		drawDemoScreen();
	if (_redrawSentenceLine) {
		drawSentence();
		_redrawSentenceLine = false;
	}
	if (execute && _activeVerb &&
	    (_activeVerb == kVerbWalkTo || (_activeObject && (!activeVerbPrep() || _activeObject2))))
		verbExec();
}

} // namespace Quarn
