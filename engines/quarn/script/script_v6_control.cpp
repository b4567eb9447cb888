// The stack machine's script control: starting, stopping and asking after scripts, cutscenes
// and overrides, freezing, giving up the frame, delays, waits and queued sentences. A wait
// that holds moves the pointer back (to its opcode, or by the offset in its code) and yields,
// so the whole instruction runs again in the next frame.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"

namespace Quarn {

namespace {

enum { kMovingTurn = 4 };

} // namespace

int QuarnEngine_v6::runningSlotNumber() const {
	return _currentScript != 0xFF ? _slots[_currentScript].number : 0;
}

void QuarnEngine_v6::moveByOffset(int offset) {
	// Damaged code may aim anywhere; the pointer never leaves the resource that holds it.
	const long target = (long)(_scriptPointer - _scriptBase) + offset;
	if (target < 0 || target > (long)(_scriptEnd - _scriptBase))
		error("Jump to offset %ld leaves the script's code of %ld bytes", target, (long)(_scriptEnd - _scriptBase));
	_scriptPointer += offset;
}

void QuarnEngine_v6::rewindAndYield(int bytes) {
	// An offset, not a pointer: the code may have moved since the instruction began.
	moveByOffset(-bytes);
	yieldTurn();
}

void QuarnEngine_v6::o6_startScript() {
	int32 args[kNumLocals];
	popArgumentList(args, kNumLocals);
	const int script = pop();
	const int flags = pop();
	if (_game.id == GID_TENTACLE && _roomResource == 13 && runningSlotNumber() == 21 && script == 106 &&
	    args[0] == 91 && enhancementEnabled(0x80))
		return;
	// The called script runs on its own; the caller goes on in the next frame.
	if (_game.id == GID_SAMNMAX && _roomResource == 59 && runningSlotNumber() == 201 && script == 48 &&
	    enhancementEnabled(0x80))
		yieldTurn();
	runScript(script, (flags & 1) != 0, (flags & 2) != 0, args);
}

void QuarnEngine_v6::o6_startScriptQuick() {
	int32 args[kNumLocals];
	popArgumentList(args, kNumLocals);
	runScript(pop(), false, false, args);
}

void QuarnEngine_v6::o6_startScriptQuick2() {
	int32 args[kNumLocals];
	popArgumentList(args, kNumLocals);
	runScript(pop(), false, true, args);
}

void QuarnEngine_v6::o6_startObject() {
	int32 args[kNumLocals];
	popArgumentList(args, kNumLocals);
	const int entry = pop();
	const int object = pop();
	const int flags = pop();
	runObjectScript(object, entry, (flags & 1) != 0, (flags & 2) != 0, args);
}

void QuarnEngine_v6::o6_startObjectQuick() {
	int32 args[kNumLocals];
	popArgumentList(args, kNumLocals);
	const int entry = pop();
	const int object = pop();
	runObjectScript(object, entry, false, true, args);
}

void QuarnEngine_v6::o6_jumpToScript() {
	int32 args[kNumLocals];
	popArgumentList(args, kNumLocals);
	const int script = pop();
	const int flags = pop();
	stopObjectCode();
	runScript(script, (flags & 1) != 0, (flags & 2) != 0, args);
}

void QuarnEngine_v6::o6_stopObjectCode() {
	stopObjectCode();
}

void QuarnEngine_v6::o6_stopScript() {
	const int script = pop();
	if (script == 0)
		stopObjectCode();
	else
		stopScript(script);
}

void QuarnEngine_v6::o6_stopObjectScript() {
	stopObjectScript(pop());
}

void QuarnEngine_v6::o6_isScriptRunning() {
	push(isScriptRunning(pop()) ? 1 : 0);
}

void QuarnEngine_v6::o6_isRoomScriptRunning() {
	push(isRoomScriptRunning(pop()) ? 1 : 0);
}

void QuarnEngine_v6::o6_cutscene() {
	int32 args[kNumLocals];
	popArgumentList(args, kNumLocals);
	beginCutscene(args);
}

void QuarnEngine_v6::o6_endCutscene() {
	endCutscene();
}

void QuarnEngine_v6::o6_beginOverride() {
	beginOverride();
}

void QuarnEngine_v6::o6_endOverride() {
	endOverride();
}

void QuarnEngine_v6::o6_freezeUnfreeze() {
	const int flag = pop();
	if (flag)
		freezeScripts(flag);
	else
		unfreezeScripts();
}

void QuarnEngine_v6::o6_breakHere() {
	yieldTurn();
}

void QuarnEngine_v6::delayAndYield(int32 ticks) {
	ScriptSlot &s = _slots[_currentScript];
	s.delay = ticks;
	s.status = ssPaused;
	yieldTurn();
}

void QuarnEngine_v6::o6_delay() {
	delayAndYield((uint16)pop());
}

void QuarnEngine_v6::o6_delaySeconds() {
	delayAndYield(wrapMul(pop(), 60));
}

void QuarnEngine_v6::o6_delayMinutes() {
	delayAndYield((int32)(uint16)pop() * 3600);
}

void QuarnEngine_v6::o6_delayFrames() {
	ScriptSlot &s = _slots[_currentScript];
	// Only the first execution pops its count; the repeats count it down.
	if (s.delayFrames == 0)
		s.delayFrames = (uint16)pop();
	else
		--s.delayFrames;
	if (s.delayFrames != 0)
		rewindAndYield(1);
}

void QuarnEngine_v6::o6_wait() {
	const int subop = fetchScriptByte();
	int offset = 0;
	const bool byOffset = subop == 168 || subop == 226 || subop == 232;
	bool waits;
	switch (subop) {
		case 168: {
			offset = fetchScriptWordSigned();
			const Actor *a = derefActor(pop(), "o6_wait:168");
			waits = a->_moving != 0;
			break;
		}
		case 169:
			waits = VAR(VAR_HAVE_MSG) != 0;
			break;
		case 170:
			waits = _camera.curX / 8 != _camera.destX / 8;
			break;
		case 171:
			if (_sentenceNum > 0 && _sentenceNum <= NUM_SENTENCE && _sentence[_sentenceNum - 1].freezeCount == 0)
				waits = true;
			else
				waits = isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
			break;
		case 226: {
			offset = fetchScriptWordSigned();
			const Actor *a = derefActor(pop(), "o6_wait:226");
			waits = a->isInCurrentRoom() && a->_needRedraw;
			break;
		}
		case 232: {
			offset = fetchScriptWordSigned();
			int actor = pop();
			// A multiple of 45 stands for the actor that the actor instructions chose last.
			if (actor % 45 == 0)
				actor = _actorOpsActor;
			const Actor *a = derefActor(actor, "o6_wait:232b");
			waits = a->isInCurrentRoom() && (a->_moving & kMovingTurn) != 0;
			break;
		}
		default:
			error("o6_wait: default case 0x%x", subop);
	}
	if (!waits)
		return;
	if (byOffset) {
		moveByOffset(offset);
		yieldTurn();
	} else {
		rewindAndYield(2);
	}
}

void QuarnEngine_v6::o6_doSentence() {
	const int objectB = pop();
	pop(); // a value the instruction carries and never uses
	const int objectA = pop();
	const int verb = pop();
	doSentence(verb, objectA, objectB);
}

void QuarnEngine_v6::o6_stopSentence() {
	_sentenceNum = 0;
	stopScript(VAR(VAR_SENTENCE_SCRIPT));
	clearInputState();
}

} // namespace Quarn
