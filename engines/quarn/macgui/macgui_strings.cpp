// The interface strings: STRS 0 of the game's resource file, read through a parsing table
// chosen by game id and the resource's exact size.

#include "common/debug.h"
#include "common/formats/macresman.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

const uint32 kTypeSTRS = 0x53545253; // 'STRS'
const uint kStringCount = 128;

struct StringsTable {
	int gameId;
	uint32 size;
	const MacGuiImpl::ParsingMethod *rows;
	int rowCount;
};

// Rows: string id (-1 read and drop), method (0 zero-terminated, 1 length-prefixed), count.
// indy3, 2950 bytes: skip 6 Z; skip 2 P; skip 2 Z; skip 1 P; 1 P; skip 2 P; 4 Z; 3 Z; skip 1 P; 6-8 P; skip 2 P; skip 2
// Z; skip 1 P; skip 67 Z; skip 2 P; 9-10 P; 11 Z; 12-42 P
const MacGuiImpl::ParsingMethod kIndy32950[] = {
    {-1, 0, 6}, {-1, 1, 2}, {-1, 0, 2}, {-1, 1, 1}, {1, 1, 1},  {-1, 1, 2}, {4, 0, 1},   {3, 0, 1},  {-1, 1, 1},
    {6, 1, 1},  {7, 1, 1},  {8, 1, 1},  {-1, 1, 2}, {-1, 0, 2}, {-1, 1, 1}, {-1, 0, 67}, {-1, 1, 2}, {9, 1, 1},
    {10, 1, 1}, {11, 0, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1}, {16, 1, 1},  {17, 1, 1}, {18, 1, 1},
    {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 1}, {24, 1, 1}, {25, 1, 1},  {26, 1, 1}, {27, 1, 1},
    {28, 1, 1}, {29, 1, 1}, {30, 1, 1}, {31, 1, 1}, {32, 1, 1}, {33, 1, 1}, {34, 1, 1},  {35, 1, 1}, {36, 1, 1},
    {37, 1, 1}, {38, 1, 1}, {39, 1, 1}, {40, 1, 1}, {41, 1, 1}, {42, 1, 1},
};
// atlantis, 6312 bytes: skip 98 Z; skip 1 P; 1 P; skip 1 Z; 3-4 Z; skip 1 Z; skip 1 P; 5 P; skip 9 Z; 9-35 P; 37-41 P
const MacGuiImpl::ParsingMethod kAtlantis6312[] = {
    {-1, 0, 98}, {-1, 1, 1}, {1, 1, 1},  {-1, 0, 1}, {3, 0, 1},  {4, 0, 1},  {-1, 0, 1}, {-1, 1, 1}, {5, 1, 1},
    {-1, 0, 9},  {9, 1, 1},  {10, 1, 1}, {11, 1, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1}, {16, 1, 1},
    {17, 1, 1},  {18, 1, 1}, {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 1}, {24, 1, 1}, {25, 1, 1},
    {26, 1, 1},  {27, 1, 1}, {28, 1, 1}, {29, 1, 1}, {30, 1, 1}, {31, 1, 1}, {32, 1, 1}, {33, 1, 1}, {34, 1, 1},
    {35, 1, 1},  {37, 1, 1}, {38, 1, 1}, {39, 1, 1}, {40, 1, 1}, {41, 1, 1},
};
// atlantis, 6516 bytes: skip 93 Z; skip 1 P; 1 P; 3 Z; 2 Z; skip 1 Z; 4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z; 6 P; skip
// 4 P; 7-8 P; skip 6 Z; skip 2 P; 9-31 P; 46 P; 32-45 P
const MacGuiImpl::ParsingMethod kAtlantis6516[] = {
    {-1, 0, 93}, {-1, 1, 1}, {1, 1, 1},  {3, 0, 1},  {2, 0, 1},  {-1, 0, 1}, {4, 0, 1},  {-1, 0, 1},
    {-1, 1, 1},  {5, 1, 1},  {-1, 0, 1}, {6, 1, 1},  {-1, 1, 4}, {7, 1, 1},  {8, 1, 1},  {-1, 0, 6},
    {-1, 1, 2},  {9, 1, 1},  {10, 1, 1}, {11, 1, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1},
    {16, 1, 1},  {17, 1, 1}, {18, 1, 1}, {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 1},
    {24, 1, 1},  {25, 1, 1}, {26, 1, 1}, {27, 1, 1}, {28, 1, 1}, {29, 1, 1}, {30, 1, 1}, {31, 1, 1},
    {46, 1, 1},  {32, 1, 1}, {33, 1, 1}, {34, 1, 1}, {35, 1, 1}, {36, 1, 1}, {37, 1, 1}, {38, 1, 1},
    {39, 1, 1},  {40, 1, 1}, {41, 1, 1}, {42, 1, 1}, {43, 1, 1}, {44, 1, 1}, {45, 1, 1},
};
// atlantis, 6612 bytes: skip 93 Z; skip 1 P; 1 P; skip 2 P; 3 Z; 2 Z; skip 1 Z; 4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z;
// 6 P; skip 4 P; 7-8 P; skip 6 Z; skip 2 P; 9-31 P; 46 P; 32-45 P
const MacGuiImpl::ParsingMethod kAtlantis6612[] = {
    {-1, 0, 93}, {-1, 1, 1}, {1, 1, 1},  {-1, 1, 2}, {3, 0, 1},  {2, 0, 1},  {-1, 0, 1}, {4, 0, 1},
    {-1, 0, 1},  {-1, 1, 1}, {5, 1, 1},  {-1, 0, 1}, {6, 1, 1},  {-1, 1, 4}, {7, 1, 1},  {8, 1, 1},
    {-1, 0, 6},  {-1, 1, 2}, {9, 1, 1},  {10, 1, 1}, {11, 1, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1},
    {15, 1, 1},  {16, 1, 1}, {17, 1, 1}, {18, 1, 1}, {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1},
    {23, 1, 1},  {24, 1, 1}, {25, 1, 1}, {26, 1, 1}, {27, 1, 1}, {28, 1, 1}, {29, 1, 1}, {30, 1, 1},
    {31, 1, 1},  {46, 1, 1}, {32, 1, 1}, {33, 1, 1}, {34, 1, 1}, {35, 1, 1}, {36, 1, 1}, {37, 1, 1},
    {38, 1, 1},  {39, 1, 1}, {40, 1, 1}, {41, 1, 1}, {42, 1, 1}, {43, 1, 1}, {44, 1, 1}, {45, 1, 1},
};
// atlantis, 6772 bytes: skip 97 Z; skip 1 P; 1 P; skip 2 P; 3 Z; 2 Z; skip 1 Z; 4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z;
// 6 P; skip 4 P; 7-8 P; skip 6 Z; skip 2 P; 9-45 P
const MacGuiImpl::ParsingMethod kAtlantis6772[] = {
    {-1, 0, 97}, {-1, 1, 1}, {1, 1, 1},  {-1, 1, 2}, {3, 0, 1},  {2, 0, 1},  {-1, 0, 1}, {4, 0, 1},
    {-1, 0, 1},  {-1, 1, 1}, {5, 1, 1},  {-1, 0, 1}, {6, 1, 1},  {-1, 1, 4}, {7, 1, 1},  {8, 1, 1},
    {-1, 0, 6},  {-1, 1, 2}, {9, 1, 1},  {10, 1, 1}, {11, 1, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1},
    {15, 1, 1},  {16, 1, 1}, {17, 1, 1}, {18, 1, 1}, {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1},
    {23, 1, 1},  {24, 1, 1}, {25, 1, 1}, {26, 1, 1}, {27, 1, 1}, {28, 1, 1}, {29, 1, 1}, {30, 1, 1},
    {31, 1, 1},  {32, 1, 1}, {33, 1, 1}, {34, 1, 1}, {35, 1, 1}, {36, 1, 1}, {37, 1, 1}, {38, 1, 1},
    {39, 1, 1},  {40, 1, 1}, {41, 1, 1}, {42, 1, 1}, {43, 1, 1}, {44, 1, 1}, {45, 1, 1},
};
// atlantis, 6836 bytes: skip 144 Z; skip 1 P; skip 2 Z; skip 10 P; skip 51 Z; skip 1 P; 1 P; skip 2 P; 3 Z; 2 Z; skip 1
// Z; 4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z; 6 P; skip 4 P; 7-8 P; skip 6 Z; skip 2 P; 9-45 P
const MacGuiImpl::ParsingMethod kAtlantis6836[] = {
    {-1, 0, 144}, {-1, 1, 1}, {-1, 0, 2}, {-1, 1, 10}, {-1, 0, 51}, {-1, 1, 1}, {1, 1, 1},  {-1, 1, 2}, {3, 0, 1},
    {2, 0, 1},    {-1, 0, 1}, {4, 0, 1},  {-1, 0, 1},  {-1, 1, 1},  {5, 1, 1},  {-1, 0, 1}, {6, 1, 1},  {-1, 1, 4},
    {7, 1, 1},    {8, 1, 1},  {-1, 0, 6}, {-1, 1, 2},  {9, 1, 1},   {10, 1, 1}, {11, 1, 1}, {12, 1, 1}, {13, 1, 1},
    {14, 1, 1},   {15, 1, 1}, {16, 1, 1}, {17, 1, 1},  {18, 1, 1},  {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1},
    {23, 1, 1},   {24, 1, 1}, {25, 1, 1}, {26, 1, 1},  {27, 1, 1},  {28, 1, 1}, {29, 1, 1}, {30, 1, 1}, {31, 1, 1},
    {32, 1, 1},   {33, 1, 1}, {34, 1, 1}, {35, 1, 1},  {36, 1, 1},  {37, 1, 1}, {38, 1, 1}, {39, 1, 1}, {40, 1, 1},
    {41, 1, 1},   {42, 1, 1}, {43, 1, 1}, {44, 1, 1},  {45, 1, 1},
};
// loom, 3184 bytes: skip 6 Z; skip 2 P; skip 2 Z; skip 1 P; 1 P; skip 2 P; 4 Z; 3 Z; 6-8 P; skip 2 Z; skip 1 P; skip 67
// Z; skip 1 P; 9 P; 10 Z; 11-40 P
const MacGuiImpl::ParsingMethod kLoom3184[] = {
    {-1, 0, 6}, {-1, 1, 2}, {-1, 0, 2}, {-1, 1, 1}, {1, 1, 1},  {-1, 1, 2},  {4, 0, 1},  {3, 0, 1},
    {6, 1, 1},  {7, 1, 1},  {8, 1, 1},  {-1, 0, 2}, {-1, 1, 1}, {-1, 0, 67}, {-1, 1, 1}, {9, 1, 1},
    {10, 0, 1}, {11, 1, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1},  {16, 1, 1}, {17, 1, 1},
    {18, 1, 1}, {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 1},  {24, 1, 1}, {25, 1, 1},
    {26, 1, 1}, {27, 1, 1}, {28, 1, 1}, {29, 1, 1}, {30, 1, 1}, {31, 1, 1},  {32, 1, 1}, {33, 1, 1},
    {34, 1, 1}, {35, 1, 1}, {36, 1, 1}, {37, 1, 1}, {38, 1, 1}, {39, 1, 1},  {40, 1, 1},
};
// monkey, 5986 bytes: skip 93 Z; skip 1 P; 1 P; skip 1 Z; 3-4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z; 6-8 P; skip 6 Z;
// skip 2 P; 9-40 P
const MacGuiImpl::ParsingMethod kMonkey5986[] = {
    {-1, 0, 93}, {-1, 1, 1}, {1, 1, 1},  {-1, 0, 1}, {3, 0, 1},  {4, 0, 1},  {-1, 0, 1}, {-1, 1, 1},
    {5, 1, 1},   {-1, 0, 1}, {6, 1, 1},  {7, 1, 1},  {8, 1, 1},  {-1, 0, 6}, {-1, 1, 2}, {9, 1, 1},
    {10, 1, 1},  {11, 1, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1}, {16, 1, 1}, {17, 1, 1},
    {18, 1, 1},  {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 1}, {24, 1, 1}, {25, 1, 1},
    {26, 1, 1},  {27, 1, 1}, {28, 1, 1}, {29, 1, 1}, {30, 1, 1}, {31, 1, 1}, {32, 1, 1}, {33, 1, 1},
    {34, 1, 1},  {35, 1, 1}, {36, 1, 1}, {37, 1, 1}, {38, 1, 1}, {39, 1, 1}, {40, 1, 1},
};
// monkey2, 6574 bytes: skip 93 Z; skip 1 P; 1 P; 3 Z; 2 Z; skip 1 Z; 4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z; 6 P; skip
// 2 P; 7-8 P; skip 6 Z; skip 2 P; 9-48 P
const MacGuiImpl::ParsingMethod kMonkey26574[] = {
    {-1, 0, 93}, {-1, 1, 1}, {1, 1, 1},  {3, 0, 1},  {2, 0, 1},  {-1, 0, 1}, {4, 0, 1},  {-1, 0, 1}, {-1, 1, 1},
    {5, 1, 1},   {-1, 0, 1}, {6, 1, 1},  {-1, 1, 2}, {7, 1, 1},  {8, 1, 1},  {-1, 0, 6}, {-1, 1, 2}, {9, 1, 1},
    {10, 1, 1},  {11, 1, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1}, {16, 1, 1}, {17, 1, 1}, {18, 1, 1},
    {19, 1, 1},  {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 1}, {24, 1, 1}, {25, 1, 1}, {26, 1, 1}, {27, 1, 1},
    {28, 1, 1},  {29, 1, 1}, {30, 1, 1}, {31, 1, 1}, {32, 1, 1}, {33, 1, 1}, {34, 1, 1}, {35, 1, 1}, {36, 1, 1},
    {37, 1, 1},  {38, 1, 1}, {39, 1, 1}, {40, 1, 1}, {41, 1, 1}, {42, 1, 1}, {43, 1, 1}, {44, 1, 1}, {45, 1, 1},
    {46, 1, 1},  {47, 1, 1}, {48, 1, 1},
};
// monkey2, 6602 bytes: skip 93 Z; skip 1 P; 1 P; skip 2 Z; 3 Z; 2 Z; skip 1 Z; 4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z;
// 6 P; skip 2 P; 7-8 P; skip 6 Z; skip 2 P; 9-48 P
const MacGuiImpl::ParsingMethod kMonkey26602[] = {
    {-1, 0, 93}, {-1, 1, 1}, {1, 1, 1},  {-1, 0, 2}, {3, 0, 1},  {2, 0, 1},  {-1, 0, 1}, {4, 0, 1},  {-1, 0, 1},
    {-1, 1, 1},  {5, 1, 1},  {-1, 0, 1}, {6, 1, 1},  {-1, 1, 2}, {7, 1, 1},  {8, 1, 1},  {-1, 0, 6}, {-1, 1, 2},
    {9, 1, 1},   {10, 1, 1}, {11, 1, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1}, {16, 1, 1}, {17, 1, 1},
    {18, 1, 1},  {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 1}, {24, 1, 1}, {25, 1, 1}, {26, 1, 1},
    {27, 1, 1},  {28, 1, 1}, {29, 1, 1}, {30, 1, 1}, {31, 1, 1}, {32, 1, 1}, {33, 1, 1}, {34, 1, 1}, {35, 1, 1},
    {36, 1, 1},  {37, 1, 1}, {38, 1, 1}, {39, 1, 1}, {40, 1, 1}, {41, 1, 1}, {42, 1, 1}, {43, 1, 1}, {44, 1, 1},
    {45, 1, 1},  {46, 1, 1}, {47, 1, 1}, {48, 1, 1},
};

