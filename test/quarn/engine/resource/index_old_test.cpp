// The index files of versions 1 to 4 and the charset files of versions 3 and 4, on games the
// test-game writer lays out: counts and directories against the writer's numbers, the layouts
// of the two consoles, the data fixes on their unchanged paths, and one damaged copy for each
// fault the readers must stop at.
#include "../resource_game.h"
#include "common/file.h"
#include "common/memstream.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

// Reads a whole game description. A file that cannot be opened gives an empty string and no error
// here.
std::string gameText(const char *name) {
	std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + name);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// A name not listed here, the empty one included, counts as DOS.
Common::Platform platformOf(const std::string &name) {
	if (name == "c64")
		return Common::kPlatformC64;
	if (name == "nes")
		return Common::kPlatformNES;
	if (name == "fmtowns")
		return Common::kPlatformFMTowns;
	if (name == "pce")
		return Common::kPlatformPCEngine;
	return Common::kPlatformDOS;
}

// The record of a written game with its own game id and platform.
Quarn::DetectorResult recordOf(WrittenGame &game, Common::Platform platform = Common::kPlatformUnknown) {
	// A platform passed by the caller wins over the one in the description, which lets a test read
	// the same files as two platforms. kPlatformUnknown stands for "not given".
	Quarn::DetectorResult dr = game.record();
	dr.game.id = (byte)game.info.id;
	dr.game.platform = platform != Common::kPlatformUnknown ? platform : platformOf(game.info.platform);
	return dr;
}

// Rewrites bytes of a written file in place, under the file's XOR byte.
void poke(WrittenGame &game, const std::string &file, size_t at, const std::vector<byte> &bytes) {
	// Stays 0 for a file that was written without XOR, so the bytes then go out unchanged.
	byte x = 0;
	for (const testgame::OutFile &f : game.out.files)
		if (f.name == file && f.xorApplied)
			x = f.xorKey;
	// Opening for input as well as output keeps the existing contents; output alone would empty
	// the file.
	std::fstream out(game.dir() + "/" + file, std::ios::in | std::ios::out | std::ios::binary);
	out.seekp((std::streamoff)at);
	// Callers pass the values the engine is to see after decoding. The key is a single byte and
	// does not depend on the position, so bytes can be replaced at any offset.
	for (byte b : bytes)
		out.put((char)(b ^ x));
}

// EXPECT and not ASSERT, because gtest's fatal assertions work only in functions returning void.
// An unknown path marks the test as failed and goes on with position 0.
size_t blockPos(const WrittenGame &game, const std::string &path) {
	const testgame::BlockRecord *b = game.block(path);
	EXPECT_NE(b, nullptr) << path;
	return b ? b->pos : 0;
}

// Walks the writer's resources and looks up each one's slot in the engine. Resource types outside
// the small table, such as rooms, are passed over, and slots the writer did not fill are not
// checked.
void expectDirectoriesLikeWriter(QuarnEngine &vm, const WrittenGame &game) {
	const struct {
		const char *type;
		Quarn::ResType rt;
	} kinds[] = {{"script", Quarn::rtScript}, {"sound", Quarn::rtSound}, {"costume", Quarn::rtCostume}};
	for (const testgame::ResourceRecord &r : game.out.resources) {
		for (const auto &k : kinds) {
			if (r.type != k.type)
				continue;
			SCOPED_TRACE(r.type + " " + std::to_string(r.number));
			const Quarn::ResourceManager::Resource &slot = vm._res->_types[k.rt][r.number];
			EXPECT_EQ(slot._roomNumber, r.room);
			EXPECT_EQ(slot._roomOffset, r.offset);
		}
	}
}

// The numbers leave gaps on purpose of the layout: script 3 and sound 2 are looked up again in the
// test of offset 0xFFFF below.
const char kZakC64[] =
    "game id=zak gid=16 version=1 platform=c64 features=xor pattern=%02d.LFL\n"
    "room 1 width=320 height=136\n  entry asm{ stopObjectCode }\nend\n"
    "script 1 asm{ stopObjectCode }\nscript 3 asm{ stopObjectCode }\nsound 2 hex{ 01 02 }\ncostume 4 hex{ 05 06 07 }\n";

