// The index of versions 5 and 6 and the loading of rooms and resources, on games the
// test-game writer lays out: counts, directories and loaded blocks against the writer's
// numbers, and one damaged copy for each fault the readers must stop at.
#include "../actors/written_room.h"
#include "../resource_game.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/resource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

const char kV5Game[] = R"(
game id=monkey gid=11 version=5 features=xor pattern=monkey.%03d method=kGenDiskNumber
maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80
room 1 name=beach disk=1
  entry hex{ a0 }
  exit hex{ a0 }
end
room 2 name=hut disk=2
  entry hex{ a0 }
  exit hex{ a0 }
end
room 3 name=dock disk=2
end
script 1 room=1 hex{ 01 02 03 04 05 }
script 4 room=3 zeros{300}
charset 2 room=2 hex{ 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14 15 16 17 18 19 1a 1b 1c }
costume 1 room=2 hex{ 10 20 }
sound 1 room=1 hex{ 00 01 02 03 }
)";

const char kV6Head[] = "game id=tentacle gid=15 version=6 %s pattern=tentacle.%%03d\n"
                       "maxs variables=800 bitvariables=2048 localobjects=200 arrays=50 verbs=100 flobjects=50 "
                       "inventory=80 charsets=4\n";
const char kV6Body[] = R"(
room 1 name=lab
  entry hex{ 65 }
  exit hex{ 65 }
  object 20 name="chron" x=40 y=50 width=24 height=16 state=2 owner=1 class=0x80000001
end
room 2 name=office disk=1
end
script 1 room=2 hex{ 43 44 45 }
)";

std::string v6Game(const char *features, const std::string &extra = "") {
	char head[512];
	snprintf(head, sizeof(head), kV6Head, features);
	return std::string(head) + kV6Body + extra;
}

// Loads the game's index into a fresh engine of the record's class.
QuarnEngine &loadIndex(Harness &h, WrittenGame &game) {
	QuarnEngine &vm = h.createEngine(game.record());
	vm.readIndexFile();
	return vm;
}

