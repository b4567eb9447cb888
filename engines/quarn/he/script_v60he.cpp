// The HE games' changes to the stack machine's table: their object state, sound, room, actor
// and array instructions and the colour list of the text decoder.

#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/he/sound_he.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

// One row of the table edits: the opcode byte, the name kept as its description, and the handler.
// proc is typed to this class rather than to the base, so a row can name a new handler or an
// inherited one, as the 0xBD row does with o6_stopObjectCode.
struct HEOpcode {
	byte op;
	const char *name;
	void (QuarnEngine_v60he::*proc)();
};

// Bytes the HE games do not have.
const byte kHE60Removed[] = {
    0x63, // o6_drawBlastObject
    0x64, // o6_setBlastObjectWindow
    0x9A, // o6_createBoxMatrix
    0xAC, // o6_soundKludge
    0xEC, // o6_getActorLayer
    0xED, // o6_getObjectNewDir
};

// The order of the rows does not matter, but each byte may stand here once only: setupOpcodes()
// writes the rows one after another, so a second row for a byte would silently replace the first.
const HEOpcode kHE60Opcodes[] = {
    {0x70, "o60_setState", &QuarnEngine_v60he::o60_setState},                     // bit 15: no redraw
    {0x98, "o60_isSoundRunning", &QuarnEngine_v60he::o60_isSoundRunning},         // sound 0 is never running
    {0x9C, "o60_roomOps", &QuarnEngine_v60he::o60_roomOps},                       // palettes, effects, saves by name
    {0x9D, "o60_actorOps", &QuarnEngine_v60he::o60_actorOps},                     // clipping, talk queue
    {0xBD, "o6_stopObjectCode", &QuarnEngine_v60he::o6_stopObjectCode},           // no longer a dummy
    {0xC8, "o60_kernelGetFunctions", &QuarnEngine_v60he::o60_kernelGetFunctions}, // pack a rectangle
    {0xC9, "o60_kernelSetFunctions", &QuarnEngine_v60he::o60_kernelSetFunctions}, // paint it back
    {0xD9, "o60_closeFile", &QuarnEngine_v60he::o60_closeFile},                   // free a file slot
    {0xDA, "o60_openFile", &QuarnEngine_v60he::o60_openFile},                     // inline name, mode
    {0xDB, "o60_readFile", &QuarnEngine_v60he::o60_readFile},                     // byte, word or array
    {0xDC, "o60_writeFile", &QuarnEngine_v60he::o60_writeFile},                   // byte, word or array
    {0xDE, "o60_deleteFile", &QuarnEngine_v60he::o60_deleteFile},                 // inline name
    {0xDF, "o60_rename", &QuarnEngine_v60he::o60_rename},                         // two inline names
    {0xE0, "o60_soundOps", &QuarnEngine_v60he::o60_soundOps},                     // volume, frequency
    {0xE2, "o60_localizeArrayToScript", &QuarnEngine_v60he::o60_localizeArrayToScript}, // freed with the slot
    {0xE9, "o60_seekFilePos", &QuarnEngine_v60he::o60_seekFilePos},                     // offset, whence
    {0xEA, "o60_redimArray", &QuarnEngine_v60he::o60_redimArray},                       // reshape in place
    {0xEB, "o60_readFilePos", &QuarnEngine_v60he::o60_readFilePos},                     // position of a slot
};

} // namespace

// Edits the version 6 table in place, so the base call has to come first; run later, it would
// write its own handlers over these. A byte in neither list keeps its version 6 handler.
void QuarnEngine_v60he::setupOpcodes() {
	QuarnEngine_v6::setupOpcodes();
	for (byte op : kHE60Removed) {
		_opcodes[op].proc = nullptr;
		_opcodes[op].desc = nullptr;
	}
	for (const HEOpcode &e : kHE60Opcodes) {
		// The cast narrows a handler of this class to the table's common pointer type. That holds
		// only while the table is run on an object of this class or one derived from it.
		_opcodes[e.op].proc = static_cast<OpcodeProc>(e.proc);
		_opcodes[e.op].desc = e.name;
	}
}

