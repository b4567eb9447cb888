#ifndef ENGINES_QUARN_DETECTION_H
#define ENGINES_QUARN_DETECTION_H

// What detection knows of a game variant and hands to the engine: the variant's settings,
// the file-name pattern that found it, its language and the checksum of its detection file.

#include "common/language.h"
#include "common/platform.h"
#include "common/str.h"
#include "common/types.h"

namespace Quarn {

// Game id bytes of the variant table.
enum {
	GID_COMI = 0,
	GID_DIG = 1,
	GID_FT = 2,
	GID_REBEL1 = 3,
	GID_REBEL2 = 4,
	GID_INDY3 = 5,
	GID_ATLANTIS = 6,
	GID_LOOM = 7,
	GID_MANIAC = 8,
	GID_MONKEY_EGA = 9,
	GID_MONKEY_VGA = 10,
	GID_MONKEY = 11,
	GID_MONKEY2 = 12,
	GID_PASS = 13,
	GID_SAMNMAX = 14,
	GID_TENTACLE = 15,
	GID_ZAK = 16,
	GID_DEMAKE = 17, // "marlock"
	GID_HE_ANY = 18, // HE games without an id of their own
	GID_PUTTDEMO = 19,
	GID_FBEAR = 20,
	GID_PUTTMOON = 21,
	GID_FUNPACK = 22,
	GID_PUTTZOO = 23,
	GID_FREDDI = 24,
	GID_FREDDI3 = 25,
	GID_FREDDI4 = 26,
	GID_BIRTHDAY_RED = 27,
	GID_BIRTHDAY_YELLOW = 28,
	GID_TREASUREHUNT = 29,
	GID_PUTTRACE = 30,
	GID_FUNSHOP = 31,
	GID_FOOTBALL = 32,
	GID_FOOTBALL2002 = 33,
	GID_SOCCER = 34,
	GID_SOCCERMLS = 35,
	GID_SOCCER2004 = 36,
	GID_BASEBALL2001 = 37,
	GID_BASEBALL2003 = 38,
	GID_BASKETBALL = 39,
	GID_MOONBASE = 40,
	GID_PJGAMES = 41,
	GID_HECUP = 42
};

// Music devices a release supports (GameSettings::midi); 0x800 and 0x1000 come only with 0x400.
enum MusicDeviceBits : uint32 {
	MDT_NONE = 0,
	MDT_PCSPK = 0x1,
	MDT_CMS = 0x2,
	MDT_PCJR = 0x4,
	MDT_ADLIB = 0x8,
	MDT_C64 = 0x10,
	MDT_AMIGA = 0x20,
	MDT_APPLEIIGS = 0x40,
	MDT_TOWNS = 0x80,
	MDT_PC98 = 0x100,
	MDT_SEGACD = 0x200,
	MDT_MIDI = 0x400,
	MDT_MACINTOSH = 0x4000
};

// Feature bits of a variant; the engine sets some of them itself at run time.
enum GameFeatures {
	GF_DEMO = 1 << 0,
	GF_SUPPORT_TESTING = 1 << 1,
	GF_NEW_COSTUMES = 1 << 2, // set by the engine for HE versions above 60
	GF_SUPPORT_UNSTABLE = 1 << 3,
	GF_XOR_KEY = 1 << 4, // also set by the version-5 class unless GF_V3_256COLORS
	GF_SMALL_HEADER = 1 << 5,
	GF_OLD_BUNDLE = 1 << 6,
	GF_16COLORS = 1 << 7,
	GF_V3_256COLORS = 1 << 8,
	GF_CD_AUDIO = 1 << 9,
	GF_FEW_LOCALS = 1 << 11,
	GF_16BIT_COLOR = 1 << 15,
	GF_MAC_CONTAINER = 1 << 16,
	GF_NO_HEBREW_RTL = 1 << 17,
	GF_PAK_CONTAINER = 1 << 20
};

// How a file-name pattern becomes the names of the index and data files.
enum FileNameMethod {
	kGenDiskNumber = 0,
	kGenDiskNumberSteam = 1,
	kGenRoomNumber = 2,
	kGenRoomNumberSteam = 3,
	kGenMacWithParens = 4,
	kGenMacNoParens = 5,
	kGenHEPc = 6,
	kGenHEIos = 7,
	kGenUnchanged = 8
};

// One game variant, a row of the variant table.
struct GameSettings {
	const char *gameid;       // "" in a generic row
	const char *variant;      // null matches any variant
	const char *preferredTag; // added to the suggested target name
	byte id;                  // GID_ value
	byte version;             // engine version 0 to 8
	byte heversion;           // 0 for the original studio's games
	uint32 midi;              // music-device bits
	uint32 features;          // GameFeatures
	Common::Platform platform;
	const char *guioptions; // GUI option codes
};

struct FilenamePattern {
	const char *pattern;
	FileNameMethod genMethod;
};

// A row of the file-name table: where detection looks for a game's detection file.
struct PatternEntry {
	const char *gameid;
	const char *pattern;
	FileNameMethod genMethod;
	Common::Language language; // unknown: any
	Common::Platform platform; // unknown: any
	const char *variant;       // null: any
};

// A row of the checksum table.
struct MD5Entry {
	const char *md5; // 32 lowercase hexadecimal digits
	const char *gameid;
	const char *variant;
	const char *extra;
	int64 filesize; // -1: any; information only
	Common::Language language;
	Common::Platform platform;
};

// A checksum table sorted by md5; detection takes it as a parameter, so tests can pass one
// holding their own fixtures.
struct MD5Table {
	const MD5Entry *rows;
	uint count;

	// The row of that checksum, or null (binary search in byte order).
	const MD5Entry *find(const char *md5) const;
};

// A Steam release whose index file lies inside the executable.
struct SteamIndexEntry {
	byte id;
	Common::Platform platform;
	const char *pattern;
	const char *indexFileName;
	const char *executableName;
	int32 start;
	int32 len; // 0 ends the table
};

// The executable of a Russian fan translation.
struct RussianExecutableRow {
	int32 id;
	const char *variant;  // compared exactly
	const char *fileName; // "xn--": Punycode
};

// One detection candidate, the record the engine is built from.
struct DetectorResult {
	FilenamePattern fp;
	GameSettings game;
	Common::Language language;
	Common::String md5; // 32 lowercase hexadecimal digits, or empty
	const char *extra;  // variant text shown to the user, or null
};

} // namespace Quarn

#endif
