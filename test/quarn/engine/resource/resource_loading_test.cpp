// Loading through the script machine's variables and strings, data files inside Macintosh and
// PAK containers, and the corrections applied to known faulty game data right after loading.
#include "../resource_game.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "mac_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

const char kV5Game[] = R"(
game id=monkey gid=11 version=5 features=xor pattern=monkey.%03d method=kGenDiskNumber
maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80
room 1 name=beach disk=1
end
room 2 name=hut disk=2
end
script 1 room=1 hex{ 01 02 03 04 05 }
script 4 room=2 hex{ 0a 0b 0c }
)";

std::vector<byte> fileBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::vector<byte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void putLE32(std::vector<byte> &v, size_t at, uint32 x) {
	for (int i = 0; i < 4; ++i)
		v[at + i] = (byte)(x >> (8 * i));
}

// Moves the named files of the game's folder into one container file.
struct Member {
	std::string name;
	std::vector<byte> bytes;
};

std::vector<Member> takeFiles(WrittenGame &game, const std::vector<std::string> &names) {
	std::vector<Member> members;
	for (const std::string &n : names) {
		members.push_back({n, fileBytes(game.dir() + "/" + n)});
		std::filesystem::remove(game.dir() + "/" + n);
	}
	return members;
}

// The Macintosh form, as the test-game writer packs it.
std::vector<byte> macContainer(const std::vector<Member> &members) {
	std::vector<std::pair<std::string, testgame::Bytes>> named;
	for (const Member &m : members)
		named.push_back({m.name, m.bytes});
	return testgame::macContainer(named);
}

// The PAK form with 20-byte entries; members lie under a folder the engine reads.
std::vector<byte> pakContainer(const std::vector<Member> &members) {
	const uint32 indexOffset = 32, indexSize = (uint32)members.size() * 20;
	std::string names;
	for (const Member &m : members)
		names += "classic/en/" + m.name + '\0';
	const uint32 namesOffset = indexOffset + indexSize;
	const uint32 dataOffset = namesOffset + (uint32)names.size();
	std::vector<byte> out(dataOffset, 0);
	memcpy(out.data(), "KAPL", 4);
	putLE32(out, 12, indexOffset);
	putLE32(out, 16, namesOffset);
	putLE32(out, 20, dataOffset);
	putLE32(out, 28, indexSize);
	memcpy(out.data() + namesOffset, names.data(), names.size());
	uint32 at = 0;
	for (size_t i = 0; i < members.size(); ++i) {
		putLE32(out, indexOffset + 20 * i, at);
		putLE32(out, indexOffset + 20 * i + 8, (uint32)members[i].bytes.size());
		out.insert(out.end(), members[i].bytes.begin(), members[i].bytes.end());
		at += (uint32)members[i].bytes.size();
	}
	return out;
}

