// The version-6 instructions of the cursor and user input, the charset and its colours, the
// game's restart, pause and quit, and the wall-clock date.

#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"

namespace Quarn {

// Decodes a sub-opcode byte from the code, then takes that operation's operands from the stack.
// Cursor state and user input are kept as small signed levels that scripts can set outright or
// step up and down, and both are copied to script variables after every cursor command that
// succeeds.
void QuarnEngine_v6::o6_cursorCommand() {
	const int sub = fetchScriptByte();
	switch (sub) {
		case 144:
			_cursorState = 1;
			verbMouseOver(0);
			break;
		case 145:
			_cursorState = 0;
			verbMouseOver(0);
			break;
		case 146:
			_userPut = 1;
			break;
		case 147:
			_userPut = 0;
			break;
		case 148:
			_cursorState = (int8)(_cursorState + 1);
			if (_cursorState > 1)
				error("Cursor state greater than 1 in script");
			verbMouseOver(0);
			break;
		case 149:
			// Only the upper end is checked. Two of these from 0 leave -2, and it then takes three
			// of sub-opcode 148 to reach 1.
			_cursorState = (int8)(_cursorState - 1);
			verbMouseOver(0);
			break;
		case 150:
			_userPut = (int8)(_userPut + 1);
			break;
		case 151:
			_userPut = (int8)(_userPut - 1);
			break;
		case 153: {
			int32 room;
			int object;
			// Here the stack holds the object alone, so its room is looked up; popping a room as
			// well would eat another operand.
			if (_game.heversion == 70) {
				object = pop();
				room = getObjectRoom(object);
			} else {
				object = popObjectAndRoom(&room);
			}
			if (!(_game.id == GID_SAMNMAX && object == 0 && room == 93))
				setCursorFromImg(object, room, 1);
			break;
		}
		case 154: {
			const int y = pop();
			const int x = pop();
			setCursorHotspot(x, y);
			updateCursor();
			break;
		}
		case 156:
			useCharset(pop());
			break;
		case 157: {
			int32 list[16];
			popArgumentList(list, 16);
			byte colors[16];
			// Only the low byte of each entry is kept, so 0x102 becomes 2.
			for (int i = 0; i < 16; ++i)
				colors[i] = (byte)(list[i] & 0xFF);
			setCharsetColorMap(colors);
			break;
		}
		case 214:
			setCursorTransparency(pop());
			break;
		default:
			error("o6_cursorCommand: default case %x", sub);
	}
	VAR(VAR_CURSORSTATE) = _cursorState;
	VAR(VAR_USERPUT) = _userPut;
}

void QuarnEngine_v6::o6_systemOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
		case 158:
			restart();
			break;
		case 159:
			pauseGame();
			break;
		case 160:
			_quitByScript = true;
			quitGame();
			break;
		default:
			error("o6_systemOps invalid case %d", sub);
	}
}

void QuarnEngine_v6::o6_getDateTime() {
	TimeDate t;
	_system->getTimeAndDate(t, false);
	// As in C's struct tm, years count from 1900 and months from 0: March 2024 is stored as 124
	// and 2.
	VAR(VAR_TIMEDATE_YEAR) = t.tm_year;
	VAR(VAR_TIMEDATE_MONTH) = t.tm_mon;
	VAR(VAR_TIMEDATE_DAY) = t.tm_mday;
	VAR(VAR_TIMEDATE_HOUR) = t.tm_hour;
	VAR(VAR_TIMEDATE_MINUTE) = t.tm_min;
}

} // namespace Quarn