// Callers pass 100 for file names and 512 for talk texts. The last byte of the buffer is forced to
// zero, so 100 leaves at most 99 characters. bufSize must be at least 1, because the terminator
// goes to bufSize - 1.
QuarnEngine_v60he::InlineText QuarnEngine_v60he::expandInlineText(int bufSize) {
	if (bufSize > InlineText::kCapacity)
		bufSize = InlineText::kCapacity;
	int len = 0;
	const byte *text = inlineScriptText(len);
	// The position is taken as an offset before the text is expanded and used after it, so the
	// step over the text starts from where the text began.
	const uint32 at = (uint32)(_scriptPointer - _scriptBase);
	InlineText out;
	memset(out.text, 0, sizeof(out.text));
	convertMessageToString(text, (byte *)out.text, bufSize);
	out.text[bufSize - 1] = 0;
	stepOverInlineText(at, len);
	return out;
}

// A state of 0x8001 stores state 1 and returns at once, leaving the picture alone. A state of 1
// stores the same value but also marks the object's rectangle for drawing.
void QuarnEngine_v60he::o60_setState() {
	const int state = pop();
	const int object = pop();
	if (state & 0x8000) {
		putState(object, state & 0x7FFF);
		return;
	}
	putState(object, state);
	markObjectRectAsDirty(object);
	if (_bgNeedsRedraw)
		clearDrawObjectQue();
}

void QuarnEngine_v60he::o60_isSoundRunning() {
	const int sound = pop();
	push(sound ? _sound->isSoundRunning(sound) : 0);
}

void QuarnEngine_v60he::o60_soundOps() {
	const int sub = fetchScriptByte();
	// The operand is popped before the sub-op is looked at, so 0xDF, which does nothing, still
	// takes its value off the stack and keeps it level.
	const int arg = pop();
	switch (sub) {
		case 0xDE:
			if (_imuse)
				_imuse->setMusicVolume(arg);
			break;
		case 0xDF:
			break;
		case 0xE0:
			// The cast is unchecked: _sound has to be a SoundHE whenever this sub-op runs.
			static_cast<SoundHE *>(_sound)->setOverrideFrequency(arg);
			break;
		default:
			error("o60_soundOps: default case 0x%x", sub);
	}
}

// The operand is the array's number itself, not the variable that holds it as in o60_redimArray().
// Numbers from 0 to _numArray - 1 are accepted, and the array's owner becomes the script slot now
// running.
void QuarnEngine_v60he::o60_localizeArrayToScript() {
	const int a = pop();
	if (a < 0 || a >= _numArray || !_arraySlot)
		error("o60_localizeArrayToScript(%d): array slot out of range", a);
	_arraySlot[a] = _currentScript;
}

void QuarnEngine_v60he::o60_redimArray() {
	int y = pop();
	int x = pop();
	// A single dimension arrives as x with y at 0 and is moved over to y: operands 9 and 0 become
	// x = 0 and y = 9, which redimArray() stores as 10 by 1.
	if (y == 0) {
		y = x;
		x = 0;
	}
	const int sub = fetchScriptByte();
	int type;
	if (sub == 199)
		type = kIntArray;
	else if (sub == 202)
		type = kByteArray;
	else
		error("o60_redimArray: default type %d", sub);
	redimArray(fetchScriptWord(), x, y, type);
}

// Only the six header bytes are rewritten; the elements stay where they are and are never
// converted. The new shape must therefore need exactly as many bytes as the old one: 10 by 1 words
// are 20 bytes and can become 20 by 1 bytes, while any other total is a fatal error.
void QuarnEngine_v60he::redimArray(int arrayVar, int newX, int newY, int type) {
	const int id = readVar((uint)arrayVar);
	if (id == 0)
		error("redimArray: Reference to zeroed array pointer");
	byte *h = getResourceAddress(rtString, (uint16)id);
	if (!h)
		error("redimArray: Invalid array (%d) reference", (uint16)id);
	// The header holds each dimension plus one in 16 bits.
	if (newX < 0 || newX > 0xFFFE || newY < 0 || newY > 0xFFFE)
		error("redimArray: array %d redim mismatch", (uint16)id);
	uint16 dim1, oldType, dim2;
	memcpy(&dim1, h, 2);
	memcpy(&oldType, h + 2, 2);
	memcpy(&dim2, h + 4, 2);
	// The stored dimensions count from 0, hence the plus one. The 64-bit cast keeps the product of
	// two large dimensions from overflowing before it is compared.
	const int64 newSize = (int64)(newX + 1) * (newY + 1) * (type == kIntArray ? 2 : 1);
	const int64 oldSize = (int64)dim1 * dim2 * (oldType == kIntArray ? 2 : 1);
	if (newSize != oldSize)
		error("redimArray: array %d redim mismatch", (uint16)id);
	const uint16 t = (uint16)type, d1 = (uint16)(newY + 1), d2 = (uint16)(newX + 1);
	memcpy(h, &d1, 2);
	memcpy(h + 2, &t, 2);
	memcpy(h + 4, &d2, 2);
}

