// The opcode tables of versions 4 and 3: the version-5 table with a few entries replaced, and
// the instructions that only these versions have. Their save instructions are apart
// (script_v4_saveload.cpp).

#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v3.h"
#include "engines/quarn/script/opcode_rows.h"
#include "engines/quarn/script/vars.h"

namespace Quarn {

namespace {

// Layers the opcode table and runs the instructions that differ. Both setupOpcodes here call their
// parent's first and then bind their own rows over the result, so the row bound last wins: byte
// 0x25 is o5_pickupObject in the parent table and o5_drawObject here. The handlers read their
// operands in code order through getVarOrDirectByte and getVarOrDirectWord, whose mask tests a bit
// of _opcode, and then act, jump or rewind to wait.
const OpcodeRow<QuarnEngine_v4> kV4Opcodes[] = {
    {"o4_ifState", &QuarnEngine_v4::o4_ifState, {0x0F, 0x4F, 0x8F, 0xCF}},                   // object, state, jump
    {"o4_ifNotState", &QuarnEngine_v4::o4_ifNotState, {0x2F, 0x6F, 0xAF, 0xEF}},             // object, state, jump
    {"o4_saveLoadGame", &QuarnEngine_v4::o4_saveLoadGame, {0x22, 0xA2}},                     // res, slot and mode
    {"o5_drawObject", &QuarnEngine_v4::o5_drawObject, {0x25, 0x45, 0x65, 0xA5, 0xC5, 0xE5}}, // object, sub-opcodes
    {"o4_pickupObject", &QuarnEngine_v4::o4_pickupObject, {0x50, 0xD0}},                     // object
    {"o4_oldRoomEffect", &QuarnEngine_v4::o4_oldRoomEffect, {0x5C, 0xDC}},                   // sub-opcode, value
    {"o4_saveLoadVars", &QuarnEngine_v4::o4_saveLoadVars, {0xA7}},                           // sub-opcodes
};

// Version 4 has no instruction on these bytes.
const byte kV4Cleared[] = {0x3B, 0x4C, 0xBB};

const OpcodeRow<QuarnEngine_v3> kV3Opcodes[] = {
    {"o3_waitForActor", &QuarnEngine_v3::o3_waitForActor, {0x3B, 0xBB}}, // actor
    {"o3_waitForSentence", &QuarnEngine_v3::o3_waitForSentence, {0x4C}}, //
};

const OpcodeRow<QuarnEngine_v3> kV3BoxFlags[] = {
    {"o3_setBoxFlags", &QuarnEngine_v3::o3_setBoxFlags, {0x30, 0xB0}}, // box, flags
};

} // namespace

void QuarnEngine_v4::setupOpcodes() {
	QuarnEngine_v5::setupOpcodes();
	bindOpcodeRows(_opcodes, kV4Opcodes);
	// Clears both fields after the rows are bound, so executeOpcode stops with an invalid opcode
	// instead of running the version-5 handler left underneath.
	for (byte b : kV4Cleared) {
		_opcodes[b].proc = nullptr;
		_opcodes[b].desc = nullptr;
	}
}

// The order matters: the version-4 setup clears 0x3B, 0x4C and 0xBB, and the last rows fill these
// same bytes again.
void QuarnEngine_v3::setupOpcodes() {
	QuarnEngine_v4::setupOpcodes();
	// Loom on the PC-Engine keeps the matrix instruction there.
	if (!(_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine))
		bindOpcodeRows(_opcodes, kV3BoxFlags);
	bindOpcodeRows(_opcodes, kV3Opcodes);
}

void QuarnEngine_v3::o3_setBoxFlags() {
	const int box = getVarOrDirectByte(0x80);
	const int flags = fetchScriptByte();
	setBoxFlags(box, flags);
}

void QuarnEngine_v3::o3_waitForActor() {
	if (_game.id != GID_INDY3)
		return;
	// Taken before the operand is read, so that it marks the place just past the opcode byte, as
	// in o3_waitForSentence.
	const uint32 after = codeOffset();
	Actor *a = derefActor(getVarOrDirectByte(0x80), "o3_waitForActor");
	if (a->_moving)
		rewindAndBreak(after);
}

void QuarnEngine_v3::o3_waitForSentence() {
	const bool queued = _sentenceNum > 0 && _sentence[_sentenceNum - 1].freezeCount == 0;
	if (queued || isScriptInUse(VAR(VAR_SENTENCE_SCRIPT)))
		rewindAndBreak(codeOffset());
}

void QuarnEngine_v4::o4_ifState() {
	const int object = getVarOrDirectWord(0x80);
	int state = getVarOrDirectByte(0x40);
	// A correction of the original data: this test compares with state 0.
	if (_game.id == GID_INDY3 && object == 367 && currentSlotNumber() == 363 && _currentRoom == 25 &&
	    enhancementEnabled(0x02))
		state = 0;
	// Equality falls through to the next instruction; a mismatch takes the jump.
	jumpRelative(getState(object) == state);
}

void QuarnEngine_v4::o4_ifNotState() {
	const int object = getVarOrDirectWord(0x80);
	const int state = getVarOrDirectByte(0x40);
	jumpRelative(getState(object) != state);
}

void QuarnEngine_v4::o4_pickupObject() {
	const int object = getVarOrDirectWord(0x80);
	if (!takeIntoInventory(object, "pickupObjectOld"))
		return;
	// An object already held does not get this far, since takeIntoInventory refuses it. The
	// inventory script comes last and finds owner, class and state set.
	putClass(object, 32, true);
	putState(object, 1);
	clearDrawObjectQue();
	runInventoryScript(1);
}

bool QuarnEngine_v4::takeIntoInventory(int object, const char *name) {
	if (object < 1)
		error("%s received invalid index %d (script %d)", name, object, currentSlotNumber());
	if (getObjectIndex(object) == -1 || whereIsObject(object) == WIO_INVENTORY)
		return false;
	addObjectToInventory(object, _roomResource);
	markObjectRectAsDirty(object);
	putOwner(object, VAR(VAR_EGO));
	return true;
}

void QuarnEngine_v4::o4_oldRoomEffect() {
	// The sub-opcode replaces _opcode so that the 0x80 test below looks at it: 0x03 takes a
	// literal word, 0x83 a variable.
	_opcode = fetchScriptByte();
	if ((_opcode & 0x1F) != 3)
		return;
	const int a = getVarOrDirectWord(0x80);
	if (_game.platform == Common::kPlatformFMTowns && _game.version == 3 && a == 4) {
		if (_textSurface.getPixels())
			_textSurface.fillRect(Common::Rect(_textSurface.w, _textSurface.h), 0);
		if (_townsScreen)
			towns_clearLayer(1);
		return;
	}
	if (a == 0) {
		fadeIn(_newEffect);
	} else {
		// Kept for later in two halves: 0x8105 gives 0x05 and 0x81. Zero instead fades in at once.
		_switchRoomEffect = a & 0xFF;
		_switchRoomEffect2 = (a >> 8) & 0xFF;
	}
}

} // namespace Quarn
