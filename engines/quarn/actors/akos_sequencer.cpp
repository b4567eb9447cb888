// The AKOS limb programs: each limb steps through its AKSQ sequence once per animation tick,
// running the commands between its cels, and the effects they ask for wait in the engine's
// command queue until the frame's actor pass empties it, newest first.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_akos.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// Codes from 0xC000 up are commands. Each is stored as two bytes, high byte first, while its
// 16-bit operands are low byte first. A new one needs its size in codeLength and a case in
// runCommand, and an entry in endsRun if a limb may rest on it.
enum {
	kCmdEmpty = 0xC001,
	kCmdSetVar = 0xC010,
	kCmdSound = 0xC015,
	kCmdIfSoundVarRunning = 0xC016,
	kCmdIfSoundVarNotRunning = 0xC017,
	kCmdIfSoundRunning = 0xC018,
	kCmdIfSoundNotRunning = 0xC019,
	kCmdLayers = 0xC020,
	kCmdLayersCond = 0xC021,
	kCmdLayersCondMove = 0xC022,
	kCmdLayersMove = 0xC025,
	kCmdJump = 0xC030,
	kCmdJumpIfVarClear = 0xC031,
	kCmdAddVar = 0xC040,
	kCmdSoundFlags = 0xC042,
	kCmdSoundVarFlags = 0xC044,
	kCmdSetUserCondition = 0xC045,
	kCmdTestUserCondition = 0xC046,
	kCmdSetTalkCondition = 0xC047,
	kCmdTestTalkCondition = 0xC048,
	kCmdNop = 0xC050,
	kCmdIncVar0 = 0xC060,
	kCmdSound0 = 0xC061,
	kCmdJumpIfEqual = 0xC070, // to 0xC075
	kCmdStartAnim = 0xC080,
	kCmdStartAnimVar = 0xC081,
	kCmdRandom = 0xC082,
	kCmdForceClip = 0xC083,
	kCmdStartAnimInActor = 0xC084,
	kCmdSetVarInActor = 0xC085,
	kCmdHide = 0xC086,
	kCmdDrawOffsets = 0xC087,
	kCmdJumpTable = 0xC088,
	kCmdSoundHE60 = 0xC089,
	kCmdFlip = 0xC08A,
	kCmdNop8B = 0xC08B,
	kCmdNop8C = 0xC08C,
	kCmdNop8D = 0xC08D,
	kCmdEndSeq = 0xC08E,
	kCmdIfEqual = 0xC090, // to 0xC095
	kCmdEndIf = 0xC09F,
	kCmdTalk = 0xC0A0,
	kCmdJumpIfTalking = 0xC0A1,
	kCmdJumpIfNotTalking = 0xC0A2,
	kCmdTalkVar = 0xC0A3,
	kCmdJumpIfTalkActor = 0xC0A4,
	kCmdJumpIfNoTalkActor = 0xC0A5,
	kCmdStop = 0xC0FF,
};

// The queue's commands.
enum {
	// kCmdSoundHE60 reaches 7, 8 and 9 by adding 6 to its operand, so these values can't be
	// renumbered on their own.
	kQueHide = 1,
	kQueSound = 3,
	kQueStartAnim = 4,
	kQueForceClip = 5,
	kQueDrawOffsets = 6,
	kQueNothing = 7,
	kQueTalk = 8,
	kQueSoundFlags = 9,
};

// True for the codes a limb may rest on until the next tick: the cels, one-byte or 0x8000 to
// 0xBFFF, and the commands that end a run.
bool endsRun(uint16 code) {
	return code < 0x80 || (code >= 0x8000 && code < 0xC000) || code == kCmdEmpty || code == kCmdLayers ||
	       code == kCmdLayersCond || code == kCmdLayersCondMove || code == kCmdLayersMove || code == kCmdEndSeq ||
	       code == kCmdStop;
}

// var compared with value by the six comparisons, in the order of the codes.
bool compare(int which, int var, int value) {
	// which is the code's distance from the first of its group: 0xC073 - 0xC070 = 3 tests var <=
	// value. The callers admit only 0 to 5, so default is the sixth comparison.
	switch (which) {
		case 0:
			return var == value;
		case 1:
			return var != value;
		case 2:
			return var < value;
		case 3:
			return var <= value;
		case 4:
			return var > value;
		default:
			return var >= value;
	}
}