const StringsTable kTables[] = {
    {5, 2950, kIndy32950, ARRAYSIZE(kIndy32950)},       {6, 6312, kAtlantis6312, ARRAYSIZE(kAtlantis6312)},
    {6, 6516, kAtlantis6516, ARRAYSIZE(kAtlantis6516)}, {6, 6612, kAtlantis6612, ARRAYSIZE(kAtlantis6612)},
    {6, 6772, kAtlantis6772, ARRAYSIZE(kAtlantis6772)}, {6, 6836, kAtlantis6836, ARRAYSIZE(kAtlantis6836)},
    {7, 3184, kLoom3184, ARRAYSIZE(kLoom3184)},         {11, 5986, kMonkey5986, ARRAYSIZE(kMonkey5986)},
    {12, 6574, kMonkey26574, ARRAYSIZE(kMonkey26574)},  {12, 6602, kMonkey26602, ARRAYSIZE(kMonkey26602)},
};

} // namespace

const MacGuiImpl::ParsingMethod *MacGuiImpl::stringsTable(int gameId, uint32 size, int &rowCount) {
	for (const StringsTable &table : kTables) {
		if (table.gameId == gameId && table.size == size) {
			rowCount = table.rowCount;
			return table.rows;
		}
	}
	rowCount = 0;
	return nullptr;
}

