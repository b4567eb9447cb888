// The game-data streams on synthetic containers: windows, the XOR byte, Macintosh container
// members, the Steam index window and PAK indexes, with their damaged forms.
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/detection/detection_tables.h"
#include "engines/quarn/resource/file.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using testing::ElementsAre;

// The list of four chars keeps zero bytes that a C string would end at, so the result is four
// bytes long for every value: be32(40) gives 00 00 00 28.
std::string be32(uint32 v) {
	return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
std::string le32(uint32 v) {
	return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
}
std::string le64(uint64 v) {
	// The low half goes first: (1 << 40) + 0xFFFFFF00 is written as the word 0xFFFFFF00, then the
	// word 0x100.
	return le32((uint32)v) + le32((uint32)(v >> 32));
}

// Bytes that give away a wrong offset. The step of 7 is odd, so a value comes back after 256 bytes
// and no sooner; byte 100, for example, is 701 mod 256 = 0xBD. Two reads look alike only when
// their offsets differ by a multiple of 256.
std::string pattern(size_t n) {
	std::string s(n, 0);
	for (size_t i = 0; i < n; ++i)
		s[i] = (char)(i * 7 + 1);
	return s;
}

// The search path reaches the file system when it is first made.
class FileSystemTestSystem : public TestSupport::TestSystem {
public:
	FileSystemTestSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

// Puts a test system behind g_system and an in-memory archive into the global search path, so that
// the streams find their files by name without a disk. The swap is in the constructor because
// SetUp already uses SearchMan; the destructor undoes it after TearDown.
class GameDataFileTest : public testing::Test {
protected:
	GameDataFileTest() : _previous(g_system) { g_system = &_system; }
	~GameDataFileTest() override { g_system = _previous; }
	// The last argument leaves the archive with the fixture: _files is a member, and the search
	// manager must not delete it.
	void SetUp() override { SearchMan.add("gamedata", &_files, 0, false); }
	// Has to run before _files is destroyed, or the global search path would keep a pointer to a
	// dead archive.
	void TearDown() override { SearchMan.remove("gamedata"); }
	std::vector<std::string> warnings() const { return TestSupport::warningTexts(_system); }

	// Returns what the stream delivered, cut to the count that read() reports, so a short read
	// shows up as a shorter string and not as trailing zeros.
	std::string readAll(Quarn::BaseQuarnFile &f, uint32 n) {
		std::string out(n, 0);
		out.resize(f.read(&out[0], n));
		return out;
	}

	FileSystemTestSystem _system;
	OSystem *_previous;
	TestSupport::MemoryArchive _files;
};

TEST_F(GameDataFileTest, WindowCutsReadsAndSeeksAndXorsEveryByte) {
	const std::string data = pattern(300);
	_files.add("room.lfl", data);
	Quarn::QuarnFile f(Common::kPlatformDOS);
	ASSERT_TRUE(f.open("room.lfl"));
	EXPECT_STREQ(f.getName(), "room.lfl");
	ASSERT_TRUE(f.setSubfileRange(100, 100));
	EXPECT_EQ(f.size(), 100);
	EXPECT_EQ(f.pos(), 0);

	// The window covers file bytes 100 to 199. From position 90 a read of 20 gets the ten bytes
	// 190 to 199 and sets the end flag, which the next seek clears again.
	ASSERT_TRUE(f.seek(90));
	EXPECT_EQ(readAll(f, 20), data.substr(190, 10));
	EXPECT_TRUE(f.eos());
	ASSERT_TRUE(f.seek(0, SEEK_SET));
	EXPECT_FALSE(f.eos());

	// Seeks outside the window fail and leave the position.
	EXPECT_FALSE(f.seek(101));
	// The three refused targets are 101, -1 and 100 + 1. Position 100, the end itself, is not
	// among them.
	EXPECT_FALSE(f.seek(-1, SEEK_SET));
	EXPECT_FALSE(f.seek(1, SEEK_END));
	EXPECT_EQ(f.pos(), 0);
	// SEEK_END counts from the end of the window: 100 - 4 = 96, not 300 - 4.
	ASSERT_TRUE(f.seek(-4, SEEK_END));
	EXPECT_EQ(f.pos(), 96);

	f.seek(0);
	f.setEnc(0x69);
	const std::string got = readAll(f, 4);
	ASSERT_EQ(got.size(), 4u);
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ((byte)got[i], (byte)(data[100 + i] ^ 0x69));

	// A window that does not fit the file is refused.
	EXPECT_FALSE(f.setSubfileRange(250, 51));
	// The first range ends at 301, one byte past the file. The second is empty, but its start is
	// already past the end, so a length of zero does not excuse it.
	EXPECT_FALSE(f.setSubfileRange(301, 0));
	EXPECT_FALSE(Quarn::QuarnFile(Common::kPlatformDOS).open("missing.lfl"));
}

TEST_F(GameDataFileTest, EmptyWindowShowsNothingOfTheFile) {
	_files.add("c", pattern(50));
	Quarn::QuarnFile f(Common::kPlatformDOS);
	ASSERT_TRUE(f.open("c"));
	// A length of zero is a real window and must not be taken for "no window", which would show
	// all 50 bytes.
	ASSERT_TRUE(f.setSubfileRange(10, 0));
	EXPECT_EQ(f.size(), 0);
	EXPECT_EQ(readAll(f, 5), "");
	EXPECT_TRUE(f.eos());
}

// A Macintosh container: directory offset and length, then 40-byte entries.
std::string macContainer(const std::vector<std::pair<std::string, std::pair<uint32, uint32>>> &entries,
                         const std::string &payload) {
	// The directory follows the payload, at 8 + 64 = 72 for the payload used below. Entry offsets
	// count from the start of the container, so payload byte 0 is at offset 8.
	const uint32 dirOffset = 8 + (uint32)payload.size();
	std::string out = be32(dirOffset) + be32((uint32)entries.size() * 40) + payload;
	for (const auto &e : entries) {
		std::string name = e.first;
		// Names are padded with zeros to 32 bytes. A name of exactly 32 characters fills the field
		// and leaves no terminator.
		name.resize(32, '\0');
		out += be32(e.second.first) + be32(e.second.second) + name;
	}
	return out;
}

TEST_F(GameDataFileTest, MacContainerMembersAndTheirDamage) {
	const std::string payload = pattern(64);
	const std::string name32(32, 'N');
	_files.add("Game Data", macContainer({{"", {8, 4}}, // malformed: no name
	                                      {"MONKEY.000", {8, 16}},
	                                      {name32, {24, 8}},
	                                      {"far", {8, 0xFFFFFFF0u}},     // past the end, 33 bits: the search ends
	                                      {"wrap", {0xFFFFFFF0u, 0x20}}, // the sum overflows 32 bits
	                                      {"late", {8, 4}}},
	                                     payload));
	Quarn::QuarnFile f(Common::kPlatformDOS);
	ASSERT_TRUE(f.open("Game Data"));
	f.setEnc(0x69);
	// The nameless entry before this one is passed over and does not end the search. The lookup
	// ignores case.
	ASSERT_TRUE(f.openSubFile("monkey.000"));
	// Opening a member resets the XOR byte set above, so the payload is read as it was stored.
	EXPECT_EQ(f.getEnc(), 0);
	EXPECT_EQ(f.size(), 16);
	EXPECT_EQ(readAll(f, 16), payload.substr(0, 16));

	// This name has no terminator in its field, so the reader has to stop at 32 characters by
	// itself. Its offset 24 is payload byte 24 - 8 = 16.
	ASSERT_TRUE(f.openSubFile(Common::Path(name32.c_str())));
	EXPECT_EQ(readAll(f, 8), payload.substr(16, 8));
	EXPECT_FALSE(f.openSubFile("far"));
	EXPECT_FALSE(f.openSubFile("wrap"));
	EXPECT_FALSE(f.openSubFile("late")) << "an entry after a damaged one is not reached";
	EXPECT_FALSE(f.openSubFile("absent"));
	EXPECT_THAT(warnings(), testing::Contains("QuarnFile: entry far of container Game Data lies past its end"));

	// An entry that wraps 32 bits ends the search too.
	_files.add("Wrapped", macContainer({{"wrap", {0xFFFFFFF0u, 0x20}}, {"after", {8, 4}}}, payload));
	// Here the wrapping entry comes first, so it is the one that ends the search. 0xFFFFFFF0 +
	// 0x20 is 0x10 in 32 bits, which a 32-bit check would accept as inside the file.
	ASSERT_TRUE(f.open("Wrapped"));
	EXPECT_FALSE(f.openSubFile("after"));
	EXPECT_THAT(warnings(), testing::Contains("QuarnFile: entry wrap of container Wrapped lies past its end"));

	// A directory that runs past the end, or not of whole entries, holds nothing.
	_files.add("bad1", be32(8) + be32(400) + payload);
	// The first directory would end at 8 + 400 = 408 in a file of 72 bytes. The second fits, but
	// 39 bytes are no multiple of 40.
	_files.add("bad2", be32(8) + be32(39) + payload);
	for (const char *bad : {"bad1", "bad2"}) {
		ASSERT_TRUE(f.open(bad));
		EXPECT_FALSE(f.openSubFile("x")) << bad;
	}
	Quarn::QuarnFile closed(Common::kPlatformDOS);
	EXPECT_FALSE(closed.openSubFile("x"));
}

TEST_F(GameDataFileTest, SteamIndexIsReadFromItsWindowInTheExecutable) {
	const std::string exe = pattern(4096);
	_files.add("Game.exe", exe);
	// The stream gets the index name, the executable and the window in it: bytes 1000 to 1599.
	// Opening the index name, in either case, opens the executable cut to that window.
	Quarn::QuarnSteamFile f(Common::kPlatformWindows, "00.LFL", "Game.exe", 1000, 600);
	ASSERT_TRUE(f.open("00.lfl"));
	EXPECT_EQ(f.size(), 600);
	EXPECT_EQ(f.pos(), 0);
	EXPECT_EQ(readAll(f, 8), exe.substr(1000, 8));

	// Another name opens as an ordinary file on the same object, and nothing of the earlier window
	// may remain: the size is the file's own 4 bytes.
	_files.add("01.LFL", "room");
	ASSERT_TRUE(f.open("01.LFL"));
	EXPECT_EQ(f.size(), 4);

	// An executable shorter than its window does not open.
	_files.add("Short.exe", pattern(1500));
	Quarn::QuarnSteamFile s(Common::kPlatformWindows, "00.LFL", "Short.exe", 1000, 600);
	// The window needs 1600 bytes and the file has 1500. The failed open must also leave the
	// stream closed.
	EXPECT_FALSE(s.open("00.LFL"));
	EXPECT_FALSE(s.isOpen());
	EXPECT_THAT(warnings(), testing::Contains("QuarnSteamFile: Short.exe is shorter than the index it holds"));
}

TEST_F(GameDataFileTest, SteamIndexOfTheWindowsIndy3Release) {
	const Quarn::SteamIndexEntry &e = Quarn::steamIndexTable[0];
	// The test relies on the position of this entry in the table, so a reordered table stops here
	// and not at a confusing size below.
	ASSERT_EQ(e.id, Quarn::GID_INDY3);
	// Longer than the window needs: 162056 + 6295 = 168351.
	const std::string exe = pattern(170000);
	_files.add("Indiana Jones and the Last Crusade.exe", exe);
	Quarn::QuarnSteamFile f(e.platform, e.indexFileName, e.executableName, e.start, e.len);
	ASSERT_TRUE(f.open("00.LFL"));
	EXPECT_EQ(f.size(), 6295);
	EXPECT_EQ(f.pos(), 0);
	// The numbers are written out and not taken from the entry, so a change to the table is
	// noticed. Asking for 7000 bytes shows that the read stops at the window's end.
	EXPECT_EQ(readAll(f, 7000), exe.substr(162056, 6295));
	EXPECT_TRUE(f.eos());
}

struct PakMember {
	std::string name;
	// The 24-byte entry form stores all 64 bits; the 20-byte form keeps the low 32.
	uint64 offset; // relative to the data offset
	uint32 len;
};

// A PAK container: header, index, name table, data.
std::string pak(Quarn::QuarnPAKFile::EntryForm form, const std::vector<PakMember> &members, const std::string &data,
                uint32 indexSizeOverride = 0) {
	const uint32 indexOffset = 32;
	// The enumerators of EntryForm double as entry sizes, 20 and 24. An override changes the size
	// stated in the header, while the offsets below still follow the real member count.
	const uint32 indexSize = indexSizeOverride ? indexSizeOverride : (uint32)(members.size() * form);
	std::string names;
	for (const PakMember &m : members)
		names += m.name + '\0';
	const uint32 namesOffset = indexOffset + (uint32)members.size() * form;
	const uint32 dataOffset = namesOffset + (uint32)names.size();
	std::string out = "KAPL" + le32(0);
	// The forms also differ in the header: the index offset is at byte 8 for 24-byte entries and
	// at byte 12 for 20-byte ones. The name table offset is at byte 16 in both.
	out += form == Quarn::QuarnPAKFile::kEntry24 ? le32(indexOffset) + le32(0) : le32(0) + le32(indexOffset);
	out += le32(namesOffset) + le32(dataOffset) + le32(0) + le32(indexSize);
	for (const PakMember &m : members) {
		if (form == Quarn::QuarnPAKFile::kEntry24)
			out += le64(m.offset) + le32(0) + le32(m.len) + le64(0);
		else
			out += le32((uint32)m.offset) + le32(0) + le32(m.len) + le64(0);
	}
	return out + names + data;
}

TEST_F(GameDataFileTest, PakIndexKeepsTheGamesMembersInBothForms) {
	const std::string data = pattern(64);
	for (Quarn::QuarnPAKFile::EntryForm form : {Quarn::QuarnPAKFile::kEntry20, Quarn::QuarnPAKFile::kEntry24}) {
		// The warnings are compared as an exact list below, so those of the previous form must go
		// first.
		_system.clearLog();
		_files.add("game.pak", pak(form,
		                           {{"classic/en/MONKEY1.000", 0, 10},
		                            {"extras/x.bin", 10, 5},
		                            {"DATA/Sound.bun", 20, 8},
		                            {"audio/past.end", 60, 10},                    // runs past the end
		                            {"video/huge", (1ull << 40) + 0xFFFFFF00u, 1}, // past the end in 32 and in 64 bits
		                            {"maniac/monkey1.000", 30, 4}},                // replaces the first
		                           data));
		Quarn::QuarnPAKFile f(Common::kPlatformWindows, "game.pak", form);
		EXPECT_FALSE(f.isOpen()); // the container is closed after indexing
		// Of six members two remain, monkey1.000 and sound.bun. Directories are dropped from the
		// names, the extras member is left out without a warning, and the two past the end are
		// left out with one.
		EXPECT_EQ(f.indexSize(), 2u) << form;
		EXPECT_FALSE(f.hasPAKFileIndex("x.bin"));
		EXPECT_THAT(warnings(), ElementsAre("QuarnPAKFile: member audio/past.end lies past the end of game.pak",
		                                    "QuarnPAKFile: member video/huge lies past the end of game.pak"));

		ASSERT_TRUE(f.open("game.pak"));
		f.setEnc(0x69);
		// The later entry of the same name wins: 4 bytes at data offset 30, not 10 bytes at 0.
		// Unlike a Macintosh member, a PAK member keeps the XOR byte set before it is opened.
		ASSERT_TRUE(f.openSubFile("MONKEY1.000"));
		EXPECT_EQ(f.size(), 4);
		const std::string got = readAll(f, 10);
		ASSERT_EQ(got.size(), 4u);
		EXPECT_EQ((byte)got[0], (byte)(data[30] ^ 0x69));
		// Opened while another member is the current window, so its offset must be taken from the
		// container and not from that window.
		ASSERT_TRUE(f.openSubFile("sound.bun"));
		EXPECT_EQ(f.getPAKFileIndex("SOUND.BUN").len, 8);
		EXPECT_FALSE(f.openSubFile("x.bin"));
	}
	EXPECT_EQ(Quarn::QuarnPAKFile::entryFormFor(Quarn::GID_FT), Quarn::QuarnPAKFile::kEntry24);
	EXPECT_EQ(Quarn::QuarnPAKFile::entryFormFor(Quarn::GID_MONKEY), Quarn::QuarnPAKFile::kEntry20);
}

TEST_F(GameDataFileTest, DamagedPakContainers) {
	const std::string good = pak(Quarn::QuarnPAKFile::kEntry20, {{"data/a", 0, 4}, {"data/b", 4, 4}}, pattern(8));
	std::string namesPastEnd = good;
	// Bytes 16 to 19 of the header hold the name table offset.
	namesPastEnd.replace(16, 4, le32(0x7FFFFFF0u));
	// One damaged container, the number of members that must still be indexed from it, and the
	// warning it must cause.
	struct Row {
		std::string bytes;
		uint indexed;
		const char *warning;
	} rows[] = {
	    {"KAPX" + good.substr(4), 0, "QuarnPAKFile: invalid PAK file"},
	    {"KAP", 0, "QuarnPAKFile: invalid PAK file"},
	    // The index claims far more entries than the file holds.
	    {pak(Quarn::QuarnPAKFile::kEntry20, {{"data/a", 0, 4}}, pattern(8), 0xFFFFFFF0u), 1,
	     "QuarnPAKFile: the index of p.pak runs past its end"},
	    {namesPastEnd, 0, "QuarnPAKFile: the name table of p.pak runs past its end"},
	    // The file ends inside the second member.
	    {good.substr(0, good.size() - 4), 1, "QuarnPAKFile: member data/b lies past the end of p.pak"},
	};
	for (const Row &r : rows) {
		_system.clearLog();
		_files.add("p.pak", r.bytes);
		// The constructor does the indexing, so the damage shows without a call to open().
		Quarn::QuarnPAKFile f(Common::kPlatformWindows, "p.pak", Quarn::QuarnPAKFile::kEntry20);
		EXPECT_EQ(f.indexSize(), r.indexed) << r.warning;
		EXPECT_THAT(warnings(), testing::Contains(r.warning));
	}
}

} // namespace