// The code at p with its size; false when it lies outside the block.
bool readCode(const AkosBlock &aksq, int64 p, uint16 &code, int &size) {
	// The second byte is checked only once the first asks for it, as a one-byte code may be the
	// last byte of the block.
	if (!aksq.holds(p, 1))
		return false;
	code = aksq.data[p];
	size = 1;
	// Bit 7 marks a two-byte code: 0x25 alone is code 0x25, while 0xC0 0x30 is 0xC030. So no code
	// from 0x80 to 0x7FFF ever comes out of here.
	if (code & 0x80) {
		if (!aksq.holds(p, 2))
			return false;
		code = READ_BE_UINT16(aksq.data + p);
		size = 2;
	}
	return true;
}

// The bytes of a layered draw's layers from p: each x, y and a one- or two-byte cel.
int64 layersLength(const AkosBlock &aksq, int64 p) {
	const byte *const q = aksq.data;
	// When the block ends early, the length returned still covers the missing byte, so that a
	// check of the whole command against the block fails.
	if (!aksq.holds(p, 1))
		return 1;
	const int count = q[p];
	int64 n = 1;
	for (int i = 0; i < count; ++i) {
		if (!aksq.holds(p + n + 4, 1))
			return n + 5;
		// The cel follows two bytes of x and two of y, and its bit 7 adds a byte. A count of 2
		// with a one-byte and a two-byte cel gives 1 + 5 + 6 = 12.
		n += (q[p + n + 4] & 0x80) ? 6 : 5;
	}
	return n;
}

// The bytes a code at p takes, operands included.
int64 codeLength(const AkosBlock &aksq, int64 p, uint16 code, int size, bool he60) {
	// The sizes must agree with the operand offsets that runCommand reads. A wrong one would make
	// the limb run operand bytes as code.
	const byte *const q = aksq.data;
	if (size == 1 || code < 0xC000)
		return size;
	// Two bytes each of code, jump target and compared value, and one for the variable's number.
	// The kCmdIfEqual group has no target, hence 5.
	if ((code >= kCmdJumpIfEqual && code <= kCmdJumpIfEqual + 5))
		return 7;
	if (code >= kCmdIfEqual && code <= kCmdIfEqual + 5)
		return 5;
	switch (code) {
		case kCmdSetVar:
		case kCmdIfSoundVarRunning:
		case kCmdIfSoundVarNotRunning:
		case kCmdIfSoundRunning:
		case kCmdIfSoundNotRunning:
		case kCmdJumpIfVarClear:
		case kCmdAddVar:
			return 5;
		case kCmdSound:
		case kCmdSoundFlags:
		case kCmdSoundVarFlags:
		case kCmdNop:
		case kCmdStartAnim:
		case kCmdStartAnimVar:
		case kCmdForceClip:
		case kCmdJumpTable:
		case kCmdNop8C:
		case kCmdNop8D:
		case kCmdTalkVar:
			return 3;
		case kCmdLayers:
			return 2 + layersLength(aksq, p + 2);
		case kCmdLayersMove:
			return 6 + layersLength(aksq, p + 6);
		case kCmdLayersCond:
		case kCmdLayersCondMove:
		case kCmdSetUserCondition:
		case kCmdTestUserCondition:
		case kCmdSetTalkCondition:
		case kCmdTestTalkCondition:
			// These carry their own length in byte 2, counted from the start of the code.
			return aksq.holds(p + 2, 1) ? q[p + 2] : 2;
		case kCmdJump:
		case kCmdStartAnimInActor:
		case kCmdFlip:
		case kCmdEndSeq:
		case kCmdTalk:
		case kCmdJumpIfTalking:
		case kCmdJumpIfNotTalking:
		// These two jump to a target in bytes 2 and 3 like their neighbours: a length of 2
		// would run the target's bytes as code when the jump is not taken.
		case kCmdJumpIfTalkActor:
		case kCmdJumpIfNoTalkActor:
			return 4;
		case kCmdSetVarInActor:
		case kCmdDrawOffsets:
		case kCmdNop8B:
			return 6;
		case kCmdRandom:
			return 7;
		case kCmdSoundHE60:
			return he60 ? 8 : 6;
		default:
			return 2;
	}
}

} // namespace

// ---- The command queue ----

void QuarnEngine::akos_queCommand(byte cmd, Actor *a, int param1, int param2) {
	// Raising the position first leaves entry 0 unused, so position 0 means an empty queue.
	++_akosQueuePos;
	checkRange(0, _akosQueuePos, 31, "akos_queCommand: _akosQueuePos");
	AkosQueueEntry &e = _akosQueue[_akosQueuePos];
	e.cmd = cmd;
	e.actor = a->_number;
	// Operands read as unsigned words regain their sign here: 0xFFF6 becomes -10.
	e.param1 = (int16)param1;
	e.param2 = (int16)param2;
}