void writeFile(const std::string &path, const std::vector<byte> &bytes) {
	std::ofstream out(path, std::ios::binary);
	out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

TEST(QuarnResourceLoading, RoomFlagSetWhenTheCurrentRoomComesBack) {
	WrittenGame game(kV5Game);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	vm.readIndexFile();
	vm.setupQuarnVars();
	ASSERT_NE(vm.VAR_ROOM_FLAG, 0xFF);
	int32 &flag = vm._quarnVars[vm.VAR_ROOM_FLAG];

	vm._roomResource = 2;
	flag = 0;
	vm.ensureResourceLoaded(Quarn::rtRoom, 1); // not the current room
	EXPECT_EQ(flag, 0);
	vm.ensureResourceLoaded(Quarn::rtRoom, 2);
	EXPECT_EQ(flag, 1);
	flag = 0;
	vm.ensureResourceLoaded(Quarn::rtRoom, 2); // already there: nothing loaded, nothing set
	EXPECT_EQ(flag, 0);
	// Through the mapper, the room loaded is the one compared.
	vm._res->nukeResource(Quarn::rtRoom, 2);
	vm._resourceMapper[130 & 0x7F] = 2;
	vm.ensureResourceLoaded(Quarn::rtRoom, 130);
	EXPECT_EQ(flag, 1);

	// Version 6 has no such variable and leaves it alone.
	vm._game.version = 6;
	vm._res->nukeResource(Quarn::rtRoom, 2);
	flag = 0;
	vm.ensureResourceLoaded(Quarn::rtRoom, 2);
	EXPECT_EQ(flag, 0);
	// A version-5 layout without the variable stops with the variable-access error.
	vm._game.version = 5;
	vm._res->nukeResource(Quarn::rtRoom, 2);
	vm.VAR_ROOM_FLAG = 0xFF;
	EXPECT_DEATH(vm.ensureResourceLoaded(Quarn::rtRoom, 2), "Illegal access to variable VAR_ROOM_FLAG");
}

TEST(QuarnResourceLoading, StringResourcesFromTextAndFromTheScript) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	vm._res->allocResTypeData(Quarn::rtString, 0, 10, Quarn::kResModeDynamic);

	// The escape 0xFF 0x0A carries two more bytes, counted with it.
	const byte text[] = {'a', 'b', 0xFF, 0x0A, 0x07, 0x01, 'c', 0x00, 'z'};
	vm.storeStringResource(Quarn::rtString, 3, text);
	ASSERT_TRUE(vm._res->isResourceLoaded(Quarn::rtString, 3));
	EXPECT_EQ(vm.getResourceSize(Quarn::rtString, 3), 8);
	EXPECT_EQ(0, memcmp(vm.getResourceAddress(Quarn::rtString, 3), text, 8));

	// Replacing a string from its own old bytes: the text is taken before the slot goes.
	const byte *old = vm.getResourceAddress(Quarn::rtString, 3);
	vm.storeStringResource(Quarn::rtString, 3, old + 6);
	EXPECT_EQ(vm.getResourceSize(Quarn::rtString, 3), 2);
	EXPECT_EQ(0, memcmp(vm.getResourceAddress(Quarn::rtString, 3), "c", 2));

	// From the script: the pointer steps over the text and its terminator.
	static const byte code[] = {0x27, 'h', 'i', 0x00, 0x80};
	const byte *cell = code;
	vm._scriptBaseCell = &cell;
	vm._scriptBase = code;
	vm._scriptEnd = code + sizeof(code);
	vm._scriptPointer = code + 1;
	vm.storeStringResource(Quarn::rtString, 4, nullptr);
	EXPECT_EQ(vm._scriptPointer, code + 4);
	EXPECT_EQ(vm.getResourceSize(Quarn::rtString, 4), 3);
	EXPECT_EQ(0, memcmp(vm.getResourceAddress(Quarn::rtString, 4), "hi", 3));
	// Text that runs off the end of the code is refused, not copied.
	vm._scriptPointer = code + 4;
	EXPECT_DEATH(vm.storeStringResource(Quarn::rtString, 4, nullptr), "String runs beyond the end of its resource");

	// A slot the table does not have: the resource manager's warning, nothing made.
	vm.storeStringResource(Quarn::rtString, 10, text);
	bool warned = false;
	for (const std::string &w : h.warnings())
		warned |= w.find("allocating Illegal Glob type String (7) num 10") != std::string::npos;
	EXPECT_TRUE(warned);
	vm._scriptBaseCell = &Quarn::kNoScriptCode;
	vm._scriptBase = vm._scriptEnd = vm._scriptPointer = nullptr;
}

