// The save and load instructions of the games' own save screens (versions 0 to 4), and the
// save-vars instruction that names saves and keeps Indiana Jones's IQ points.

#include "common/debug.h"
#include "common/savefile.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v3.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

// Answers a game's own save screen with the result codes below, and moves names and IQ points
// between strings and files. o4_saveLoadGame splits its parameter into an action and a slot, then
// carries out a query, a load or a save and stores the result for the script. While it works,
// _gameMenuActive is set, and each normal way out must clear it. After a load the script pointer
// has to be set up again before more code is read.
enum {
	kSaved = 0,
	kTownsQuery = 1,
	kNotSaved = 2,
	kLoadedInSaveRoom = 3,
	kLoadFailed = 5,
	kSlotUsed = 6,
	kSlotEmpty = 7,
	// Not a result: the size of the tables of used slots. A slot from the parameter is at most 32
	// and so fits.
	kSlotCount = 100
};

} // namespace

// The room of the game's save screen. A load that lands here reports to the script instead of
// booting the game again.
int QuarnEngine_v4::saveRoom() const {
	return _game.id == GID_INDY3 ? 14 : _game.id == GID_LOOM ? 70 : 50;
}

// The string holding a slot's name: slot 3 is string 12, or 11 in Loom. loadVarsStrings pairs
// strings and slots from the start of its range in the same way.
int QuarnEngine_v4::saveNameString(int slot) const {
	return (_game.id == GID_LOOM ? 9 : 10) + slot - 1;
}

void QuarnEngine_v4::o4_saveLoadGame() {
	getResultPos();
	const int param = getVarOrDirectByte(0x80);
	_gameMenuActive = true;

	int sub, slot;
	if ((_game.id == GID_MANIAC && _game.version <= 1) ||
	    (_game.id == GID_ZAK && _game.platform == Common::kPlatformC64)) {
		slot = 1;
		if (param == 1)
			sub = 0x40;
		else if (param == 2)
			sub = 0x80;
		else
			error("o4_saveLoadGame: unknown param %d", param);
	} else {
		// The top three bits are the action and the low five the slot: 0x83 saves slot 3, or slot
		// 4 in version 2, where slots count from 0 in the script.
		sub = param & 0xE0;
		slot = (param & 0x1F) + (_game.version <= 2 ? 1 : 0);
	}
	_opcode = (byte)sub;

	int result = 0;
	switch (sub) {
		case 0x00:
			result = kSlotCount;
			break;
		case 0x20:
			result = _game.version == 4 ? kTownsQuery : kLoadedInSaveRoom;
			break;
		case 0xC0: {
			bool marks[kSlotCount] = {};
			listSavegames(marks, kSlotCount);
			Common::String name;
			Common::ScopedPtr<Common::SeekableReadStream> in;
			if (marks[slot])
				in.reset(openSaveFileForReading(slot, false, name));
			result = in ? kSlotUsed : kSlotEmpty;
			// For the FM Towns Loom, slot 0 asks whether there is a save at all, so one marked
			// slot is enough.
			if (result == kSlotEmpty && slot == 0 && _game.id == GID_LOOM && _game.platform == Common::kPlatformFMTowns)
				for (bool m : marks)
					if (m)
						result = kSlotUsed;
			break;
		}
		case 0x40: {
			_lastLoadedRoom = -1;
			if (_game.version == 3) {
				const byte *text = getStringAddress(saveNameString(slot));
				if (text && !changeSavegameName(slot, (const char *)text))
					warning("o4_saveLoadGame: Couldn't change savegame name");
			}
			if (!loadState(slot, false)) {
				result = kLoadFailed;
			} else if (_currentRoom == saveRoom()) {
				result = kLoadedInSaveRoom;
			} else {
				// Elsewhere the game starts anew from the save, as its boot script expects. A boot
				// script that loads again would nest without end: refused.
				if (_bootingFromLoad)
					error("o4_saveLoadGame: the boot script of a load loads again");
				_afterLoadFixupPending = true;
				_bootingFromLoad = true;
				runBootScript();
				_bootingFromLoad = false;
				// The boot script has changed the state that the first load brought in, so the
				// save is loaded again over it. No result is stored on this path, since the
				// variables now belong to the loaded game.
				loadState(slot, false);
				_gameMenuActive = false;
				updateScriptPtr();
				getScriptBaseAddress();
				refreshScriptPointer();
				return;
			}
			break;
		}
		case 0x80: {
			_lastLoadedRoom = -1;
			if (_game.version == 4) {
				result = kNotSaved;
				break;
			}
			if (_game.version <= 2) {
				// Slot 1 is named "Game A", slot 2 "Game B".
				_saveLoadDescription = Common::String::format("Game %c", 'A' + slot - 1);
			} else {
				const byte *text = getStringAddress(saveNameString(slot));
				if (!text) {
					warning("o4_saveLoadGame: no description for slot %d, not saved", slot);
					result = kNotSaved;
					break;
				}
				const int held = (int)bytesHeldFrom(text);
				_saveLoadDescription.clear();
				// The copy stops at the text's end, at the end of the bytes held, or one short of
				// kSaveDescriptionSize, whichever comes first.
				for (int i = 0; i < held && i < kSaveDescriptionSize - 1 && text[i]; ++i)
					_saveLoadDescription += (char)text[i];
			}
			Common::String fileName;
			result = saveState(slot, false, fileName) ? kSaved : kNotSaved;
			break;
		}
		default:
			error("o4_saveLoadGame: unknown subopcode %d", sub);
	}

	_gameMenuActive = false;
	setResult(result);
	// A load may have moved the resources under the running code.
	updateScriptPtr();
	getScriptBaseAddress();
	refreshScriptPointer();
}