void QuarnEngine_v60he::swapObjects(int object1, int object2) {
	int i1 = -1, i2 = -1;
	for (int i = 0; i < _numLocalObjects && i < (int)_roomObjects.size(); ++i) {
		if (_roomObjects[i].number == object1)
			i1 = i;
		if (_roomObjects[i].number == object2)
			i2 = i;
	}
	// The swap goes one way only: object1 must stand later in the list than object2. With object1
	// at 7 and object2 at 3 they change places; called again with the same operands, nothing
	// happens. An object missing from the room also leaves the list as it is.
	if (i1 == -1 || i2 == -1 || i1 <= i2)
		return;
	stopObjectScript(object1);
	stopObjectScript(object2);
	const RoomObject kept = _roomObjects[i1];
	_roomObjects[i1] = _roomObjects[i2];
	_roomObjects[i2] = kept;
}

void QuarnEngine_v60he::o60_roomOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
		case 172: // the sub-ops that version 6 has as they are
		case 174:
		case 175:
		case 176:
		case 177:
		case 179:
		case 180:
		case 182:
		case 186:
		case 213:
			// The sub-op byte has been read already, so the pointer goes back by one for
			// o6_roomOps() to read it again.
			--_scriptPointer;
			o6_roomOps();
			break;
		case 181: // the room's effects, before HE 70
		case 183: // the shadow palette, in HE 60 only
			// Where the sub-op does not apply, its operands still have to leave the stack: one for
			// 181 from HE 70 on, five for 183 outside HE 60. Otherwise the version 6 code handles
			// it.
			if (sub == 181 ? _game.heversion >= 70 : _game.heversion != 60) {
				for (int i = sub == 181 ? 1 : 5; i > 0; --i)
					pop();
				break;
			}
			--_scriptPointer;
			o6_roomOps();
			break;
		case 187: {
			const int64 speed = pop();
			const int index = checkRange(1, pop(), 16, "o60_roomOps: 187: color cycle");
			// A speed outside what the delay's 16 bits can mean gives no delay.
			const int64 delay = (speed >= 1 && speed <= 0x4000) ? 0x4000 / (speed * 76) : 0;
			_colorCycle[index - 1].delay = (uint16)delay;
			break;
		}
		case 220: {
			const int b = pop();
			const int a = pop();
			copyPalColor(b, a);
			break;
		}
		case 221: {
			// This only records a request: the name, the flag and the slot are stored here for
			// later use. Slot 255 is what ties the request to _saveLoadFileName, so the two must
			// be set together.
			_saveLoadFileName = expandInlineText(100);
			debug(1, "o60_roomOps: case 221: filename %s", _saveLoadFileName.c_str());
			_saveLoadFlag = (byte)pop();
			_saveLoadSlot = 255;
			_saveTemporaryState = true;
			break;
		}
		case 234: {
			const int object2 = pop();
			const int object1 = pop();
			swapObjects(object1, object2);
			break;
		}
		case 236: {
			const int b = pop();
			const int a = pop();
			setRoomPalette(a, b);
			break;
		}
		default:
			error("o60_roomOps: default case %d", sub);
	}
}

