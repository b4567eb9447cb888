// Sentences: the stack of the player's commands, the frame's start of the sentence script (or,
// in version 0, the engine's own walk to the object and start of its verb code), and the lookup
// of an object's code for a verb.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"

namespace Quarn {

namespace {

const uint32 kTagVERB = makeTag('V', 'E', 'R', 'B');

bool monkey1(const QuarnEngine &vm) {
	return vm._game.id == GID_MONKEY_EGA || vm._game.id == GID_MONKEY_VGA || vm._game.id == GID_MONKEY;
}

} // namespace

void QuarnEngine::doSentence(int verb, int objectA, int objectB) {
	// The stack has six entries; a seventh would write past it.
	if (_sentenceNum >= NUM_SENTENCE)
		error("Sentence stack overflow (%d sentences)", NUM_SENTENCE);
	Sentence &st = _sentence[_sentenceNum++];
	st.verb = (byte)verb;
	st.objectA = (uint16)objectA;
	st.objectB = (uint16)objectB;
	st.preposition = objectB != 0;
	st.freezeCount = 0;
}

void QuarnEngine::checkAndRunSentenceScript() {
	const int script = _game.version <= 2 ? 2 : VAR(VAR_SENTENCE_SCRIPT);
	int args[kNumLocals] = {};

	// The previous sentence is still being worked on.
	for (const ScriptSlot &s : _slots)
		if (s.status != ssDead && s.number == script && s.freezeCount == 0)
			return;
	if (_sentenceNum == 0 || _sentence[_sentenceNum - 1].freezeCount)
		return;
	const Sentence st = _sentence[--_sentenceNum];

	// Using the (un)lockable objects with a closed one of them swaps the verb and its object in
	// the original, which leaves the player stuck.
	if (monkey1(*this) && enhancementEnabled(0x2)) {
		const bool ega = _game.id == GID_MONKEY_EGA;
		const int a = st.objectA;
		if (st.verb == (ega ? 3 : 4) && st.objectB == 7 && (a == 27 || a == 296 || a == 297 || a == 545) &&
		    getObjectOwner(a) == kOwnerRoom) {
			doSentence(ega ? 11 : 9, a, 0);
			return;
		}
	}

	if (st.preposition && st.objectA == st.objectB)
		return;

	if (_game.version <= 2) {
		VAR(VAR_ACTIVE_VERB) = st.verb;
		VAR(VAR_ACTIVE_OBJECT1) = st.objectA;
		VAR(VAR_ACTIVE_OBJECT2) = st.objectB;
		VAR(VAR_VERB_ALLOWED) = getVerbEntrypoint(st.objectA, st.verb) != 0 ? 1 : 0;
	} else {
		args[0] = st.verb;
		args[1] = st.objectA;
		args[2] = st.objectB;
	}
	_currentScript = 0xFF;
	if (script)
		runScript(script, false, false, args);
}

int QuarnEngine::getVerbEntrypoint(int object, int entry) {
	if (_game.id == GID_MONKEY2 && object == 1047 && entry == 6 && enhancementEnabled(0x1) &&
	    whereIsObject(object) == WIO_INVENTORY)
		return 0;
	if (whereIsObject(object) == -1)
		return 0;
	uint32 size = 0;
	const byte *obcd = getOBCDFromObject(object, true, &size);
	if (!obcd) {
		warning("getVerbEntrypoint: object %d has no code block", object);
		return 0;
	}

	uint32 tablePos, start, limit = size;
	if (_game.features & GF_SMALL_HEADER) {
		tablePos = start = smallCodeHeaderSize();
	} else {
		const byte *verbs = findBlockWithin(kTagVERB, obcd, size);
		if (!verbs) {
			warning("getVerbEntrypoint: object %d has no verb table", object);
			return 0;
		}
		tablePos = (uint32)(verbs - obcd);
		start = tablePos + (uint32)_resourceHeaderSize;
		limit = MIN(limit, tablePos + READ_BE_UINT32(verbs + 4));
	}

	const uint32 entrySize = _game.version <= 2 ? 2 : 3;
	const int anyVerb = _game.version == 0 ? 0x0F : 0xFF;
	for (uint32 p = start;; p += entrySize) {
		if (p >= limit || (obcd[p] != 0 && limit - p < entrySize)) {
			warning("getVerbEntrypoint: the verb table of object %d has no end", object);
			return 0;
		}
		const int verb = obcd[p];
		if (verb == 0)
			return 0;
		if (verb != entry && verb != anyVerb)
			continue;
		if (_game.version <= 2)
			return obcd[p + 1];
		const int offset = READ_LE_UINT16(obcd + p + 1);
		if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine)
			return offset + (int)(p + entrySize);
		if (_game.features & GF_SMALL_HEADER)
			return offset;
		return offset + (int)tablePos;
	}
}

// Version 0: the engine walks the player's actor to the object and runs its code itself.

void QuarnEngine_v0::resetSentence() {
	_activeVerb = kVerbWalkTo;
	_activeObject = 0;
	_activeObject2 = 0;
	_walkToObjectState = kWalkToObjectStateDone;
	_sentenceNum = 0;
	_sentenceNestedCount = 0;
	_redrawSentenceLine = true;
}

