// The names of the running game's data files, from its file-name pattern: 0 is the index
// file, a positive number a room (through the disk the index gives it), negative numbers the
// further files of the HE games.
#include "common/textconsole.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstdio>
#include <cstring>

namespace Quarn {

namespace {

// The pattern formatted with one number; a pattern with no conversion stays as it is.
Common::String formatNumber(const char *pattern, int value) {
	// Longer names are cut at 127 characters, since snprintf bounds the write and ends the text
	// itself.
	char buf[128];
	// The pattern is the format string itself, so it may hold at most one conversion, and that one
	// must take an int: "%02d.lfl" with 5 gives "05.lfl".
	snprintf(buf, sizeof(buf), pattern ? pattern : "", value);
	return Common::String(buf);
}

// The format must take a string and then a character: "%s.he%c" with "game" and '1' gives
// "game.he1".
Common::String withChar(const char *format, const char *pattern, char c) {
	char buf[128];
	snprintf(buf, sizeof(buf), format, pattern ? pattern : "", c);
	return Common::String(buf);
}

} // namespace

// The disk number the index gives a room; rooms outside the table have none.
static int diskOf(const QuarnEngine &vm, int room) {
	const ResourceManager::TypeTable &rooms = vm._res->_types[rtRoom];
	// The range is tested before the lookup, so index and further files, numbered 0 or below, come
	// out as disk 0.
	if (room < 1 || room >= (int)rooms.size())
		return 0;
	return rooms[room]._roomNumber;
}

Common::Path QuarnEngine::generateFilename(int room) const {
	const int disk = room >= 1 ? diskOf(*this, room) : 0;
	char buf[128];
	// Version 4 ignores the pattern. The index and rooms from 900 up have files of their own, such
	// as 903.lfl; a room below 900 lies in its disk's file, so room 12 on disk 3 gives disk03.lec.
	if (_game.version == 4) {
		if (room == 0 || room >= 900)
			snprintf(buf, sizeof(buf), "%03d.lfl", room);
		else
			snprintf(buf, sizeof(buf), "disk%02d.lec", disk);
		return Common::Path(buf);
	}
	switch (_filenamePattern.genMethod) {
		case kGenDiskNumber:
		case kGenDiskNumberSteam:
			return Common::Path(formatNumber(_filenamePattern.pattern, disk));
		case kGenRoomNumber:
		case kGenRoomNumberSteam:
			return Common::Path(formatNumber(_filenamePattern.pattern, room));
		case kGenUnchanged:
			return Common::Path(_filenamePattern.pattern ? _filenamePattern.pattern : "");
		default:
			error("generateFilename: Unsupported genMethod");
	}
}

// Builds the names of the two Macintosh methods and the HE PC method from a one-character suffix;
// the other methods go to the base class.
Common::Path QuarnEngine_v60he::generateFilename(int room) const {
	const FileNameMethod method = _filenamePattern.genMethod;
	const char *pattern = _filenamePattern.pattern;
	if (method != kGenMacWithParens && method != kGenMacNoParens && method != kGenHEPc)
		return QuarnEngine::generateFilename(room);
	char id;
	// The suffix is a character offset from '0': room -2 gives '2', and a room on disk 1 gives
	// '1'. It is a digit only up to 9.
	if (room == 0)
		id = '0';
	else if (room > 0)
		id = (char)('0' + diskOf(*this, room));
	else
		id = (char)('0' - room);
	if (method == kGenHEPc)
		return Common::Path(withChar("%s.he%c", pattern, id));
	// On the Macintosh the file with suffix 3 carries the bare pattern as its name.
	if (id == '3')
		return Common::Path(pattern ? pattern : "");
	return Common::Path(withChar(method == kGenMacWithParens ? "%s (%c)" : "%s %c", pattern, id));
}

Common::Path QuarnEngine_v70he::generateFilename(int room) const {
	const FileNameMethod method = _filenamePattern.genMethod;
	const char *pattern = _filenamePattern.pattern;
	const bool mac = method == kGenMacWithParens || method == kGenMacNoParens;
	if (!mac && method != kGenHEPc && method != kGenHEIos)
		return QuarnEngine_v60he::generateFilename(room);
	const char *base = pattern;
	// This other base name serves only the 'b' file; the remaining files of these games keep the
	// pattern.
	if (_game.id == 27 || _game.id == 28)
		base = "Blue'sBirthday";
	else if (_game.id == 29)
		base = "Blue'sTreasureHunt";
	const char *macFormat = method == kGenMacWithParens ? "%s (%c)" : "%s %c";

	if (room < 0) {
		// The same offset also yields letters: '0' is 48, so room -50 gives 98, which is 'b'.
		char id = (char)('0' - room);
		if (mac) {
			if (room == -3)
				return Common::Path(pattern ? pattern : "");
			if (room == -50)
				return Common::Path(withChar(macFormat, base, 'b'));
			return Common::Path(withChar(macFormat, pattern, id));
		}
		if (room == -3) {
			if (_game.id == 40) {
				char buf[128];
				snprintf(buf, sizeof(buf), "%s.u32", pattern ? pattern : "");
				return Common::Path(buf);
			}
			id = '3';
		}
		return Common::Path(withChar("%s.he%c", pattern, id));
	}
	// Up to version 97 no disk or container is looked up: each room lies in file 1 and the index
	// in file 0.
	if (_game.heversion <= 97) {
		const char id = room == 0 ? '0' : '1';
		return Common::Path(withChar(mac ? macFormat : "%s.he%c", pattern, id));
	}
	// Negative rooms have returned by now, so only the upper bound needs a test. Without a table,
	// or past the last room, the container is 0 and the name falls back to file 0.
	const int container = (_heV7ContainerTable && room < _numRooms) ? _heV7ContainerTable[room] : 0;
	if (mac) {
		if (container == 1)
			return Common::Path(withChar(macFormat, pattern, 'a'));
		if (container == 2)
			return Common::Path(withChar(macFormat, base, 'b'));
		return Common::Path(withChar(macFormat, pattern, '0'));
	}
	char buf[128];
	if (container == 1)
		snprintf(buf, sizeof(buf), method == kGenHEIos ? "%s.hea" : "%s.(a)", pattern ? pattern : "");
	else if (container == 2)
		snprintf(buf, sizeof(buf), "%s.(b)", base);
	else
		snprintf(buf, sizeof(buf), "%s.he0", pattern ? pattern : "");
	return Common::Path(buf);
}

} // namespace Quarn