void QuarnEngine_v60he::o60_actorOps() {
	const int sub = fetchScriptByte();
	// The first switch only sorts the sub-ops: those handled below break out, those of version 6
	// are passed on whole, and an unknown one is fatal before any operand is touched.
	switch (sub) {
		case 30:
		case 86:
		case 88:
		case 98:
		case 218:
		case 219:
		case 225:
			break;
		case 76: // the selection and the rest, as version 6 has them
		case 77:
		case 78:
		case 79:
		case 80:
		case 81:
		case 82:
		case 83:
		case 84:
		case 85:
		case 87:
		case 89:
		case 91:
		case 92:
		case 93:
		case 94:
		case 95:
		case 96:
		case 97:
		case 99:
		case 197:
		case 198:
		case 215:
		case 216:
		case 217:
			--_scriptPointer;
			o6_actorOps();
			return;
		default:
			error("o60_actorOps: default case %d", sub);
	}
	// The selected actor is looked up only for the sub-ops handled here. The cast needs the actors
	// of these games to be created as ActorHE.
	ActorHE *a = static_cast<ActorHE *>(derefActorSafe(_actorOpsActor, "o60_actorOps"));
	if (!a) {
		// Nothing changes, but the operands go: left behind, a text would run as code.
		if (sub == 88 || sub == 225) {
			int len = 0;
			inlineScriptText(len);
			stepOverInlineText((uint32)(_scriptPointer - _scriptBase), len);
		}
		// The counts must match the pops in the second switch: four for 30, two for 86, one for 98
		// and 225. Sub-op 225 has both an inline text and an operand, 88 only a text. A sub-op
		// added below needs its entry here too.
		const int n = sub == 30 ? 4 : sub == 86 ? 2 : (sub == 98 || sub == 225) ? 1 : 0;
		for (int i = 0; i < n; ++i)
			pop();
		return;
	}
	switch (sub) {
		case 30: {
			// The script pushes left, top, right, bottom, so they come off in reverse. The
			// rectangle is set with -1 in place of the selected actor's number.
			const int bottom = pop();
			const int right = pop();
			const int top = pop();
			const int left = pop();
			setActorClippingRect(-1, left, top, right, bottom);
			break;
		}
		case 86: {
			const int colour = pop();
			const int slot = checkRange(0, pop(), 255, "o60_actorOps: palette slot");
			a->remapActorPaletteColor(slot, colour);
			a->_needRedraw = true;
			break;
		}
		case 88: {
			// Past the name even when it cannot be stored, or it would run as code.
			const int len = resourceStringLength(nullptr);
			const uint32 at = (uint32)(_scriptPointer - _scriptBase);
			storeStringResource(rtActorName, a->_number, nullptr);
			stepOverInlineText(at, len);
			break;
		}
		case 98:
			a->_needRedraw = true;
			a->_shadowMode = (byte)pop();
			if (_game.heversion >= 70)
				a->_needBgReset = true;
			break;
		case 218:
			a->drawActorToBackground(a->_pos.x, a->_pos.y);
			break;
		case 219:
			a->_drawToBackBuf = false;
			a->_needRedraw = true;
			a->_needBgReset = true;
			break;
		case 225: {
			const InlineText text = expandInlineText(512);
			// Text and slot are both consumed before the range check, so a bad slot drops the
			// entry but leaves script and stack in step.
			const int slot = pop();
			if (slot < 0 || slot >= ActorHE::kTalkQueueSize) {
				warning("o60_actorOps: talk queue slot %d of actor %d out of range", slot, a->_number);
				break;
			}
			ActorHE::TalkQueueEntry &e = a->_heTalkQueue[slot];
			// The entry holds 128 bytes with the terminator.
			const size_t len = MIN<size_t>(text.size(), sizeof(e.sentence) - 1);
			memcpy(e.sentence, text.c_str(), len);
			e.sentence[len] = 0;
			// Position and colour are copied as they are now; later changes to the actor's talk
			// settings do not reach a queued sentence.
			e.posX = a->_talkPosX;
			e.posY = a->_talkPosY;
			e.color = a->_talkColor;
			break;
		}
		default:
			break;
	}
}

void QuarnEngine_v60he::decodeParseString(int slot, bool withActor) {
	// The byte is only looked at, not fetched, because the version 6 decoder must still find it
	// when it is not 249. The end of the script is tested first, so nothing past it is read.
	if (_scriptPointer >= _scriptEnd || *_scriptPointer != 249) {
		QuarnEngine_v6::decodeParseString(slot, withActor);
		return;
	}
	fetchScriptByte();
	StringTab &st = _string[slot];
	const int count = pop();
	if (count == 1) {
		st.color = (byte)pop();
		return;
	}
	// popArgumentList() takes the count from the stack itself, so the one popped to test for a
	// single colour goes back first.
	push(count);
	int32 args[31];
	popArgumentList(args, 31);
	// A shorter list leaves the rest of the map at 0.
	for (int i = 0; i < 16; ++i)
		_charsetColorMap[i] = (byte)args[i];
	const int charset = st._default.charset;
	if (charset < (int)ARRAYSIZE(_charsetData))
		memcpy(_charsetData[charset], _charsetColorMap, sizeof(_charsetColorMap));
	st.color = (byte)args[0];
}

} // namespace Quarn