void QuarnEngine_v4::o4_saveLoadVars() {
	if (fetchScriptByte() == 1)
		saveVars();
	else
		loadVars();
}

void QuarnEngine_v4::saveVars() {
	saveLoadVars(true);
}

void QuarnEngine_v4::loadVars() {
	saveLoadVars(false);
}

void QuarnEngine_v4::saveLoadVars(bool saving) {
	// Sub-opcodes are run until a 0 byte; 4 and 31 end the list early. Each is loaded into _opcode
	// so that the operand masks test its own flags.
	while ((_opcode = fetchScriptByte()) != 0) {
		switch (_opcode & 0x1F) {
			case 1: {
				getResultPos();
				const int a = _resultVarNumber;
				getResultPos();
				debug(0, saving ? "stub saveVars: vars %d -> %d" : "stub loadVars: vars %d -> %d", a, _resultVarNumber);
				break;
			}
			case 2: {
				const int a = getVarOrDirectByte(0x80);
				const int b = getVarOrDirectByte(0x40);
				if (saving)
					saveVarsStrings(a, b);
				else
					loadVarsStrings(a, b);
				break;
			}
			case 3: {
				const int len = resourceStringLength(nullptr);
				// The field holds 255 characters; a longer name is cut there.
				const int kept = MIN<int>(len, (int)sizeof(_saveLoadVarsFilename) - 1);
				memcpy(_saveLoadVarsFilename, _scriptPointer, (size_t)kept);
				_saveLoadVarsFilename[kept] = 0;
				// The pointer moves past the whole name and its final 0 even when the copy was
				// cut, or the rest of the name would run as sub-opcodes.
				_scriptPointer += len + 1;
				break;
			}
			case 4:
				return;
			case 31:
				_saveLoadVarsFilename[0] = 0;
				return;
			default:
				break;
		}
	}
}

void QuarnEngine_v4::saveVarsStrings(int a, int b) {
	if (_game.id != GID_INDY3 || a != 7 || b != 7)
		return;
	const byte *points = getResourceAddress(rtString, 7);
	if (!points)
		return;
	// The file takes exactly kIQPointsSize bytes, so a shorter string is refused rather than read
	// past its end.
	if (getResourceSize(rtString, 7) > kIQPointsSize - 1)
		writeIQPointsFile(points, kIQPointsSize);
	else
		warning("QuarnEngine_v4::saveVars(): error writing iq points file");
}

void QuarnEngine_v4::loadVarsStrings(int a, int b) {
	// The range 9 to 9 asks for the IQ points, which go into string 7. Other ranges ask for save
	// names.
	if (a == 9 && b == 9) {
		if (_game.id == GID_INDY3)
			if (byte *points = getResourceAddress(rtString, 7))
				loadIQPoints(points, getResourceSize(rtString, 7));
		return;
	}
	bool marks[kSlotCount] = {};
	listSavegames(marks, kSlotCount);
	for (int i = a; i <= b; ++i) {
		// Only the string resources there are: the range comes from the script.
		byte *text = i >= 0 && i < (int)_res->_types[rtString].size() ? getResourceAddress(rtString, i) : nullptr;
		if (!text)
			continue;
		const int size = getResourceSize(rtString, i);
		// The first string of the range belongs to slot 1: in a range from 10, string 12 gets the
		// name of slot 3.
		const int slot = i - a + 1;
		Common::String desc;
		// A string without room for a character, or a slot without a readable save, is shown as an
		// empty name.
		if (size <= 2 || slot >= kSlotCount || !marks[slot] || !getSavegameName(slot, desc)) {
			if (size > 0)
				text[0] = 0;
			continue;
		}
		int n = 0;
		// At most size - 2 characters are copied, so the final 0 fits: a string of 10 bytes takes
		// 8. Characters outside 0x20 to 0x7A, and the @ sign, become underscores.
		for (; n < (int)desc.size() && n < size - 2; ++n) {
			const byte c = (byte)desc[n];
			text[n] = (c < 0x20 || c > 0x7A || c == 0x40) ? '_' : c;
		}
		text[n] = 0;
	}
}

} // namespace Quarn