TEST(QuarnResourceLoading, DataFilesInsideContainers) {
	struct Case {
		const char *name;
		Common::Platform platform;
		uint32 features;
		std::vector<byte> (*pack)(const std::vector<Member> &);
	} cases[] = {
	    {"macintosh", Common::kPlatformMacintosh, Quarn::GF_MAC_CONTAINER, macContainer},
	    {"pak", Common::kPlatformDOS, Quarn::GF_PAK_CONTAINER, pakContainer},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		WrittenGame game(kV5Game);
		ASSERT_TRUE(game.ok()) << game.error();
		// Disk 2 stays a file of its own in the folder: a name the container lacks is looked
		// for there.
		writeFile(game.dir() + "/monkey.cnt", c.pack(takeFiles(game, {"monkey.000", "monkey.001"})));
		Harness h;
		Quarn::DetectorResult dr = game.record();
		dr.game.platform = c.platform;
		dr.game.features |= c.features;
		QuarnEngine &vm = h.createEngine(dr);
		vm._containerFile = Common::Path("monkey.cnt");
		vm.readIndexFile();
		EXPECT_EQ(vm._numRooms, game.count("index:DROO"));
		for (int script : {1, 4}) {
			const testgame::ResourceRecord *r = game.resource("script", script);
			ASSERT_NE(r, nullptr);
			const std::vector<byte> want = game.writtenBytes(*r);
			ASSERT_FALSE(want.empty());
			const byte *p = vm.getResourceAddress(Quarn::rtScript, script);
			ASSERT_NE(p, nullptr) << script;
			EXPECT_EQ(std::vector<byte>(p, p + want.size()), want) << script;
		}
		EXPECT_STREQ(vm._fileHandle->getName(), "monkey.002");
	}
	// The container itself must be there.
	WrittenGame game(kV5Game);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	vm._containerFile = Common::Path("nothere.cnt");
	EXPECT_DEATH(vm.readIndexFile(), "Couldn't open container file 'nothere.cnt'");
}

TEST(QuarnResourceLoading, CannibalCommandRewrittenPerLanguage) {
	const struct {
		int length;
		const char *code;
	} cases[] = {{22, "ENG"}, {23, "DEU"}, {20, "ITA"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		std::vector<byte> cmd((size_t)c.length + 2, 0x55);
		Quarn::rewriteMI1CannibalCommand(cmd.data(), c.length, c.code);
		std::string want = std::string("\x14\x03\x0f/LH.") + c.code + "/";
		want.append((size_t)c.length - 3 - want.size(), ' ');
		want += std::string("\x00\xae\x02", 3);
		EXPECT_EQ(std::string(cmd.begin(), cmd.begin() + c.length), want);
		EXPECT_EQ(cmd[(size_t)c.length], 0x55); // nothing past the command
	}
}

TEST(QuarnResourceLoading, CannibalPatchLeavesOtherRoomsAlone) {
	Harness h;
	Quarn::DetectorResult dr = Harness::record(5);
	dr.game.id = Quarn::GID_MONKEY;
	dr.language = Common::kLangEnglish;
	QuarnEngine &vm = h.createEngine(dr);
	vm._language = Common::kLangEnglish;
	// The DOS room's size, its script and command where the release has them, but other bytes.
	std::vector<byte> room(82906, 0);
	memcpy(room.data() + 73883, "LSCR", 4);
	room[73883 + 167] = 0x14;
	const std::vector<byte> before = room;
	EXPECT_FALSE(vm.tryPatchMI1CannibalScript(room.data(), (int)room.size()));
	EXPECT_TRUE(room == before);
	// Another size, another tag, another language: nothing looked at.
	EXPECT_FALSE(vm.tryPatchMI1CannibalScript(room.data(), (int)room.size() - 1));
	room[73883] = 'X';
	EXPECT_FALSE(vm.tryPatchMI1CannibalScript(room.data(), (int)room.size()));
	vm._language = Common::kLangFrench;
	EXPECT_FALSE(vm.tryPatchMI1CannibalScript(room.data(), (int)room.size()));
	// Only the one game.
	vm._game.id = Quarn::GID_MANIAC;
	EXPECT_DEATH(vm.tryPatchMI1CannibalScript(room.data(), (int)room.size()), "not Monkey Island 1");
}

// Sounds of every container form, each followed by a script so that none ends its file.
const char kSoundGame[] = R"(
game id=monkey gid=11 version=5 features=xor pattern=monkey.%03d method=kGenDiskNumber
maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80
room 1 name=beach disk=1
end
sound 1 room=1 hex{ 53 4f 55 20 00 00 00 1e 41 44 4c 20 00 00 00 02 a1 a2 52 4f 4c 20 00 00 00 02 b1 b2 53 50 4b 20 00 00 00 02 c1 c2 }
sound 2 room=1 hex{ 53 4f 55 20 00 00 00 0a 47 4d 44 20 00 00 00 02 d1 d2 }
sound 3 room=1 hex{ 4d 49 44 49 00 00 00 03 e1 e2 e3 }
sound 4 room=1 hex{ 04 00 00 00 }
sound 5 room=1 hex{ 46 4d 55 53 00 00 00 1c 46 4d 48 44 00 00 00 02 00 00 46 4d 53 43 00 00 00 0a 2e 2e 2f 73 6f 6e 67 2e 69 6d 00 00 }
sound 6 room=1 hex{ 53 4f 55 20 00 00 00 0a 41 44 4c 20 7f ff ff ff f1 f2 }
script 1 room=1 hex{ 01 02 03 }
)";