void QuarnEngine_v0::checkAndRunSentenceScript() {
	if (checkPendingWalkAction())
		return;
	if (_sentenceNum == 0 || _sentence[_sentenceNum - 1].freezeCount)
		return;
	const Sentence st = _sentence[_sentenceNum - 1];
	if (st.preposition && st.objectA == st.objectB) {
		--_sentenceNum;
		return;
	}
	_currentScript = 0xFF;
	if (st.objectA == 0) {
		// A sentence without its object cannot run; dropping it keeps the stack moving.
		warning("checkAndRunSentenceScript: sentence of verb %d without an object", st.verb);
		--_sentenceNum;
		return;
	}

	if (st.objectB) {
		const int ego = VAR(VAR_EGO);
		auto heldByEgo = [&](int object) { return (object >> 8) == 0 && getObjectOwner(object & 0xFF) == ego; };
		if (!heldByEgo(st.objectA) && !heldByEgo(st.objectB)) {
			// Pick one of them up first; the sentence stays underneath and is tried again.
			if (getVerbEntrypoint(st.objectA, kVerbPickUp))
				doSentence(kVerbPickUp, st.objectA, 0);
			else if (getVerbEntrypoint(st.objectB, kVerbPickUp))
				doSentence(kVerbPickUp, st.objectB, 0);
			else
				--_sentenceNum;
			return;
		}
	}

	_cmdVerb = st.verb;
	_cmdObject = st.objectA;
	_cmdObject2 = st.objectB;
	--_sentenceNum;

	// A pick-up that can never succeed would otherwise repeat for ever.
	if (++_sentenceNestedCount > 6) {
		_sentenceNestedCount = 0;
		_sentenceNum = 0;
		return;
	}

	if (whereIsObject(st.objectA) != WIO_INVENTORY) {
		if (_currentMode != 1) {
			walkToActorOrObject(st.objectA);
			return;
		}
	} else if (st.objectB && whereIsObject(st.objectB) != WIO_INVENTORY) {
		walkToActorOrObject(st.objectB);
		return;
	}
	runSentenceScriptV0();
	if (_currentMode == 1)
		_walkToObjectState = kWalkToObjectStateDone;
}

void QuarnEngine_v0::walkToActorOrObject(int object) {
	Actor *a = derefActor(VAR(VAR_EGO), "walkToObject");
	_walkToObject = object;
	_walkToObjectState = kWalkToObjectStateWalk;

	int x, y;
	if ((object >> 8) == 2) {
		walkActorToActor(VAR(VAR_EGO), object & 0xFF, 4);
		x = a->_pos.x;
		y = a->_pos.y;
	} else {
		walkActorToObject(VAR(VAR_EGO), object);
		int dir;
		getObjectXYPos(object, x, y, dir);
	}
	writeVar(6, x);
	writeVar(7, y);

	if (a->_stateFlags & kActorMiscFlagFreeze) {
		a->stopActorMoving();
		a->_enteredNewBox = false;
	}
}

bool QuarnEngine_v0::checkPendingWalkAction() {
	if (_walkToObjectState == kWalkToObjectStateDone)
		return false;
	const int ego = VAR(VAR_EGO);
	Actor *a = derefActor(ego, "checkPendingWalkAction");
	if (a->_moving != 2)
		return true;
	if (_walkToObjectState == kWalkToObjectStateTurn) {
		runSentenceScriptV0();
		_walkToObjectState = kWalkToObjectStateDone;
		return false;
	}

	int x, y, dir = 0;
	Actor *other = nullptr;
	if ((_walkToObject >> 8) == 2) {
		other = derefActor(_walkToObject & 0xFF, "checkPendingWalkAction(2)");
		x = other->_pos.x < a->_pos.x ? other->_pos.x + 4 : other->_pos.x - 4;
		y = other->_pos.y;
	} else {
		getObjectXYPos(_walkToObject, x, y, dir);
	}
	const AdjustBoxResult p = a->adjustXYToBeInBox(x, y);
	if (ABS(a->_pos.x - p.x) <= 4 && ABS(a->_pos.y - p.y) <= 8) {
		if (other) {
			a->faceToObject(_walkToObject);
			if ((_walkToObject & 0xFF) != 19)
				other->faceToObject(makeActorObjectId(ego));
		} else {
			a->turnToDirection(dir);
		}
		_walkToObjectState = kWalkToObjectStateTurn;
		return true;
	}
	_walkToObjectState = kWalkToObjectStateDone;
	return false;
}

void QuarnEngine_v0::runSentenceScriptV0() {
	_redrawSentenceLine = true;
	const bool hasCode = getVerbEntrypoint(_cmdObject, _cmdVerb) != 0;
	// Nothing can be read in the dark: the game's default script says so.
	if (hasCode && !(_cmdVerb == kVerbRead && getCurrentLights() == 0)) {
		VAR(VAR_ACTIVE_OBJECT2) = _cmdObject2 & 0xFF;
		if (_cmdObject)
			runObjectScript(_cmdObject, _cmdVerb, false, false, nullptr);
		return;
	}
	if (!hasCode) {
		if (_cmdVerb == kVerbGive && _cmdObject2 && (_cmdObject2 & 0xFF) < 8) {
			setOwnerOf(_cmdObject, _cmdObject2 & 0xFF);
			return;
		}
		if (_cmdVerb == kVerbWalkTo)
			return;
	}
	VAR(VAR_ACTIVE_VERB) = _cmdVerb;
	runScript(3, false, false, nullptr);
}

} // namespace Quarn
