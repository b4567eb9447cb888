// The version-6 instructions that set up and print text in the text slots, one sub-opcode per
// instruction, and those that make actors talk, with the games' corrections of their talk.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"

namespace Quarn {

void QuarnEngine_v6::decodeParseString(int slot, bool withActor) {
	StringTab &st = _string[slot];
	const int sub = fetchScriptByte();
	switch (sub) {
		case 65: {
			const int y = pop();
			const int x = pop();
			st.xpos = (int16)x;
			st.ypos = (int16)y;
			st.overhead = false;
			break;
		}
		case 66:
			st.color = (byte)pop();
			break;
		case 67:
			st.right = (int16)pop();
			break;
		case 69:
			st.center = true;
			st.overhead = false;
			break;
		case 71:
			st.center = false;
			st.overhead = false;
			break;
		case 72:
			st.overhead = true;
			st.no_talk_anim = false;
			break;
		case 74:
			st.no_talk_anim = true;
			break;
		case 75: {
			int len = 0;
			const byte *text = inlineScriptText(len);
			const uint32 at = (uint32)(_scriptPointer - _scriptBase);
			printString(slot, text);
			stepOverInlineText(at, len);
			break;
		}
		case 254:
			st.loadDefault();
			if (withActor)
				_actorToPrintStrFor = pop() & 0xFF;
			break;
		case 255:
			st.saveDefault();
			break;
		default:
			error("decodeParseString: default case 0x%x", sub);
	}
}

void QuarnEngine_v6::o6_printLine() {
	_actorToPrintStrFor = 0xFF;
	decodeParseString(0, false);
}

void QuarnEngine_v6::o6_printText() {
	decodeParseString(1, false);
}

void QuarnEngine_v6::o6_printDebug() {
	decodeParseString(2, false);
}

void QuarnEngine_v6::o6_printSystem() {
	decodeParseString(3, false);
}

void QuarnEngine_v6::o6_printActor() {
	decodeParseString(0, true);
}

void QuarnEngine_v6::o6_printEgo() {
	// The ego goes on the stack only for the sub-opcode that takes it: pushed before any
	// other, it would stay behind on every instruction of the sequence, or be taken as the
	// sub-opcode's own operand.
	if (_scriptPointer < _scriptEnd && *_scriptPointer == 254)
		push(VAR(VAR_EGO));
	decodeParseString(0, true);
}

void QuarnEngine_v6::talkInstruction(bool ego) {
	if (_talkWaitPending) {
		if (VAR(VAR_HAVE_MSG) != 0) {
			rewindAndYield(1);
			return;
		}
		_talkWaitPending = false;
		_scriptPointer += resourceStringLength(nullptr) + 1;
		return;
	}
	if (_game.id == GID_SAMNMAX && _roomResource == 11 && runningSlotNumber() == 67 && getOwner(70) != 2 &&
	    !readVar(0x8000 + 67) && !readVar(0x8000 + 39) && readVar(0x8000 + 12) == 1 && !getClass(126, 6) &&
	    enhancementEnabled(0x80) && VAR(VAR_HAVE_MSG) != 0) {
		rewindAndYield(1);
		return;
	}
	// The ego's number is read only now, so that a wait above leaves nothing on the stack.
	_actorToPrintStrFor = (ego ? VAR(VAR_EGO) : pop()) & 0xFF;

	int len = 0;
	const byte *text = inlineScriptText(len);
	const uint32 at = (uint32)(_scriptPointer - _scriptBase);
	if (_game.id == GID_TENTACLE && runningSlotNumber() == 307 && VAR(VAR_EGO) != 2 && _actorToPrintStrFor == 2 &&
	    enhancementEnabled(0x2)) {
		_scriptPointer += len + 1;
		return;
	}
	_string[0].loadDefault();
	actorTalk(text);
	if (_game.id == GID_TENTACLE && runningSlotNumber() == 9 && _currentScript != 0xFF &&
	    _localVars[_currentScript][0] == 216 && _actorToPrintStrFor == 4 && enhancementEnabled(0x80)) {
		// Again at once, in the form that waits for this line to end.
		if (*_scriptBaseCell != _scriptBase)
			rebaseScriptPointer();
		_scriptPointer = _scriptBase + at - 1;
		_talkWaitPending = true;
		return;
	}
	stepOverInlineText(at, len);
}

void QuarnEngine_v6::o6_talkActor() {
	talkInstruction(false);
}

void QuarnEngine_v6::o6_talkEgo() {
	talkInstruction(true);
}

void QuarnEngine_v6::o6_stopTalking() {
	stopTalk();
}

} // namespace Quarn