TEST(QuarnResourceLoading, SoundPartForTheChosenDevice) {
	WrittenGame game(kSoundGame);
	ASSERT_TRUE(game.ok()) << game.error();
	writeFile(game.dir() + "/song.dmu", {'D', 'M', 'U', ' ', 0, 0, 0, 10, 0x99, 0x98, 0x77});
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	vm.readIndexFile();
	ASSERT_NE(vm._sound, nullptr);
	auto loaded = [&](int n) {
		const byte *p = vm.getResourceAddress(Quarn::rtSound, n);
		return p ? std::string((const char *)p, (size_t)vm.getResourceSize(Quarn::rtSound, n)) : std::string("<none>");
	};
	const struct {
		int musicType;
		bool nativeMT32;
		const char *part;
	} devices[] = {
	    {Quarn::MDT_ADLIB, false, "ADL \x00\x00\x00\x02\xa1\xa2"},
	    {Quarn::MDT_MIDI, false, "ROL \x00\x00\x00\x02\xb1\xb2"},
	    {Quarn::MDT_MIDI, true, "ROL \x00\x00\x00\x02\xb1\xb2"},
	    {Quarn::MDT_PCSPK, false, "SPK \x00\x00\x00\x02\xc1\xc2"},
	    {Quarn::MDT_AMIGA, false, "ROL \x00\x00\x00\x02\xb1\xb2"},
	};
	for (const auto &d : devices) {
		SCOPED_TRACE(d.musicType);
		vm._sound->_musicType = d.musicType;
		vm._nativeMT32 = d.nativeMT32;
		vm._res->nukeResource(Quarn::rtSound, 1);
		EXPECT_EQ(loaded(1), std::string(d.part, 10));
	}

	// Nothing for the speaker in a General MIDI-only container: warned once, never looked for again.
	vm._sound->_musicType = Quarn::MDT_PCSPK;
	EXPECT_EQ(loaded(2), "<none>");
	EXPECT_EQ(vm._res->_types[Quarn::rtSound][2]._roomOffset, 0xFFFFFFFFu);
	EXPECT_EQ(loaded(2), "<none>");
	int warned = 0;
	for (const std::string &w : h.warnings())
		warned += w.find("Unrecognized base tag 'SOU ' in sound 2") != std::string::npos;
	EXPECT_EQ(warned, 1);
	// MIDI data is no music for the speaker; for others it is kept with its header.
	EXPECT_EQ(loaded(3), "<none>");
	vm._sound->_musicType = Quarn::MDT_ADLIB;
	vm._res->_types[Quarn::rtSound][3]._roomOffset = game.resource("sound", 3)->offset;
	EXPECT_EQ(loaded(3), std::string("MIDI\x00\x00\x00\x03\xe1\xe2\xe3", 11));
	// A base tag that is the data size: the block kept from its start.
	EXPECT_EQ(loaded(4), "SOUN");

	// Music in a file of its own, named without its folder and with the ".dmu" extension.
	EXPECT_EQ(loaded(5), std::string("DMU \x00\x00\x00\x0a\x99\x98", 10));
	std::filesystem::remove(game.dir() + "/song.dmu");
	vm._res->nukeResource(Quarn::rtSound, 5);
	EXPECT_DEATH(vm.getResourceAddress(Quarn::rtSound, 5), "Can't open music file song.dmu");
	// A part claiming more than its container holds is never taken.
	EXPECT_EQ(loaded(6), "<none>");
	EXPECT_EQ(vm._res->_types[Quarn::rtSound][6]._roomOffset, 0xFFFFFFFFu);
}

