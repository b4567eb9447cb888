// The version-5 instructions that build the verbs on screen and switch the player's input and
// the cursor. The version-3 and version-4 tables keep them.

#include "common/config-manager.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

namespace Quarn {

// Builds and changes verbs, saves and restores ranges of them, and switches cursor and input as
// scripts ask. o5_verbOps finds the verb's slot, applies sub-opcodes to it until 0xFF, and then
// draws it once in its final state. Slot 0 is what a verb without a slot of its own gets, and it
// keeps neither name nor image. o5_cursorCommand changes the cursor and input states, which from
// version 4 on are copied to script variables after the command.
void QuarnEngine_v5::o5_verbOps() {
	const int verb = getVarOrDirectByte(0x80);
	int slot = getVerbSlot(verb, 0);
	checkRange(0, slot, (int)_verbs.size() - 1, "new verb slot");
	_verbs[slot].verbid = (uint16)verb;

	// A new name makes the verb a text verb again.
	auto named = [&]() {
		// Runs after the name was stored, so slot 0 drops it again at once.
		if (slot == 0)
			_res->nukeResource(rtVerb, 0);
		_verbs[slot].type = kTextVerbType;
		_verbs[slot].imgindex = 0;
	};

	while ((_opcode = fetchScriptByte()) != 0xFF) {
		// Bound anew on each pass, because sub-opcode 9 can move the instruction to another slot.
		VerbSlot &vs = _verbs[slot];
		switch (_opcode & 0x1F) {
			case 1: {
				const int object = getVarOrDirectWord(0x80);
				// The operand is read even for slot 0, to keep the script in step.
				if (slot) {
					grabVerbImageFromObject(_roomResource, object, slot);
					_verbs[slot].type = kImageVerbType;
				}
				break;
			}
			case 2:
				storeStringResource(rtVerb, slot, nullptr);
				named();
				break;
			case 3:
				vs.color = (byte)getVarOrDirectByte(0x80);
				break;
			case 4:
				vs.hicolor = (byte)getVarOrDirectByte(0x80);
				break;
			case 5: {
				const int x = getVarOrDirectWord(0x80);
				int y = getVarOrDirectWord(0x40);
				// This one verb moves up with the trimmed screen: y 160 becomes 142.
				if (_game.platform == Common::kPlatformFMTowns && _game.id == GID_ZAK && verb == 116 &&
				    ConfMan.getBool(Settings::kTrimFmtownsTo200Pixels))
					y -= 18;
				vs.curRect.left = (int16)x;
				vs.curRect.top = (int16)y;
				vs.origLeft = (int16)x;
				break;
			}
			case 6:
				vs.curmode = kVerbActive;
				break;
			case 7:
				vs.curmode = kVerbHidden;
				break;
			case 8:
				killVerb(slot);
				break;
			case 9:
				// Here an existing verb keeps its slot and settings. Otherwise the sub-opcodes
				// that follow apply to the new slot.
				if (_game.platform == Common::kPlatformFMTowns && _game.version == 3 && getVerbSlot(verb, 0))
					break;
				slot = newVerbSlot(verb);
				break;
			case 16:
				vs.dimcolor = (byte)getVarOrDirectByte(0x80);
				break;
			case 17:
				vs.curmode = kVerbDimmed;
				break;
			case 18:
				vs.key = (byte)getVarOrDirectByte(0x80);
				break;
			case 19:
				vs.center = true;
				break;
			case 20: {
				const int string = getVarOrDirectWord(0x80);
				const byte *text = getStringAddress(string);
				// A string without an address removes the verb's name instead of leaving the old
				// one.
				if (text)
					storeStringResource(rtVerb, slot, text);
				else
					_res->nukeResource(rtVerb, (ResId)slot);
				named();
				break;
			}
			case 22: {
				const int object = getVarOrDirectWord(0x80);
				const int room = getVarOrDirectByte(0x40);
				// An image already shown is not loaded again. A new name sets imgindex to 0, so
				// the same object's image can be fetched after it.
				if (slot && object != vs.imgindex) {
					grabVerbImageFromObject(room, object, slot);
					_verbs[slot].type = kImageVerbType;
					_verbs[slot].imgindex = (uint16)object;
				}
				break;
			}
			case 23:
				vs.bkcolor = (byte)getVarOrDirectByte(0x80);
				break;
			default:
				error("o5_verbOps: unknown subopcode %d", _opcode & 0x1F);
		}
	}
	drawVerb(slot, false);
	verbMouseOver(0);
}

void QuarnEngine_v5::o5_saveRestoreVerbs() {
	// The whole byte selects: its parameter bits belong to the operands.
	_opcode = fetchScriptByte();
	const int first = getVarOrDirectByte(0x80);
	const int last = getVarOrDirectByte(0x40);
	const int saveId = getVarOrDirectByte(0x20);
	// A byte with parameter bits, such as 0x81, matches no case and ends in the error.
	switch (_opcode) {
		case 1:
			saveVerbs(first, last, saveId);
			break;
		case 2:
			restoreVerbs(first, last, saveId);
			break;
		case 3:
			deleteVerbs(first, last, saveId);
			break;
		default:
			error("o5_saveRestoreVerbs: unknown subopcode %d", _opcode);
	}
}

void QuarnEngine_v5::o5_cursorCommand() {
	_opcode = fetchScriptByte();
	const bool macMonkey = _game.id == GID_MONKEY && _game.platform == Common::kPlatformMacintosh;
	switch (_opcode & 0x1F) {
		case 1:
			_cursorState = 1;
			verbMouseOver(0);
			break;
		case 2:
			// The Macintosh Monkey Island keeps its cursor on when told to switch it off.
			_cursorState = macMonkey ? 1 : 0;
			verbMouseOver(0);
			break;
		case 3:
			_userPut = 1;
			break;
		case 4:
			_userPut = 0;
			break;
		case 5:
			// The state is a count: two steps up need two steps down to return to where it was.
			// Commands 1 and 2 set it outright.
			_cursorState = (int8)(_cursorState + 1);
			verbMouseOver(0);
			break;
		case 6:
			// For the Macintosh Monkey Island a count of 2 still falls to 1, but 1 stays.
			if (!(macMonkey && _cursorState == 1))
				_cursorState = (int8)(_cursorState - 1);
			verbMouseOver(0);
			break;
		case 7:
			_userPut = (int8)(_userPut + 1);
			break;
		case 8:
			_userPut = (int8)(_userPut - 1);
			break;
		case 13:
			useCharset(getVarOrDirectByte(0x80));
			break;
		case 14:
			if (_game.version == 3) {
				// Version 3 does nothing with these two operands, yet they must be read so that
				// the next instruction starts at the right byte.
				getVarOrDirectByte(0x80);
				getVarOrDirectByte(0x40);
			} else {
				// Starts as zeros, so colours missing from the list become 0. With step 2, the
				// highest index used is 30, which the 32 entries cover.
				int table[32] = {};
				readArgumentList(table);
				// The FM-Towns Monkey Island gives every other value without its correction.
				const int step =
				    _game.id == GID_MONKEY && _game.platform == Common::kPlatformFMTowns && !enhancementEnabled(0x8)
				        ? 2
				        : 1;
				byte colors[16];
				for (int i = 0; i < 16; ++i)
					colors[i] = (byte)(table[i * step] & 0xFF);
				setCharsetColorMap(colors);
			}
			break;
		case 10: {
			const int cursor = getVarOrDirectByte(0x80);
			const int chr = getVarOrDirectByte(0x40);
			redefineBuiltinCursorFromChar(cursor, chr);
			break;
		}
		case 11: {
			const int cursor = getVarOrDirectByte(0x80);
			const int x = getVarOrDirectByte(0x40);
			const int y = getVarOrDirectByte(0x20);
			redefineBuiltinCursorHotspot(cursor, x, y);
			break;
		}
		case 12: {
			const int cursor = getVarOrDirectByte(0x80);
			// The cast turns negative numbers into large ones, so one comparison admits just 0 to
			// 3.
			if ((unsigned)cursor > 3)
				error("SO_CURSOR_SET: unsupported cursor id %d", cursor);
			_currentCursor = (byte)cursor;
			break;
		}
		default:
			break;
	}
	if (_game.version >= 4) {
		VAR(VAR_CURSORSTATE) = _cursorState;
		VAR(VAR_USERPUT) = _userPut;
	}
}

} // namespace Quarn