bool MacGuiImpl::readStrings() {
	Common::MacResManager *resources = resourceFork();
	if (!resources)
		return false;
	const uint32 size = resources->getResLength(kTypeSTRS, 0);
	if (size == 0)
		return false;
	Common::SeekableReadStream *stream = resources->getResource(kTypeSTRS, 0);
	if (!stream)
		return false;
	Common::Array<byte> data(size);
	const uint32 got = stream->read(data.data(), size);
	delete stream;
	int rowCount = 0;
	if (const ParsingMethod *rows = stringsTable(_vm->_game.id, size, rowCount)) {
		parseSTRSBlock(data.data(), got, rows, rowCount);
		return true;
	}
	warning("MacGuiImpl::readStrings(): String parsing table not defined for this variant of the game; STRS "
	        "resource %d bytes",
	        size);
	return false;
}

void MacGuiImpl::parseSTRSBlock(const byte *data, uint32 size, const ParsingMethod *table, int rowCount) {
	_strsStrings = readSTRSBlock(data, size, table, rowCount);
}

Common::Array<Common::String> MacGuiImpl::readSTRSBlock(const byte *data, uint32 size, const ParsingMethod *table,
                                                        int rowCount) {
	Common::Array<Common::String> strings;
	strings.resize(kStringCount);
	const byte *cursor = data, *end = data + size;
	for (int i = 0; i < rowCount; i++) {
		const ParsingMethod &row = table[i];
		if (row.parsingMethod != 0 && row.parsingMethod != 1)
			error("MacGuiImpl::parseSTRSBlock(): invalid parsing method encountered (%d)", row.parsingMethod);
		const int count = row.strId == -1 ? row.numStrings : 1;
		for (int n = 0; n < count; n++) {
			const Common::String s = row.parsingMethod == 0 ? readCString(cursor, end) : readPascalString(cursor, end);
			if (row.strId >= 0) {
				assert((uint)row.strId < kStringCount);
				strings[row.strId] = s;
			}
		}
	}
	return strings;
}

// Reading stops at the data's end: a string cut there is kept as far as it goes.
Common::String MacGuiImpl::readCString(const byte *&cursor, const byte *end) {
	while (cursor < end && *cursor == 0)
		cursor++;
	Common::String s;
	while (cursor < end && *cursor != 0)
		s += (char)*cursor++;
	if (cursor < end)
		cursor++;
	debug(8, "MacGuiImpl::readCString(): %s", s.c_str());
	return s;
}

Common::String MacGuiImpl::readPascalString(const byte *&cursor, const byte *end) {
	while (cursor < end && *cursor == 0)
		cursor++;
	Common::String s;
	if (cursor < end) {
		const uint len = *cursor++;
		for (uint i = 0; i < len && cursor < end; i++)
			s += (char)*cursor++;
	}
	debug(8, "MacGuiImpl::readPascalString(): %s", s.c_str());
	return s;
}

} // namespace Quarn