void expectDirectoryLikeWriter(QuarnEngine &vm, WrittenGame &game) {
	EXPECT_EQ(vm._numRooms, game.count("index:DROO"));
	EXPECT_EQ(vm._numScripts, game.count("index:DSCR"));
	EXPECT_EQ(vm._numSounds, game.count("index:DSOU"));
	EXPECT_EQ(vm._numCostumes, game.count("index:DCOS"));
	EXPECT_EQ(vm._numCharsets, game.count("index:DCHR"));
	EXPECT_EQ(vm._numGlobalObjects, game.count("index:DOBJ"));
	EXPECT_EQ((int)vm._res->_types[Quarn::rtRoomImage].size(), vm._numRooms);
	EXPECT_EQ((int)vm._res->_types[Quarn::rtRoomScripts].size(), vm._numRooms);
	const struct {
		const char *type;
		Quarn::ResType rt;
	} kinds[] = {{"script", Quarn::rtScript},
	             {"sound", Quarn::rtSound},
	             {"costume", Quarn::rtCostume},
	             {"charset", Quarn::rtCharset}};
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

TEST(QuarnIndexFile, Version5IndexAndResourcesLikeTheWriter) {
	WrittenGame game(kV5Game);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = loadIndex(h, game);
	expectDirectoryLikeWriter(vm, game);
	EXPECT_EQ(vm._numVariables, 800);
	EXPECT_EQ(vm._numBitVariables, 2048);
	EXPECT_EQ(vm._numInventory, 80);
	EXPECT_EQ(vm._numNewNames, 150);
	EXPECT_EQ(vm._numVerbs, 100);
	EXPECT_EQ(vm._lastLoadedRoom, -1); // the index file is closed again

	// On demand, from their disks, each block with its header as the writer wrote it.
	const struct {
		Quarn::ResType rt;
		const char *type;
		int number;
	} loads[] = {{Quarn::rtScript, "script", 1},
	             {Quarn::rtScript, "script", 4},
	             {Quarn::rtCostume, "costume", 1},
	             {Quarn::rtRoom, "room", 3},
	             {Quarn::rtRoom, "room", 1}};
	for (const auto &l : loads) {
		SCOPED_TRACE(std::string(l.type) + " " + std::to_string(l.number));
		const testgame::ResourceRecord *r = game.resource(l.type, l.number);
		ASSERT_NE(r, nullptr);
		const byte *p = vm.getResourceAddress(l.rt, l.number);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(vm.getResourceSize(l.rt, l.number), (int)r->size);
		const std::vector<byte> want = game.writtenBytes(*r);
		EXPECT_EQ(std::vector<byte>(p, p + r->size), want);
		EXPECT_EQ(p[r->size], 0);
		EXPECT_EQ(p[r->size + 1], 0);
	}
	// Room 1 opened disk 1 last; its offset came from that disk's list.
	EXPECT_EQ(vm._lastLoadedRoom, 1);
	EXPECT_EQ((uint32)vm._fileOffset, game.resource("room", 1)->offset);

	// The charset's colour bytes 14 to 28 go to its row of the colour table.
	vm.loadCharset(2);
	for (int i = 1; i < 16; ++i)
		EXPECT_EQ(vm._charsetData[2][i], i + 5) << i;
	EXPECT_DEATH(vm.loadCharset(3), "charset 3 is out of bounds \\(1,2\\)");
	// A room above 127 is the room its mapper entry names.
	vm._resourceMapper[200 & 0x7F] = 2;
	vm.ensureResourceLoaded(Quarn::rtRoom, 200);
	EXPECT_TRUE(vm._res->isResourceLoaded(Quarn::rtRoom, 2));
	// Nothing is loaded for index 0 but a charset.
	vm.ensureResourceLoaded(Quarn::rtScript, 0);
	EXPECT_FALSE(vm._res->isResourceLoaded(Quarn::rtScript, 0));
}

TEST(QuarnIndexFile, Version6WithAndWithoutXor) {
	for (const char *features : {"features=xor", "features=0"}) {
		SCOPED_TRACE(features);
		WrittenGame game(v6Game(features));
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		QuarnEngine &vm = loadIndex(h, game);
		expectDirectoryLikeWriter(vm, game);
		EXPECT_EQ(vm._numArray, 50);
		EXPECT_EQ(vm._numFlObject, 50);
		EXPECT_EQ(vm._numNewNames, 50);
		EXPECT_EQ(vm._numCharsets, 4);
		// Object 20: state 2, owner 1 and its class bits.
		EXPECT_EQ(vm._objectStateTable[20], 2);
		EXPECT_EQ(vm._objectOwnerTable[20], 1);
		EXPECT_EQ(vm._classData[20], 0x80000001u);
		const byte *script = vm.getResourceAddress(Quarn::rtScript, 1);
		ASSERT_NE(script, nullptr);
		EXPECT_EQ(0, memcmp(script, "SCRP", 4));
		EXPECT_EQ(script[8], 0x43);
		EXPECT_NE(vm.getResourceAddress(Quarn::rtRoom, 1), nullptr);
	}
}

TEST(QuarnIndexFile, Version5WithoutXor) {
	// Version-5 files are always scrambled; the writer leaves them plain only when told to.
	WrittenGame game(std::string(kV5Game).replace(std::string(kV5Game).find("features=xor"), 12, "features=0") +
	                 "damage noxor\n");
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	vm._game.features &= ~Quarn::GF_XOR_KEY;
	vm.readIndexFile();
	expectDirectoryLikeWriter(vm, game);
	EXPECT_NE(vm.getResourceAddress(Quarn::rtScript, 4), nullptr);
}

TEST(QuarnIndexFile, ScriptDumpWritesItsFile) {
	WrittenGame game(kV5Game);
	ASSERT_TRUE(game.ok()) << game.error();
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(chdir(game.dir().c_str()), 0);
	std::filesystem::create_directory("dumps");
	{
		Harness h;
		QuarnEngine &vm = loadIndex(h, game);
		vm._dumpScripts = true;
		ASSERT_NE(vm.getResourceAddress(Quarn::rtScript, 1), nullptr);
	}
	std::ifstream in("dumps/script-1.dmp", std::ios::binary);
	std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_EQ(chdir(cwd), 0);
	ASSERT_EQ(bytes.size(), 13u);
	EXPECT_EQ(std::string(bytes.data(), 4), "SCRP");
	EXPECT_EQ(bytes[12], 5);
}

// Each damaged copy stops with its own message (the death test's child runs the load).
struct DamageCase {
	const char *name;
	std::string description;
	const char *message;
	Quarn::ResType loadType; // rtInvalid: the index alone
	int loadIndex;
};

TEST(QuarnIndexFile, DamagedCopiesStopWithTheirMessages) {
	const std::string v5(kV5Game);
	const DamageCase cases[] = {
	    {"36-byte MAXS", v6Game("features=xor", "damage setsize index:MAXS 36\n"),
	     "readMAXS\\(36\\) failed to read MAXS data", Quarn::rtInvalid, 0},
	    {"count mismatch", v6Game("features=xor", "damage insert index:DSCR hex{ 44 53 43 52 00 00 00 0b 07 00 00 }\n"),
	     "Invalid number of Scripts \\(7\\) in directory", Quarn::rtInvalid, 0},
	    {"unknown tag", v5 + "damage swaptag index:DSOU ABCD\n", "Bad ID 41424344\\('ABCD'\\) found in index file",
	     Quarn::rtInvalid, 0},
	    {"block size 0", v5 + "damage zerolength index:DCOS\n", "Index block 'DCOS' at [0-9]+ has the bad size 0",
	     Quarn::rtInvalid, 0},
	    {"block size below 8", v5 + "damage setsize index:DCOS 5\n", "Index block 'DCOS' at [0-9]+ has the bad size 5",
	     Quarn::rtInvalid, 0},
	    {"directory overrun", v5 + "damage setsize index:DSCR 12\n", "Index block directory overruns its block",
	     Quarn::rtInvalid, 0},
	    {"bit variables", std::string(kV5Game).replace(v5.find("bitvariables=2048"), 17, "bitvariables=2047"),
	     "Invalid number of bit variables \\(2047\\) in MAXS", Quarn::rtInvalid, 0},
	    {"room missing from its disk", v5 + "damage droproom 2 3\n", "Room 3 not in monkey.002", Quarn::rtScript, 4},
	    {"wrong resource tag", v5 + "damage swaptag script:4 SCRX\n",
	     "Unknown res tag 'SCRX' encountered \\(expected 'SCRP'\\) while trying to load res \\(Script,4\\) in room 3",
	     Quarn::rtScript, 4},
	    // Without the limits the game's variables would be reached before they exist.
	    {"MAXS past the file's end", v5 + "damage setsize index:MAXS 100000\n",
	     "The index file has no whole MAXS block", Quarn::rtInvalid, 0},
	    {"version-6 MAXS past the file's end", v6Game("features=xor", "damage setsize index:MAXS 100000\n"),
	     "The index file has no whole MAXS block", Quarn::rtInvalid, 0},
	    {"missing data file", v5, "", Quarn::rtInvalid, 0},
	};
	for (const DamageCase &c : cases) {
		SCOPED_TRACE(c.name);
		WrittenGame game(c.description);
		ASSERT_TRUE(game.ok()) << game.error();
		if (std::string(c.name) == "missing data file") {
			std::filesystem::remove(game.dir() + "/monkey.001");
			Harness h;
			QuarnEngine &vm = loadIndex(h, game);
			EXPECT_DEATH(vm.getResourceAddress(Quarn::rtScript, 1), "Cannot find file: 'monkey.001'");
			continue;
		}
		Harness h;
		QuarnEngine &vm = h.createEngine(game.record());
		if (c.loadType == Quarn::rtInvalid) {
			EXPECT_DEATH(vm.readIndexFile(), c.message);
		} else {
			vm.readIndexFile();
			EXPECT_DEATH(vm.getResourceAddress(c.loadType, c.loadIndex), c.message);
		}
	}
}

TEST(QuarnRoomFiles, ARoomOfTheOldVersionsStartsItsOwnFile) {
	WrittenGame game("game id=loom gid=7 version=3 features=xor pattern=%02d.LFL\n"
	                 "room 1 width=320 height=128\n  entry asm{ stopObjectCode }\nend\n"
	                 "room 2 width=320 height=128\nend\n"
	                 "script 1 asm{ stopObjectCode }\n");
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	// Without the index reader of this version the rooms are placed by hand, as it would: each
	// at offset 0 of its own file.
	vm._numRooms = 3;
	vm._res->allocResTypeData(Quarn::rtRoom, 0, 3, Quarn::kResModeStatic);
	for (int room : {2, 1}) {
		SCOPED_TRACE(room);
		const testgame::ResourceRecord *r = game.resource("room", room);
		ASSERT_NE(r, nullptr);
		ASSERT_EQ(r->pos, 0u) << r->file;
		const byte *p = vm.getResourceAddress(Quarn::rtRoom, room);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(std::vector<byte>(p, p + r->size), game.writtenBytes(*r));
		EXPECT_EQ(vm._fileOffset, 0);
	}
}

TEST(QuarnIndexFile, ABlockRunningPastTheFileEndsTheIndexThere) {
	WrittenGame game(std::string(kV5Game) + "damage setsize index:DCHR 100000\n");
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = loadIndex(h, game);
	EXPECT_THAT(h.warnings(),
	            testing::Contains(testing::MatchesRegex(
	                "Index block 'DCHR' at [0-9]+ runs past the end of the file; the index is read up to it")));
	// What came before it is read; the charsets' directory and what follows it are not.
	EXPECT_EQ(vm._numScripts, game.count("index:DSCR"));
	EXPECT_EQ(vm._res->_types[Quarn::rtScript][1]._roomOffset, game.resource("script", 1)->offset);
	EXPECT_EQ(vm._res->_types[Quarn::rtCharset][2]._roomNumber, 0);
	EXPECT_NE(vm.getResourceAddress(Quarn::rtScript, 1), nullptr);
}

// The three header forms, each with the games of its kind: a resource too short for its own
// header loads empty with a warning, one running past its file is fatal.
TEST(QuarnResourceLoading, OneRuleForTheThreeHeaderForms) {
	const std::string big(kV5Game);
	const std::string small = "game id=indy3 gid=5 version=3 features=xor|v3_256colors pattern=%02d.LFL\n"
	                          "room 1\n  entry asm{ stopObjectCode }\nend\n";
	const std::string old = "game id=loom gid=7 version=3 features=xor pattern=%02d.LFL\n"
	                        "room 1 width=320 height=128\n  entry asm{ stopObjectCode }\nend\n";
	const struct {
		const char *name;
		std::string description;
		Quarn::ResType type;
		int index;
		const char *fatal;      // nullptr: an empty resource and the warning
		int oldBundleSize = -1; // the size field a flat room is given
	} rows[] = {
	    {"big, size 0", big + "damage zerolength script:4\n", Quarn::rtScript, 4, nullptr},
	    {"big, size below its header", big + "damage setsize script:4 7\n", Quarn::rtScript, 4, nullptr},
	    {"big, header cut off", big + "damage truncate monkey.002 40\n", Quarn::rtScript, 4, nullptr},
	    {"big, past the file", big + "damage setsize script:4 900000\n", Quarn::rtScript, 4, "Cannot read resource"},
	    {"small, size below its header", small + "damage setsize room:1 5\n", Quarn::rtRoom, 1, nullptr},
	    {"small, header cut off", small + "damage truncate 01.LFL 5\n", Quarn::rtRoom, 1, nullptr},
	    {"small, past the file", small + "damage setsize room:1 100000\n", Quarn::rtRoom, 1, "Cannot read resource"},
	    {"old bundle, size below its header", old, Quarn::rtRoom, 1, nullptr, 3},
	    {"old bundle, header cut off", old + "damage truncate 01.LFL 1\n", Quarn::rtRoom, 1, nullptr},
	    {"old bundle, past the file", old, Quarn::rtRoom, 1, "Cannot read resource", 60000},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		WrittenGame game(row.description);
		ASSERT_TRUE(game.ok()) << game.error();
		if (row.oldBundleSize >= 0) {
			// The flat rooms have no block header for the writer to damage: the size field is
			// rewritten in place, under the file's XOR byte 0xFF.
			std::fstream f(game.dir() + "/01.LFL", std::ios::in | std::ios::out | std::ios::binary);
			f.put((char)(row.oldBundleSize & 0xFF) ^ (char)0xFF);
			f.put((char)(row.oldBundleSize >> 8) ^ (char)0xFF);
		}
		Harness h;
		QuarnEngine &vm = h.createEngine(game.record());
		if (vm._game.version >= 5) {
			vm.readIndexFile();
		} else {
			// No index reader for these versions yet: the room is placed by hand, at the start
			// of its own file.
			vm._numRooms = 2;
			vm._res->allocResTypeData(Quarn::rtRoom, 0, 2, Quarn::kResModeStatic);
		}
		if (row.fatal) {
			EXPECT_DEATH(vm.getResourceAddress(row.type, row.index), row.fatal);
			continue;
		}
		EXPECT_NE(vm.getResourceAddress(row.type, row.index), nullptr);
		EXPECT_EQ(vm.getResourceSize(row.type, row.index), 0);
		const std::string warning = std::string("loadResource(") + Quarn::nameOfResType(row.type) + "," +
		                            std::to_string(row.index) + "): resource is too short";
		EXPECT_THAT(h.warnings(), testing::Contains(warning));
	}
}

TEST(QuarnIndexFile, RoomNumbersOutOfRange) {
	WrittenGame game(kV5Game);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = loadIndex(h, game);
	EXPECT_DEATH(vm.ensureResourceLoaded(Quarn::rtRoom, 50), "Room 50 undefined 4 50");
	// A directory entry naming a room the index does not have.
	vm._res->_types[Quarn::rtScript][4]._roomNumber = 99;
	EXPECT_DEATH(vm.ensureResourceLoaded(Quarn::rtScript, 4), "Room 99 is beyond the 4 rooms of the index");
	// A room that lives in a file of its own, and that file is missing.
	vm._res->_types[Quarn::rtRoom][2]._roomOffset = 0xFFFFFFFF;
	EXPECT_DEATH(vm.ensureResourceLoaded(Quarn::rtRoom, 2), "Cannot find file: '002.lfl'");
}

TEST(QuarnIndexFile, RoomListEntryBeyondTheRoomsIsIgnored) {
	// Room 3's entry in disk 2's list becomes room 250.
	WrittenGame game(kV5Game);
	ASSERT_TRUE(game.ok()) << game.error();
	const testgame::ResourceRecord *room3 = game.resource("room", 3);
	ASSERT_NE(room3, nullptr);
	// Rewrite the list byte on disk: the list starts at 16 with its count, 5 bytes an entry.
	const std::string path = game.dir() + "/monkey.002";
	std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
	f.seekg(16);
	const int count = f.get() ^ 0x69;
	ASSERT_EQ(count, 2);
	f.seekp(17 + 5);
	f.put((char)(250 ^ 0x69));
	f.close();
	Harness h;
	QuarnEngine &vm = loadIndex(h, game);
	EXPECT_NE(vm.getResourceAddress(Quarn::rtRoom, 2), nullptr);
	bool warned = false;
	for (const std::string &w : h.warnings())
		warned |= w.find("Room 250 of the room list of monkey.002 is beyond the 4 rooms") != std::string::npos;
	EXPECT_TRUE(warned);
}

TEST(QuarnFileNames, PatternsOfEachVersionAndMethod) {
	struct Case {
		int version, heversion;
		const char *pattern;
		Quarn::FileNameMethod method;
		int room, disk;
		const char *name;
	} cases[] = {
	    {4, 0, "", Quarn::kGenDiskNumber, 0, 0, "000.lfl"},
	    {4, 0, "", Quarn::kGenDiskNumber, 12, 1, "disk01.lec"},
	    {4, 0, "", Quarn::kGenDiskNumber, 900, 0, "900.lfl"},
	    {5, 0, "%02d.LFL", Quarn::kGenRoomNumber, 5, 3, "05.LFL"},
	    {5, 0, "%02d.LFL", Quarn::kGenDiskNumber, 5, 3, "03.LFL"},
	    {5, 0, "monkey.%03d", Quarn::kGenDiskNumber, 0, 0, "monkey.000"},
	    {5, 0, "monkey1.dat", Quarn::kGenUnchanged, 7, 2, "monkey1.dat"},
	    {6, 60, "puttzoo", Quarn::kGenHEPc, 0, 0, "puttzoo.he0"},
	    {6, 60, "puttzoo", Quarn::kGenHEPc, 5, 1, "puttzoo.he1"},
	    {6, 60, "puttzoo", Quarn::kGenHEPc, -3, 0, "puttzoo.he3"},
	    {6, 60, "Putt-Putt", Quarn::kGenMacWithParens, 0, 0, "Putt-Putt (0)"},
	    {6, 60, "Putt-Putt", Quarn::kGenMacWithParens, -3, 0, "Putt-Putt"},
	    {6, 60, "Putt-Putt", Quarn::kGenMacNoParens, -1, 0, "Putt-Putt 1"},
	    {6, 70, "freddi", Quarn::kGenHEPc, 5, 2, "freddi.he1"},
	    {6, 70, "freddi", Quarn::kGenHEPc, -3, 0, "freddi.he3"},
	    {6, 70, "Freddi", Quarn::kGenMacWithParens, -50, 0, "Freddi (b)"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Harness h;
		Quarn::DetectorResult dr = Harness::record(c.version, c.heversion);
		dr.fp.pattern = c.pattern;
		dr.fp.genMethod = c.method;
		QuarnEngine &vm = h.createEngine(dr);
		vm._res->allocResTypeData(Quarn::rtRoom, 0, 20, Quarn::kResModeStatic);
		if (c.room > 0 && c.room < 20)
			vm._res->_types[Quarn::rtRoom][c.room]._roomNumber = (byte)c.disk;
		EXPECT_EQ(vm.generateFilename(c.room).toString(), c.name);
	}
	Harness h;
	Quarn::DetectorResult dr = Harness::record(5);
	dr.fp.genMethod = Quarn::kGenHEPc;
	QuarnEngine &vm = h.createEngine(dr);
	EXPECT_DEATH(vm.generateFilename(1), "generateFilename: Unsupported genMethod");
}

TEST(QuarnFileNames, XorByteOfEachVersion) {
	Harness h;
	QuarnEngine &v4 = h.createEngine(Harness::record(4, 0, Common::kPlatformDOS, Quarn::GF_XOR_KEY));
	EXPECT_EQ(v4.getEncByte(5), 0x69);
	EXPECT_EQ(v4.getEncByte(0), 0);
	EXPECT_EQ(v4.getEncByte(904), 0);
	QuarnEngine &v3 = h.createEngine(Harness::record(3, 0, Common::kPlatformDOS, Quarn::GF_XOR_KEY));
	EXPECT_EQ(v3.getEncByte(5), 0xFF);
	QuarnEngine &v6 = h.createEngine(Harness::record(6));
	EXPECT_EQ(v6.getEncByte(5), 0);
}

// HE 70 reads its room-image, image and talkie directories and the rooms' disk numbers, and a
// room it enters takes its picture from the room image beside it: the same picture, strip for
// strip, as the HE 60 form of the game, which keeps the image inside the room.
TEST(QuarnIndexFile, HE70RoomsTakeTheirImagesFromTheirDirectory) {
	const std::string he70 = QuarnTest::readGameText("he70_room.txt");
	std::string he60 = he70;
	he60.replace(he60.find("id=puttmoon gid=21"), 18, "id=puttputt gid=18");
	he60.replace(he60.find("he=70"), 5, "he=60");
	he60.replace(he60.find("pattern=puttmoon"), 16, "pattern=puttputt");
	std::vector<std::vector<byte>> drawn;
	for (const std::string &text : {he60, he70}) {
		WrittenGame game(text, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		QuarnEngine &vm = h.createEngine(game.record());
		ASSERT_EQ(vm.init().getCode(), Common::kNoError);
		if (vm._game.heversion >= 70) {
			auto &he = static_cast<Quarn::QuarnEngine_v70he &>(vm);
			const Quarn::ResourceManager::Resource &image = vm._res->_types[Quarn::rtRoomImage][1];
			EXPECT_EQ(image._roomNumber, 1);
			EXPECT_GT(image._roomOffset, 8u);
			EXPECT_EQ(vm._res->_types[Quarn::rtImage].size(), 0u);
			EXPECT_EQ(vm._res->_types[Quarn::rtTalkie].size(), 0u);
			ASSERT_EQ(he._heRoomDiskTableSize, vm._numRooms);
			EXPECT_EQ(he._heRoomDiskTable[1], 1);
		}
		vm.startScene(1, nullptr, 0);
		ASSERT_NE(vm._roomImageOffset, 0u);
		Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
		vm.redrawBgStrip(0, vm._gdi->_numStrips);
		const byte *px = vs.getBackPixels(0, 0) ? vs.getBackPixels(0, 0) : vs.getPixels(0, 0);
		drawn.emplace_back(px, px + (size_t)vs.pitch * vs.h);
	}
	ASSERT_EQ(drawn.size(), 2u);
	EXPECT_NE(std::count(drawn[1].begin(), drawn[1].end(), 0), (long)drawn[1].size()) << "nothing drawn";
	EXPECT_EQ(drawn[0], drawn[1]);
}

// Each HE 70 room loads from its own place in the disk file: the room directory names the
// room whose offset (from the index's room-offset block) it counts from, and the second room
// of he70_play is its own, the hut with its door, not the beach again.
TEST(QuarnIndexFile, HE70RoomsLoadFromTheirOwnOffsets) {
	WrittenGame game(QuarnTest::readGameText("he70_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	const struct { int room, width, object; } rooms[] = {{2, 320, 201}, {1, 640, 100}, {2, 320, 201}};
	for (const auto &r : rooms) {
		SCOPED_TRACE(r.room);
		vm.startScene(r.room, nullptr, 0);
		EXPECT_EQ(vm._roomWidth, r.width);
		EXPECT_GT(vm.getObjectIndex(r.object), 0);
	}
}

// Damaged HE 70 directories stop with the index's own messages.
TEST(QuarnIndexFile, DamagedHE70DirectoriesStopWithTheirMessages) {
	const std::string he70 = QuarnTest::readGameText("he70_room.txt");
	const struct {
		const char *name, *damage, *message;
	} cases[] = {
	    {"room-image count", "damage insert index:DIRI hex{ 44 49 52 49 00 00 00 0b 07 00 00 }\n",
	     "Invalid number of RoomImages \\(7\\) in directory"},
	    {"short room-image directory", "damage setsize index:DIRI 12\n", "Index block directory overruns its block"},
	    {"short disk table", "damage setsize index:DISK 11\n", "Index block DISK overruns its block"},
	    {"disk table without its count", "damage setsize index:DISK 9\n", "Index block DISK overruns its block"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		WrittenGame game(he70 + c.damage, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		QuarnEngine &vm = h.createEngine(game.record());
		EXPECT_DEATH(vm.readIndexFile(), c.message);
	}
}

} // namespace