TEST(QuarnOldIndexFile, EachVersionReadsItsDirectoriesLikeTheWriter) {
	const struct {
		const char *name;
		std::string description;
		int objects, rooms, costumes, scripts, sounds; // -1: the count the writer gave the block
		// Start of the block paths in the writer's records. It is null for the version 1 rows,
		// which give all five counts themselves.
		const char *roomsBlock;
	} rows[] = {
	    {"version 1, classic", gameText("v1_classic.txt"), 775, 61, 37, 155, 120, nullptr},
	    {"version 1, C64 zak", kZakC64, 775, 59, 38, 155, 127, nullptr},
	    {"version 2, enhanced", gameText("v2_enhanced.txt"), -1, -1, -1, -1, -1, "index:"},
	    {"old version 3", gameText("v3_old.txt"), -1, -1, -1, -1, -1, "index:"},
	    {"version 3, blocks", gameText("v3_256colors.txt"), -1, -1, -1, -1, -1, "index:0"},
	    {"version 4, blocks", gameText("v4_minimal.txt"), -1, -1, -1, -1, -1, "index:0"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		WrittenGame game(row.description);
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		QuarnEngine &vm = h.createEngine(recordOf(game));
		vm.readIndexFile();
		// Picks the expected count: the row's own number, or else the one the writer recorded for
		// that block.
		auto want = [&](int given, const char *oldName, const char *blockName) {
			// Must come before the path is built, since a std::string cannot be made from the null
			// roomsBlock of version 1.
			if (given >= 0)
				return (int64_t)given;
			// The old layouts name their lists, the block layouts use tags: "index:" + "objects"
			// gives index:objects, "index:0" + "O" gives index:0O.
			return game.count(std::string(row.roomsBlock) +
			                  (std::string(row.roomsBlock) == "index:" ? oldName : blockName));
		};
		EXPECT_EQ(vm._numGlobalObjects, want(row.objects, "objects", "O"));
		EXPECT_EQ(vm._numRooms, want(row.rooms, "rooms", "R"));
		EXPECT_EQ(vm._numCostumes, want(row.costumes, "costumes", "C"));
		EXPECT_EQ(vm._numScripts, want(row.scripts, "scripts", "S"));
		EXPECT_EQ(vm._numSounds, want(row.sounds, "sounds", "N"));
		EXPECT_EQ((int)vm._res->_types[Quarn::rtRoom].size(), vm._numRooms);
		expectDirectoriesLikeWriter(vm, game);
		// The fixed limits of these versions.
		EXPECT_EQ(vm._numVariables, 800);
		// These limits are the same in every row, whatever the game's own index says about its
		// counts.
		EXPECT_EQ(vm._numBitVariables, 4096);
		EXPECT_EQ(vm._numLocalObjects, 200);
		EXPECT_EQ(vm._numCharsets, 9);
		EXPECT_EQ(vm._numNewNames, 50);
		EXPECT_EQ(vm._numInventory, 80);
		EXPECT_EQ(vm._objectRoomTable, nullptr);
		EXPECT_NE(vm._shadowPalette, nullptr);
		EXPECT_EQ(vm._lastLoadedRoom, -1) << "the index file is closed again";
		// Its first room and script load from where the writer put them.
		for (Quarn::ResType type : {Quarn::rtRoom, Quarn::rtScript}) {
			// Checks the directory from the other side: the bytes loaded through room and offset
			// must be those the writer put into the file. The null checks are fatal because both
			// pointers are used right after.
			const testgame::ResourceRecord *r = game.resource(type == Quarn::rtRoom ? "room" : "script", 1);
			ASSERT_NE(r, nullptr);
			const byte *p = vm.getResourceAddress(type, 1);
			ASSERT_NE(p, nullptr) << type;
			EXPECT_EQ(std::vector<byte>(p, p + r->size), game.writtenBytes(*r));
		}
	}
}

TEST(QuarnOldIndexFile, ObjectRecordsOfEachLayout) {
	// The 4-byte records of the old version 3: three class bytes, then owner and state.
	WrittenGame old(gameText("v3_old.txt"));
	ASSERT_TRUE(old.ok()) << old.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(recordOf(old));
	vm.readIndexFile();
	EXPECT_EQ(vm._classData[30], 0x40u);

	// The PC-Engine Loom keeps all class bytes before all owner and state bytes.
	const byte pce[] = {0x02, 0x00, 0xC0, 0xC1, 0xC2, 0xD0, 0xD1, 0xD2, 0x21, 0x43};
	// The same ten bytes are read in both layouts: a count of 2, low byte first, then eight bytes
	// for two objects. Only the platform decides how those eight are shared out.
	for (Common::Platform platform : {Common::kPlatformPCEngine, Common::kPlatformDOS}) {
		SCOPED_TRACE(platform);
		QuarnEngine &loom = h.createEngine(Harness::record(3, 0, platform, Quarn::GF_SMALL_HEADER, Quarn::GID_LOOM));
		// The count has to be set before allocateArrays(), which makes the tables that
		// readGlobalObjects() fills. It equals the count at the head of the bytes.
		loom._numGlobalObjects = 2;
		// A stream of length zero over the same array, so readMAXS() gets no data to take limits
		// from.
		Common::MemoryReadStream none(pce, 0);
		loom.readMAXS(0, none);
		loom.allocateArrays();
		Common::MemoryReadStream in(pce, sizeof(pce));
		loom.readGlobalObjects(in);
		if (platform == Common::kPlatformPCEngine) {
			// Class bytes are stored low byte first: C0 C1 C2 becomes 0xC2C1C0. The owner is the
			// low half of the last byte and the state the high half, so 0x21 is owner 1, state 2.
			EXPECT_EQ(loom._classData[0], 0xC2C1C0u);
			EXPECT_EQ(loom._classData[1], 0xD2D1D0u);
			EXPECT_EQ(loom._objectOwnerTable[0], 1);
			EXPECT_EQ(loom._objectStateTable[0], 2);
			EXPECT_EQ(loom._objectOwnerTable[1], 3);
			EXPECT_EQ(loom._objectStateTable[1], 4);
		} else {
			// Read as 4-byte records, the first is C0 C1 C2 D0, and D0 splits into owner 0 and
			// state 0xD. The second is D1 D2 21 43, giving class 0x21D2D1, owner 3 and state 4.
			EXPECT_EQ(loom._classData[0], 0xC2C1C0u);
			EXPECT_EQ(loom._objectOwnerTable[0], 0);
			EXPECT_EQ(loom._objectStateTable[0], 0xD);
			EXPECT_EQ(loom._classData[1], 0x21D2D1u);
			EXPECT_EQ(loom._objectOwnerTable[1], 3);
			EXPECT_EQ(loom._objectStateTable[1], 4);
		}
	}

	// The FM-Towns Indiana Jones: 32 bytes after its object records that its block size leaves out.
	WrittenGame indy(gameText("v3_256colors.txt"));
	ASSERT_TRUE(indy.ok()) << indy.error();
	{
		// The inner scope closes the stream, so the extra bytes are on disk before an engine opens
		// the file.
		std::ofstream tail(indy.dir() + "/00.LFL", std::ios::app | std::ios::binary);
		for (int i = 0; i < 32; ++i)
			tail.put(0);
	}
	QuarnEngine &towns = h.createEngine(recordOf(indy, Common::kPlatformFMTowns));
	towns.readIndexFile();
	EXPECT_EQ(towns._numGlobalObjects, indy.count("index:0O"));
	expectDirectoriesLikeWriter(towns, indy);
	// The counterpart: as a DOS game the same file gets no such allowance, and the 32 zeros are
	// taken for a further block with tag 0000 and size 0.
	QuarnEngine &dos = h.createEngine(recordOf(indy, Common::kPlatformDOS));
	// EXPECT_DEATH runs the call in a child process, so the fatal error does not end the test
	// itself.
	EXPECT_DEATH(dos.readIndexFile(), "Index block 0000 at [0-9]+ has the bad size 0");
}

TEST(QuarnOldIndexFile, ClassicOffsetFFFFIsARoomOfItsOwn) {
	WrittenGame game(kZakC64);
	ASSERT_TRUE(game.ok()) << game.error();
	// The script list has 155 room bytes and then 155 offsets of two bytes, so the offset of
	// script 3 is at 155 + 2 * 3 = 161.
	poke(game, "00.LFL", blockPos(game, "index:scripts") + 155 + 2 * 3, {0xFF, 0xFF});
	Harness h;
	QuarnEngine &vm = h.createEngine(recordOf(game));
	vm.readIndexFile();
	// The 16-bit 0xFFFF must come out as the full 32-bit value and not as offset 65535. The sound
	// checked next keeps its normal offset, which shows that the lists after the changed one are
	// still read in step.
	EXPECT_EQ(vm._res->_types[Quarn::rtScript][3]._roomOffset, 0xFFFFFFFFu);
	EXPECT_EQ(vm._res->_types[Quarn::rtSound][2]._roomOffset, game.resource("sound", 2)->offset);
}

// Damage comes in two ways: a "damage" line in the description, which the game writer carries out,
// or bytes poked into the finished file. A row uses one of them, and the reader must stop with the
// message that belongs to that fault.
TEST(QuarnOldIndexFile, DamagedIndexFilesStopWithTheirMessages) {
	const std::string v1 = gameText("v1_classic.txt");
	const std::string v2 = gameText("v2_enhanced.txt");
	const std::string v3old = gameText("v3_old.txt");
	const std::string v4 = gameText("v4_minimal.txt");
	const struct {
		const char *name;
		std::string description;
		const char *file;
		int at; // -1: no bytes changed; -2: at the sound list of the old layouts
		std::vector<byte> bytes;
		// A regular expression, hence the escaped brackets. Tags appear as 16-bit numbers with the
		// first letter in the low byte: "0S" is 5330 and "XY" is 5958. The magic works the same
		// way, so bytes 34 12 are reported as 0x1234.
		const char *message;
		// A row that leaves this out is read with the platform named in its description.
		Common::Platform platform = Common::kPlatformUnknown;
	} rows[] = {
	    {"classic, shorter than its layout",
	     v1 + "damage truncate 00.LFL 900\n",
	     "",
	     -1,
	     {},
	     "The index file is too short for its fixed layout"},
	    {"unknown magic", v1, "00.LFL", 0, {0x34, 0x12}, "Unknown magic id \\(0x1234\\) - this version is unsupported"},
	    {"NES magic elsewhere", v1, "00.LFL", 0, {0x43, 0x46}, "Use maniac target"},
	    {"version of another magic",
	     v2,
	     "00.LFL",
	     0,
	     {0x31, 0x0A},
	     "The index file is that of a version-1 game, not of version 2"},
	    {"enhanced, 255 sounds", v2, "00.LFL", -2, {0xFF}, "Too many Sounds \\(255\\) in directory"},
	    {"enhanced, cut in its lists",
	     v2 + "damage truncate 00.LFL 50\n",
	     "",
	     -1,
	     {},
	     "The index file is too short for its directory"},
	    {"old version 3, wrong magic", v3old, "00.LFL", 0, {0x00, 0x02}, "The magic id doesn't match \\(0x200\\)"},
	    {"blocks, size below the header",
	     v4 + "damage setsize index:0S 3\n",
	     "",
	     -1,
	     {},
	     "Index block 5330 at [0-9]+ has the bad size 3"},
	    {"blocks, past the end",
	     v4 + "damage setsize index:0S 100000\n",
	     "",
	     -1,
	     {},
	     "Index block 5330 at [0-9]+ runs past the end of the file"},
	    {"blocks, a handler past its block",
	     v4 + "damage setsize index:0S 8\n",
	     "",
	     -1,
	     {},
	     "The index file is too short for its directory"},
	    {"blocks, unknown tag",
	     v4 + "damage swaptag index:0S XY\n",
	     "",
	     -1,
	     {},
	     "Bad ID 5958 found in index file directory"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// A new game for each row, so that no damage carries over to the next.
		WrittenGame game(row.description);
		ASSERT_TRUE(game.ok()) << game.error();
		// The place of the sound list is known only once the game has been written, so -2 is
		// resolved here. The first byte of that list is its count, which becomes 255.
		if (row.at == -2)
			poke(game, row.file, blockPos(game, "index:sounds"), row.bytes);
		else if (row.at >= 0)
			poke(game, row.file, (size_t)row.at, row.bytes);
		Harness h;
		QuarnEngine &vm = h.createEngine(recordOf(game, row.platform));
		EXPECT_DEATH(vm.readIndexFile(), row.message);
	}
}

TEST(QuarnOldIndexFile, CharsetFilesOfVersionsThreeAndFour) {
	WrittenGame v3(gameText("v3_256colors.txt") + "charset 2 hex{ 0a 0b 0c }\n");
	ASSERT_TRUE(v3.ok()) << v3.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(recordOf(v3));
	vm.readIndexFile();
	// Version 3 counts its charset files down from 99, so charset 2 is in 97.LFL and charset 0
	// would be in 99.LFL. The whole file is the resource, here 3 bytes.
	vm.loadCharset(2);
	ASSERT_EQ(vm.getResourceSize(Quarn::rtCharset, 2), 3);
	EXPECT_EQ(vm.getResourceAddress(Quarn::rtCharset, 2)[2], 0x0C) << "from 97.LFL";
	// Two different refusals: 3 is above the highest number allowed, while 0 is within the range
	// but has no file.
	EXPECT_DEATH(vm.loadCharset(3), "charset 3 is out of bounds \\(0,2\\)");
	EXPECT_DEATH(vm.loadCharset(0), "loadCharset\\(0\\): Missing file charset: 99.LFL");

	// Version 4: the size, then that many bytes and 11 more, all of them the resource.
	WrittenGame v4(gameText("v4_minimal.txt"));
	ASSERT_TRUE(v4.ok()) << v4.error();
	QuarnEngine &vm4 = h.createEngine(recordOf(v4));
	vm4.readIndexFile();
	// Version 4 counts upwards instead: charset 1 is in 901.LFL. The 20 bytes expected below mean
	// a stored size of 9, as 11 are added to it.
	vm4.loadCharset(1);
	EXPECT_EQ(vm4.getResourceSize(Quarn::rtCharset, 1), 20);
	EXPECT_DEATH(vm4.loadCharset(5), "charset 5 is out of bounds \\(0,4\\)");
	// The size 0xFFFFFFF8 plus 11 is 3 in 32 bits, which would pass for a tiny charset if the sum
	// were not guarded. The size 10 asks for 21 bytes, one more than the file has.
	const struct {
		const char *name;
		std::vector<byte> size;
		const char *message;
	} bad[] = {
	    {"size + 11 wraps", {0xF8, 0xFF, 0xFF, 0xFF}, "loadCharset\\(1\\): 901.LFL gives the bad size 4294967288"},
	    {"past the file", {0x0A, 0x00, 0x00, 0x00}, "loadCharset\\(1\\): 901.LFL holds fewer bytes"}};
	for (const auto &b : bad) {
		SCOPED_TRACE(b.name);
		// Overwrites the four size bytes, low byte first, so the second row replaces the damage of
		// the first. Charset 1 is already loaded, yet loadCharset() must read the file again to
		// find it.
		poke(v4, "901.LFL", 0, b.size);
		EXPECT_DEATH(vm4.loadCharset(1), b.message);
	}
}

TEST(QuarnOldIndexFile, DataFixesLeaveOtherCopiesAlone) {
	// The sounds of the DISK09.LEC fix: no such file, or another one, changes nothing.
	const std::string monkey = "game id=monkey gid=9 version=4 features=xor|16colors pattern=%03d.LFL\n"
	                           "room 1 name=dock\n  entry asm{ stopObjectCode }\nend\n"
	                           "sound 160 hex{ 01 02 03 }\n"
	                           "charset 4 zeros{4857}\n";
	// The first pass has no DISK09.LEC and is English. The second has a file of that name with
	// other contents and is French, so the fixes have to look beyond the file name and the
	// language.
	for (bool otherFile : {false, true}) {
		SCOPED_TRACE(otherFile);
		WrittenGame game(monkey);
		ASSERT_TRUE(game.ok()) << game.error();
		// The stream is a temporary and closes at the end of its statement, before the engine
		// looks for the file.
		if (otherFile)
			std::ofstream(game.dir() + "/DISK09.LEC") << "not the known copy";
		Harness h;
		Common::Language language = otherFile ? Common::kLangFrench : Common::kLangEnglish;
		Quarn::DetectorResult dr = recordOf(game);
		dr.language = language;
		QuarnEngine &vm = h.createEngine(dr);
		// Set before readIndexFile(), so that the index is read with MIDI as the music type.
		vm._sound->_musicType = Quarn::MDT_MIDI;
		vm.readIndexFile();
		expectDirectoriesLikeWriter(vm, game);
		// The game has sound 160 but no sound 150, so room 0 here means that nothing was added to
		// the directory.
		EXPECT_EQ(vm._res->_types[Quarn::rtSound][150]._roomNumber, 0);

		// The 904.LFL fix: English, or French with other bytes, loads the charset as it is.
		vm.loadCharset(4);
		// The charset is 4857 zeros, so a replaced or patched byte would show in the comparison
		// below. The last check makes sure that no warning mentions the file either.
		ASSERT_EQ(vm.getResourceSize(Quarn::rtCharset, 4), 4857);
		const byte *p = vm.getResourceAddress(Quarn::rtCharset, 4);
		EXPECT_EQ(std::vector<byte>(p, p + 4857), std::vector<byte>(4857, 0));
		EXPECT_THAT(h.warnings(), testing::Not(testing::Contains(testing::HasSubstr("904.LFL"))));
	}
}

} // namespace