// Containers of several parts, each sound followed by a script so that none ends its file.
const char kPartsGame[] = R"(
game id=atlantis gid=6 version=5 features=xor pattern=atlantis.%03d method=kGenDiskNumber
maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80
room 1 name=lab disk=1
end
sound 1 room=1 hex{ 53 4f 55 20 00 00 00 1e 41 44 4c 20 00 00 00 02 a1 a2 53 42 4c 20 00 00 00 02 b1 b2 54 4f 57 53 00 00 00 02 c1 c2 }
sound 2 room=1 hex{ 53 4f 55 20 00 00 00 14 41 44 4c 20 00 00 00 02 a1 a2 53 42 4c 20 00 00 00 02 b1 b2 }
sound 3 room=1 hex{ 53 4f 55 20 00 00 00 14 41 44 4c 20 00 00 00 02 a1 a2 41 44 4c 20 00 00 00 02 a3 a4 }
sound 4 room=1 hex{ 53 4f 55 20 00 00 00 14 41 44 4c 20 ff ff ff f8 a1 a2 54 4f 57 53 00 00 00 02 c1 c2 }
sound 5 room=1 hex{ 53 4f 55 20 00 00 00 14 54 4f 57 53 00 00 00 10 c1 c2 41 44 4c 20 00 00 00 02 a1 a2 }
sound 6 room=1 hex{ 46 4d 55 53 00 00 00 1c 46 4d 48 44 00 00 00 02 00 00 46 4d 53 43 00 00 00 0a 41 42 43 44 45 46 47 48 49 4a 00 00 }
script 1 room=1 hex{ 01 02 03 }
)";

TEST(QuarnResourceLoading, TheBestPartOfAContainerThatLiesInsideIt) {
	WrittenGame game(kPartsGame);
	ASSERT_TRUE(game.ok()) << game.error();
	writeFile(game.dir() + "/ABCDEFGH.dmu", {'D', 'M', 'U', ' ', 0, 0, 0, 8});
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	vm.readIndexFile();
	auto loaded = [&](int n) {
		vm._res->nukeResource(Quarn::rtSound, n);
		const byte *p = vm.getResourceAddress(Quarn::rtSound, n);
		return p ? std::string((const char *)p, 4) : std::string("<none>");
	};
	const struct {
		int sound, musicType;
		const char *part;
	} rows[] = {
	    {1, Quarn::MDT_TOWNS, "TOWS"}, // 16 over 15 and 10
	    {2, Quarn::MDT_TOWNS, "SBL "}, // 15 over 10
	    {2, Quarn::MDT_ADLIB, "SBL "},   {1, Quarn::MDT_PCSPK, "<none>"},
	    {4, Quarn::MDT_TOWNS, "<none>"}, // a part of 0xFFFFFFF8 bytes ends the walk, and is no part
	    {5, Quarn::MDT_ADLIB, "<none>"}, // a part past its container is no part, nor what follows it
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.sound);
		vm._sound->_musicType = r.musicType;
		vm._res->_types[Quarn::rtSound][r.sound]._roomOffset = game.resource("sound", r.sound)->offset;
		EXPECT_EQ(loaded(r.sound), r.part);
	}
	// A music file's name without a dot in its first 12 characters is cut after its eighth.
	EXPECT_EQ(loaded(6), "DMU ");
	// Of two equal parts the first.
	vm._sound->_musicType = Quarn::MDT_ADLIB;
	loaded(3);
	EXPECT_EQ(std::string((const char *)vm.getResourceAddress(Quarn::rtSound, 3), 10),
	          std::string("ADL \x00\x00\x00\x02\xa1\xa2", 10));
}

} // namespace
