#ifndef ENGINES_QUARN_DETECTION_H
#define ENGINES_QUARN_DETECTION_H

// The records of the adventure engine's detection tables, shared by detection and by the
// engine, which receives the variant of the game it runs.

#include "common/language.h"
#include "common/platform.h"
#include "common/types.h"

namespace Quarn {

// Game id bytes of GameSettings::id.
enum GameId : byte {
	GID_COMI,
	GID_DIG,
	GID_FT,
	GID_REBEL1,
	GID_REBEL2,
	GID_INDY3,
	GID_ATLANTIS,
	GID_LOOM,
	GID_MANIAC,
	GID_MONKEY_EGA,
	GID_MONKEY_VGA,
	GID_MONKEY,
	GID_MONKEY2,
	GID_PASS,
	GID_SAMNMAX,
	GID_TENTACLE,
	GID_ZAK,
	GID_DEMAKE,
	GID_HE_ANY,
	GID_PUTTDEMO,
	GID_FBEAR,
	GID_PUTTMOON,
	GID_FUNPACK,
	GID_PUTTZOO,
	GID_FREDDI,
	GID_FREDDI3,
	GID_FREDDI4,
	GID_BIRTHDAY_RED,
	GID_BIRTHDAY_YELLOW,
	GID_TREASUREHUNT,
	GID_PUTTRACE,
	GID_FUNSHOP,
	GID_FOOTBALL,
	GID_FOOTBALL2002,
	GID_SOCCER,
	GID_SOCCERMLS,
	GID_SOCCER2004,
	GID_BASEBALL2001,
	GID_BASEBALL2003,
	GID_BASKETBALL,
	GID_MOONBASE,
	GID_PJGAMES,
	GID_HECUP
};

// Music devices a release supports (GameSettings::midi).
enum MusicDeviceBits : uint32 {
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

// Feature bits of GameSettings::features that detection reads or sets.
enum GameFeatures : uint32 {
	GF_DEMO = 0x1,
	GF_SUPPORT_TESTING = 0x2,
	GF_SUPPORT_UNSTABLE = 0x8,
	GF_XOR_KEY = 0x10,
	GF_16COLORS = 0x80,
	GF_V3_256COLORS = 0x100,
	GF_CD_AUDIO = 0x200,
	GF_FEW_LOCALS = 0x800,
	GF_MAC_CONTAINER = 0x10000,
	GF_PAK_CONTAINER = 0x100000
};

// One game variant.
struct GameSettings {
	const char *gameid;       // empty: a generic row that any checksum row's game id matches
	const char *variant;      // null: matches any variant
	const char *preferredTag; // added to the suggested target name
	byte id;
	byte version;
	byte heversion;
	uint32 midi;
	uint32 features;
	Common::Platform platform;
	const char *guioptions; // GUI-option codes
};

// How a pattern becomes the name of the detection file.
enum FileNameMethod : uint32 {
	kGenDiskNumber,
	kGenDiskNumberSteam,
	kGenRoomNumber,
	kGenRoomNumberSteam,
	kGenMacWithParens,
	kGenMacNoParens,
	kGenHEPc,
	kGenHEIos,
	kGenUnchanged
};

struct PatternEntry {
	const char *gameid;
	const char *pattern;
	FileNameMethod genMethod;
	Common::Language language; // unknown: any
	Common::Platform platform; // unknown: any
	const char *variant;       // null: any
};

struct MD5Entry {
	const char *md5; // 32 lowercase hexadecimal digits
	const char *gameid;
	const char *variant;
	const char *extra;
	int64 filesize; // -1: any; information only
	Common::Language language;
	Common::Platform platform;
};

// A checksum table sorted by md5, so that detection can be given another one.
struct MD5Table {
	const MD5Entry *rows;
	uint count;

	// The row of that checksum, or null (binary search, byte order).
	const MD5Entry *find(const char *md5) const;
};

struct SteamIndexEntry {
	byte id;
	Common::Platform platform;
	const char *pattern;
	const char *indexFileName;
	const char *executableName;
	int32 start;
	int32 len; // 0 ends the table
};

struct RussianExecutableRow {
	int32 id;
	const char *variant; // compared exactly
	const char *fileName; // "xn--": Punycode
};

} // namespace Quarn

#endif