// Newest first means that the earliest request has the last word: when clips 1 and then 2 are
// queued for one actor, 2 is set first and 1 remains.
void QuarnEngine::akos_processQueue() {
	while (_akosQueuePos > 0) {
		// The entry is copied and released before it runs, so an effect that queues another
		// command can't overwrite the one in hand. The new command runs next, in this same loop.
		const AkosQueueEntry e = _akosQueue[_akosQueuePos--];
		Actor *a = derefActor(e.actor, "akos_processQueue");
		switch (e.cmd) {
			case kQueHide:
				a->putActor(0, 0, 0);
				break;
			case kQueSound:
				// Without a sound object the request is dropped, but its entry is still used up.
				if (_sound)
					_sound->addSoundToQueue(e.param1, 0, -1, 0);
				break;
			case kQueStartAnim:
				a->startAnimActor(e.param1);
				break;
			case kQueForceClip:
				a->_forceClip = (byte)e.param1;
				break;
			case kQueDrawOffsets:
				a->_heOffsX = e.param1;
				a->_heOffsY = e.param2;
				break;
			case kQueNothing:
				break;
			case kQueTalk: {
				// Only ActorHE has a talk queue, and the cast below is valid only in the HE games.
				if (!_game.heversion)
					break;
				ActorHE *he = static_cast<ActorHE *>(a);
				if (e.param1 < 0 || e.param1 >= ActorHE::kTalkQueueSize) {
					warning("akos_processQueue: talk queue entry %d of actor %d out of range", e.param1, a->_number);
					break;
				}
				const ActorHE::TalkQueueEntry &t = he->_heTalkQueue[e.param1];
				// The position, the colour and the speaker are set first, because actorTalk is
				// given nothing but the text.
				a->_talkPosX = t.posX;
				a->_talkPosY = t.posY;
				a->_talkColor = (byte)t.color;
				_actorToPrintStrFor = a->_number;
				actorTalk(t.sentence);
				break;
			}
			// Differs from kQueSound only in the last argument, 4 instead of 0.
			case kQueSoundFlags:
				if (_sound)
					_sound->addSoundToQueue(e.param1, 0, -1, 4);
				break;
			default:
				error("akos_queCommand(%d,%d,%d,%d)", e.cmd, e.actor, e.param1, e.param2);
		}
	}
}

// ---- The limb programs ----

byte AkosCostumeLoader::increaseAnims(Actor *a) {
	// The |= calls the step for each limb in use, even after one has reported a change. A || would
	// stop at the first and freeze the limbs after it.
	bool changed = false;
	for (int limb = 0; limb < 16; ++limb)
		if (a->_cost.limbKind[limb])
			changed |= akos_increaseAnim(a, limb);
	return changed;
}

