// The version-5 tests, assignments and arithmetic. Arithmetic is on signed 32-bit values
// that wrap, done in unsigned form so that an overflow is defined.

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/script/instruction_rules.h"

#include <climits>

namespace Quarn {

namespace {

const uint32 kSpecialEditionTalkie = 0x40000;

// Truncating division; the one quotient that does not fit (the most negative number by -1)
// wraps to itself, as the multiplication would.
int32 wrapDiv(int32 a, int32 b) {
	if (b == 0)
		error("Divide by zero");
	if (a == INT32_MIN && b == -1)
		return INT32_MIN;
	return a / b;
}

} // namespace

// The tests, o5_subtract and o5_decrement have fast forms (script_v5_fast.cpp) for plain
// operands, which share their rules (instruction_rules.h): a game's correction added to one of
// them names the game there too.

uint QuarnEngine_v5::fetchVarWord() {
	return _game.version <= 2 ? fetchScriptByte() : fetchScriptWord();
}

void QuarnEngine_v5::o5_isEqual() {
	const uint varWord = fetchVarWord();
	int16 a = (int16)readVar(varWord);
	int16 b = (int16)getVarOrDirectWord(0x80);
	const int slotNr = currentSlotNumber();

	if ((_game.id == GID_MONKEY_EGA || _game.id == GID_MONKEY_VGA) && slotNr == 120 && VAR_ROOM != 0xFF &&
	    varWord == VAR_ROOM && b == 29) {
		if (a == 37 && enhancementEnabled(0x1))
			b = 37;
		else if (_game.id == GID_MONKEY_EGA && a == 48 && enhancementEnabled(0x2))
			b = 48;
	} else if (_game.id == GID_MONKEY2) {
		if (VAR_SOUNDCARD != 0xFF && varWord == VAR_SOUNDCARD && b == 5)
			b = a;
		if (_game.features & kSpecialEditionTalkie) {
			if (_roomResource == 48 && slotNr == 215 && varWord == 0x4000) {
				if (a == 550 && b == 530)
					b = 550;
				else if (a == 549 && b == 529)
					b = 549;
			} else if (_roomResource == 47 && slotNr == 218 && varWord == 0x4001 && a == b && (b == 7 || b == 13) &&
			           readVar(0x824C) == 1 && !ConfMan.getBool(Settings::kSpeechMute) &&
			           _scriptEnd - _scriptPointer >= 7) {
				// The bytes after this instruction's own jump word.
				const byte *next = _scriptPointer + 2;
				if (next[0] == 0x27 && next[1] == 0x01 && next[2] == 0x1D && !(next[3] == 0xFF && next[4] == 0x0A)) {
					if (readVar(516) == readVar(0x4001))
						writeVar(516, wrapAdd(readVar(516), 1));
					writeVar(0x4001, wrapAdd(readVar(0x4001), 1));
					jumpRelative(false);
					return;
				}
			}
		}
	} else if (_game.id == GID_MANIAC && _game.version == 2 && (_game.features & GF_DEMO) && b == 180 &&
	           isScriptRunning(173)) {
		b = 100;
	}
	jumpRelative(Rule::isEqual(a, b));
}

void QuarnEngine_v5::o5_isNotEqual() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(0x80);
	jumpRelative(Rule::isNotEqual(a, b));
}

void QuarnEngine_v5::o5_isGreater() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(0x80);
	jumpRelative(Rule::isGreater(a, b));
}

void QuarnEngine_v5::o5_isGreaterEqual() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(0x80);
	jumpRelative(Rule::isGreaterEqual(a, b));
}

void QuarnEngine_v5::o5_isLessEqual() {
	const uint varWord = fetchScriptWord();
	const int16 a = (int16)readVar(varWord);
	int16 b = (int16)getVarOrDirectWord(0x80);
	const int slotNr = currentSlotNumber();
	if (_game.id == GID_INDY3 && _game.platform == Common::kPlatformFMTowns && (slotNr == 200 || slotNr == 203) &&
	    _currentRoom == 70 && b == -256 && enhancementEnabled(0x1)) {
		jumpRelative(false);
		return;
	}
	if (_game.id == GID_LOOM && _game.version >= 4 && _language == Common::kLangEnglish && slotNr == 95 &&
	    VAR_MUSIC_TIMER != 0xFF && varWord == VAR_MUSIC_TIMER && b == 1708 && enhancementEnabled(0x8))
		b = 1815;
	jumpRelative(Rule::isLessEqual(a, b));
}

void QuarnEngine_v5::o5_equalZero() {
	const uint32 after = codeOffset();
	const uint varWord = fetchVarWord();
	const int a = readVar(varWord);
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine && currentSlotNumber() == 109 &&
	    enhancementEnabled(0x2) && varWord == 0x805C && a == 1 && VAR(VAR_HAVE_MSG) != 0) {
		rewindAndBreak(after);
		return;
	}
	jumpRelative(Rule::equalZero(a));
}