// Moves one limb to its next resting code: steps off the cel shown last, runs commands until a
// cel, an ending command or a taken jump, then stores the position. The result says whether the
// limb needs drawing again. The position is stored only at the end, so a run that fails on a bad
// read or jump leaves the limb where it was, though the effects it queued stay queued.
bool AkosCostumeLoader::akos_increaseAnim(Actor *a, int limb) {
	CostumeData &cost = a->_cost;
	const AkosBlock &aksq = _blocks.aksq;
	const bool he60 = _vm->_game.heversion == 60;
	const uint16 old = cost.animPos[limb];
	int64 pos = old;
	bool skip = false, redraw = false;

	// Without this step the loop below would meet the old cel at once and the limb would never
	// advance.
	if (!stepPastCel(a, limb, pos, redraw))
		return false;
	// A program that reaches no cel within as many steps as it has bytes never would.
	for (uint32 budget = aksq.size + 1;; --budget) {
		if (!budget) {
			warning("Costume %d: limb %d's program reaches no cel; the limb stops", _costumeId, limb);
			// Kind 0 takes the limb out of increaseAnims, so the warning isn't repeated each tick.
			cost.limbKind[limb] = 0;
			return true;
		}
		uint16 code;
		int size;
		if (!readCode(aksq, pos, code, size))
			return readsPast(limb, pos);
		const int64 len = codeLength(aksq, pos, code, size, he60);
		// While skipping, cels and commands alike are passed over by their length without effect.
		if (skip || (code >= 0x8000 && code < 0xC000) || code < 0x80) {
			const bool cel = code < 0xC000;
			if (!skip && cel)
				break;
			// The first kCmdEndIf ends the skipping. Conditions passed over on the way aren't
			// counted, so an inner one's end also ends the outer skip.
			if (code == kCmdEndIf)
				skip = false;
			pos += len;
			wrapLimb(cost, limb, pos);
			continue;
		}
		// runCommand reads operands through bare pointers, so the whole command must lie in the
		// block before it runs.
		if (!aksq.holds(pos, len))
			return readsPast(limb, pos);
		CommandResult r;
		runCommand(a, limb, pos, code, r);
		redraw |= r.redraw;
		skip |= r.skip;
		if (r.ends)
			break;
		// A taken jump ends this tick's run at its target, and the code there is what the limb
		// rests on.
		if (r.target >= 0) {
			if (!aksq.holds(r.target, 1)) {
				warning("Costume %d: limb %d jumps to %d, past its AKSQ block", _costumeId, limb, (int)r.target);
				return false;
			}
			pos = r.target;
			break;
		}
		pos += len;
		wrapLimb(cost, limb, pos);
	}

	uint16 code;
	int size;
	if (!readCode(aksq, pos, code, size))
		return readsPast(limb, pos);
	// After a jump the target hasn't been looked at yet. One that lands on a command such as
	// kCmdSetVar is fatal here.
	if (!endsRun(code))
		error("Ending with undefined uSweat token %X", code);
	cost.animPos[limb] = (uint16)pos;
	// A limb that comes back to the same position counts as unchanged, unless a command asked for
	// a redraw.
	return redraw || pos != old;
}

// Returns false so that a caller can warn and leave in one statement: for stepPastCel that means
// failure, for akos_increaseAnim no change.
bool AkosCostumeLoader::readsPast(int limb, int64 at) const {
	warning("Costume %d: limb %d's program reads past its AKSQ block at %d", _costumeId, limb, (int)at);
	return false;
}

// Only kinds 2 and 3 are held between start and end. The end is inclusive: with start 10 and end
// 14, position 14 stays and 15 goes back to 10.
void AkosCostumeLoader::wrapLimb(const CostumeData &cost, int limb, int64 &pos) {
	const byte kind = cost.limbKind[limb];
	if ((kind == 2 || kind == 3) && pos > cost.animEnd[limb])
		pos = cost.animStart[limb];
}

// Leaves pos unchanged for the kinds not named here. False means that the code couldn't be read,
// and the tick is given up for this limb.
bool AkosCostumeLoader::stepPastCel(Actor *a, int limb, int64 &pos, bool &redraw) {
	const CostumeData &cost = a->_cost;
	const AkosBlock &aksq = _blocks.aksq;
	uint16 code;
	int size;
	switch (cost.limbKind[limb]) {
		case 2:
		case 3:
			// Kind 3 plays once: at its end it stays on the last code, where kind 2 wraps to the
			// start.
			if (cost.limbKind[limb] == 3 && pos == cost.animEnd[limb])
				return true;
			if (!readCode(aksq, pos, code, size))
				return readsPast(limb, pos);
			pos += size;
			wrapLimb(cost, limb, pos);
			return true;
		case 6:
		case 8:
			if (!readCode(aksq, pos, code, size))
				return readsPast(limb, pos);
			// What these show can change with a condition while the position stays the same, so
			// the redraw is asked for explicitly.
			if (code == kCmdLayersCond || code == kCmdLayersCondMove ||
			    (code >= kCmdSetUserCondition && code <= kCmdTestTalkCondition))
				redraw = true;
			if (code == kCmdEndSeq) {
				if (!aksq.holds(pos + 2, 2))
					return readsPast(limb, pos);
				// The queue does nothing with this command, but it takes one of the frame's 31
				// entries.
				_vm->akos_queCommand(kQueNothing, a, READ_LE_UINT16(aksq.data + pos + 2), 0);
			}
			pos += codeLength(aksq, pos, code, size, _vm->_game.heversion == 60);
			return true;
		default:
			return true;
	}
}

// Carries out one command and reports through r what the caller must do: end the run, jump, skip
// or redraw. It never moves the limb itself. The caller must have checked that the command's bytes
// lie in the block.
void AkosCostumeLoader::runCommand(Actor *a, int limb, int64 pos, uint16 code, CommandResult &r) {
	QuarnEngine &vm = *_vm;
	CostumeData &cost = a->_cost;
	const AkosBlock &akfo = _blocks.akfo;
	const byte *const q = _blocks.aksq.data;
	const byte *p = q + pos;
	const bool he60 = vm._game.heversion == 60;
	// Null outside the HE games, so the condition and talk commands below test it first.
	ActorHE *he = vm._game.heversion ? static_cast<ActorHE *>(a) : nullptr;
	// Takes a position in the block, not a variable number: var(pos + 4) is the value of the
	// variable whose number stands in byte 4.
	auto var = [&](int64 at) { return a->getAnimVar(q[at]); };
	// An index outside the actor's 32 sounds gives -1, which counts as not running and is never
	// queued.
	auto sound = [&](int index) { return index >= 0 && index < 32 ? (int)a->_sound[index] : -1; };
	auto running = [&](int index) {
		const int s = sound(index);
		return s >= 0 && vm._sound && vm._sound->isSoundRunning(s);
	};
	auto talkActor = [&]() { return *vm.roleVar(vm.VAR_TALK_ACTOR, "VAR_TALK_ACTOR", __FILE__, __LINE__); };

	if (code >= kCmdJumpIfEqual && code <= kCmdJumpIfEqual + 5) {
		// C0 72 34 00 03 05 00 jumps to 0x34 when variable 3 is below 5.
		if (compare(code - kCmdJumpIfEqual, var(pos + 4), (int16)READ_LE_UINT16(p + 5)))
			r.target = READ_LE_UINT16(p + 2);
		return;
	}
	if (code >= kCmdIfEqual && code <= kCmdIfEqual + 5) {
		// Here the value stands before the variable's number, unlike in the jumps above. A failed
		// comparison skips ahead to kCmdEndIf.
		if (!compare(code - kCmdIfEqual, var(pos + 4), (int16)READ_LE_UINT16(p + 2)))
			r.skip = true;
		return;
	}
	switch (code) {
		case kCmdEmpty:
		case kCmdLayers:
		case kCmdLayersMove:
		case kCmdEndSeq:
		case kCmdStop:
			r.ends = true;
			break;
		case kCmdLayersCond:
		case kCmdLayersCondMove:
			r.redraw = true;
			r.ends = true;
			break;
		case kCmdSetVar:
			a->setAnimVar(p[4], (int16)READ_LE_UINT16(p + 2));
			break;
		case kCmdSound: {
			// HE 60 counts the sounds from 1, the others from 0. A number outside the range is
			// ignored.
			const int n = p[2] - (he60 ? 1 : 0);
			if (n >= 0 && n <= 23)
				vm.akos_queCommand(kQueSound, a, a->_sound[n], 0);
			break;
		}
		case kCmdIfSoundVarRunning:
			if (running(var(pos + 4)))
				r.target = READ_LE_UINT16(p + 2);
			break;
		case kCmdIfSoundVarNotRunning:
			if (!running(var(pos + 4)))
				r.target = READ_LE_UINT16(p + 2);
			break;
		case kCmdIfSoundRunning:
			if (running(p[4]))
				r.target = READ_LE_UINT16(p + 2);
			break;
		case kCmdIfSoundNotRunning:
			if (!running(p[4]))
				r.target = READ_LE_UINT16(p + 2);
			break;
		case kCmdJump:
			r.target = READ_LE_UINT16(p + 2);
			// The German release's costume 352 jumps too far in room 21.
			if (vm._game.id == GID_HE_ANY && vm._language == Common::kLangGerman && vm._currentRoom == 21 &&
			    a->_costume == 352 && r.target == 846)
				r.target = cost.animStart[limb];
			break;
		case kCmdJumpIfVarClear:
			// The jump is taken when the variable is not zero, and clears it, so one setting gives
			// one jump.
			if (var(pos + 4)) {
				a->setAnimVar(p[4], 0);
				r.target = READ_LE_UINT16(p + 2);
			}
			break;
		case kCmdAddVar:
			a->setAnimVar(p[4], var(pos + 4) + (int16)READ_LE_UINT16(p + 2));
			break;
		case kCmdSoundFlags:
			if (sound(p[2]) >= 0)
				vm.akos_queCommand(kQueSoundFlags, a, sound(p[2]), 0);
			break;
		case kCmdSoundVarFlags:
			if (sound(var(pos + 2)) >= 0)
				vm.akos_queCommand(kQueSoundFlags, a, sound(var(pos + 2)), 0);
			break;
		case kCmdSetUserCondition:
			if (he)
				he->setUserCondition(p[3], var(pos + 4));
			break;
		case kCmdTestUserCondition:
			// The answer goes into an animation variable, where a later compare command can test
			// it.
			if (he)
				a->setAnimVar(p[4], he->isUserConditionSet(p[3]));
			break;
		case kCmdSetTalkCondition:
			if (he)
				he->setTalkCondition(p[3]);
			break;
		case kCmdTestTalkCondition:
			if (he)
				a->setAnimVar(p[4], he->isTalkConditionSet(p[3]));
			break;
		case kCmdIncVar0:
			a->setAnimVar(0, a->getAnimVar(0) + 1);
			break;
		case kCmdSound0:
			vm.akos_queCommand(kQueSound, a, a->_sound[0], 0);
			break;
		case kCmdStartAnim:
			vm.akos_queCommand(kQueStartAnim, a, p[2], 0);
			break;
		case kCmdStartAnimVar:
			vm.akos_queCommand(kQueStartAnim, a, var(pos + 2), 0);
			break;
		case kCmdRandom:
			a->setAnimVar(p[6],
			              vm._rnd.getRandomNumberRngSigned((int16)READ_LE_UINT16(p + 2), (int16)READ_LE_UINT16(p + 4)));
			break;
		case kCmdForceClip:
			vm.akos_queCommand(kQueForceClip, a, p[2], 0);
			break;
		case kCmdStartAnimInActor: {
			// Both the other actor's number and the animation come from this actor's variables.
			Actor *other = vm.derefActor(var(pos + 2), "akos_increaseAnim:29");
			vm.akos_queCommand(kQueStartAnim, other, var(pos + 3), 0);
			break;
		}
		case kCmdSetVarInActor: {
			Actor *other = vm.derefActor(var(pos + 2), "akos_increaseAnim:9");
			// Takes effect at once rather than through the queue, and byte 3 is the variable's
			// number itself, not a variable to read.
			other->setAnimVar(p[3], (int16)READ_LE_UINT16(p + 4));
			break;
		}
		case kCmdHide:
			vm.akos_queCommand(kQueHide, a, 0, 0);
			break;
		case kCmdDrawOffsets:
			vm.akos_queCommand(kQueDrawOffsets, a, READ_LE_UINT16(p + 2), READ_LE_UINT16(p + 4));
			break;
		case kCmdJumpTable: {
			// The variable counts from 1: with a table of 10 bytes, values 1 to 5 pick its five
			// two-byte targets and anything else is fatal.
			const int v = var(pos + 2) - 1;
			if (!akfo)
				error("akos_increaseAnim: no AKFO table");
			if (v < 0 || v >= (int)(akfo.size / 2))
				error("akos_increaseAnim: invalid jump value %d", v);
			r.target = READ_LE_UINT16(akfo.data + 2 * v);
			break;
		}
		case kCmdSoundHE60: {
			// Other versions pass over this command, which is two bytes shorter there.
			if (!he60)
				break;
			const int n = p[2] - 1;
			const int k = p[4];
			if (k < 1 || k > 3)
				error("akos_increaseAnim:8 invalid code %d", k);
			// k of 1 to 3 becomes queue command 7 to 9.
			if (n >= 0 && n <= 7)
				vm.akos_queCommand(k + 6, a, a->_sound[n], p[6]);
			break;
		}
		case kCmdFlip:
			a->_flip = READ_LE_UINT16(p + 2) != 0;
			break;
		case kCmdNop:
		case kCmdNop8B:
		case kCmdNop8C:
		case kCmdNop8D:
		case kCmdEndIf:
			break;
		case kCmdTalk:
			vm.akos_queCommand(kQueTalk, a, p[2], 0);
			break;
		case kCmdJumpIfTalking:
			if (he && he->_heIsTalking)
				r.target = READ_LE_UINT16(p + 2);
			break;
		case kCmdJumpIfNotTalking:
			// Outside the HE games no actor counts as talking, so this jump is always taken there.
			if (!he || !he->_heIsTalking)
				r.target = READ_LE_UINT16(p + 2);
			break;
		case kCmdTalkVar:
			vm.akos_queCommand(kQueTalk, a, var(pos + 2), 0);
			break;
		case kCmdJumpIfTalkActor:
			if (talkActor() != 0)
				r.target = READ_LE_UINT16(p + 2);
			break;
		case kCmdJumpIfNoTalkActor:
			if (talkActor() == 0)
				r.target = READ_LE_UINT16(p + 2);
			break;
		default:
			error("Undefined uSweat token %X", code);
	}
}

} // namespace Quarn