void QuarnEngine_v5::o5_notEqualZero() {
	const uint varWord = fetchVarWord();
	int a = readVar(varWord);
	const int slotNr = currentSlotNumber();

	if (_game.id == GID_MONKEY2 && enhancementEnabled(0x1) &&
	    (slotNr == 97 || (_roomResource == 22 && slotNr == 202) || (_roomResource == 2 && slotNr == 10002))) {
		const int ego = VAR(VAR_EGO);
		if (varWord == 0x8045 && a == 1) {
			if (getObjectOwner(519) == ego && readVar(0x8037) == 1 && readVar(0x816E) == 1 &&
			    getObjectOwner(295) != ego && readVar(0x8043) != 0 && readVar(0x8237) == 0)
				a = 0;
		} else if (varWord == 0x8046 && a == 0 && !(_game.features & kSpecialEditionTalkie)) {
			if (getObjectOwner(519) == ego && enhancementEnabled(0x80))
				a = 1;
		}
	} else if ((_game.id == GID_MONKEY_EGA || _game.id == GID_MONKEY_VGA || _game.id == GID_MONKEY) &&
	           _roomResource == 8 && slotNr == 10002 && varWord == 0x8141 && enhancementEnabled(0x80)) {
		a = a ? 0 : 1;
	}
	jumpRelative(Rule::notEqualZero(a));
}

void QuarnEngine_v5::o5_subtract() {
	getResultPos();
	const int a = getVarOrDirectWord(0x80);
	setResult(Rule::subtract(readVar(_resultVarNumber), a));
}

void QuarnEngine_v5::o5_multiply() {
	getResultPos();
	const int a = getVarOrDirectWord(0x80);
	setResult(wrapMul(readVar(_resultVarNumber), a));
}

void QuarnEngine_v5::o5_divide() {
	getResultPos();
	const int a = getVarOrDirectWord(0x80);
	setResult(wrapDiv(readVar(_resultVarNumber), a));
}

void QuarnEngine_v5::o5_and() {
	getResultPos();
	const int a = getVarOrDirectWord(0x80);
	setResult(readVar(_resultVarNumber) & a);
}

void QuarnEngine_v5::o5_or() {
	getResultPos();
	const int a = getVarOrDirectWord(0x80);
	setResult(readVar(_resultVarNumber) | a);
}

void QuarnEngine_v5::o5_decrement() {
	getResultPos();
	setResult(Rule::decrement(readVar(_resultVarNumber), 0));
}

void QuarnEngine_v5::o5_getRandomNr() {
	getResultPos();
	const int max = getVarOrDirectByte(0x80);
	// A negative bound from a variable has no numbers above 0 to give.
	const int value = max > 0 ? (int)_rnd.getRandomNumber((uint32)max) : 0;
	debug(6, "o5_getRandomNr(): %d (min: 0, max: %d)", value, max);
	setResult(value);
}

void QuarnEngine_v5::o5_setVarRange() {
	getResultPos();
	// A count of 0 writes nothing; each write is range-checked by writeVar.
	int count = fetchScriptByte();
	while (count-- > 0) {
		const int value = (_opcode & 0x80) ? fetchScriptWordSigned() : fetchScriptByte();
		writeVar(_resultVarNumber, value);
		++_resultVarNumber;
	}
}

void QuarnEngine_v5::o5_expression() {
	const uint32 afterOpcode = codeOffset();
	_quarnStackPos = 0;
	getResultPos();
	const int resultVar = _resultVarNumber;
	const byte slot = _currentScript;
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		// Each element counts as an instruction of its own: a nested jump can lead back into
		// the list, and one count for a pass would let a long list repeat thousands of times
		// between two quit checks. When the program is to end, the whole expression waits for
		// a turn that never comes.
		if (!countInstruction()) {
			_scriptPointer = _scriptBase + afterOpcode - 1;
			yieldTurn();
			return;
		}
		switch (_opcode & 0x1F) {
			case 1:
				push(getVarOrDirectWord(0x80));
				break;
			case 2: {
				const int a = pop();
				push(wrapAdd(pop(), a));
				break;
			}
			case 3: {
				const int a = pop();
				push(wrapSub(pop(), a));
				break;
			}
			case 4: {
				const int a = pop();
				push(wrapMul(pop(), a));
				break;
			}
			case 5: {
				const int a = pop();
				if (a == 0)
					error("Divide by zero");
				push(wrapDiv(pop(), a));
				break;
			}
			case 6:
				_opcode = fetchScriptByte();
				executeOpcode(_opcode);
				// An instruction that ends or suspends the slot leaves no place to go on from.
				if (_currentScript != slot) {
					_currentScript = slot;
					error("o5_expression: the nested instruction %d left the script", _opcode);
				}
				push(readVar(0));
				break;
			default:
				break;
		}
	}
	_resultVarNumber = resultVar;
	setResult(pop());
}

} // namespace Quarn
