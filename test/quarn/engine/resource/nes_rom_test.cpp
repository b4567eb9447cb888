// The NES ROM image, on ROMs the test-game writer lays out to a table of its own, which the
// tests install as the reader's known ROM: the index and room files it builds, the checksum
// gate, detection, a game started from the ROM, and one damaged copy for each fault refused.
#include "../resource_game.h"
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/fs.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/players/player_nes.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/resource.h"
#include "installed_rom.h"
#include "nes_rom.h"
#include "support/counting_fs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using Quarn::QuarnNESFile;
using QuarnTest::Harness;
using QuarnTest::InstalledROM;
using QuarnTest::WrittenGame;

const char kROMName[] = "Maniac Mansion (U).prg";

std::string nesGame(const std::string &extra = "") {
	return std::string("game id=maniac gid=8 version=1 platform=nes pattern=\"") + kROMName +
	       "\" method=kGenUnchanged\n"
	       "room 1 width=256 height=128\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "room 3 width=256 height=128\nend\n"
	       "script 1 asm{ stopObjectCode }\n"
	       "sound 3 room=3 hex{ 00 0A 10 01 FF }\n"
	       "sound 4 room=3 hex{ 02 64 02 11 22 33 44 05 FE }\n"
	       "costume 2 room=3 hex{ 01 02 03 04 }\n" +
	       extra;
}

std::vector<byte> readAll(QuarnNESFile &file) {
	std::vector<byte> bytes((size_t)file.size());
	file.seek(0);
	EXPECT_EQ(file.read(bytes.data(), (uint32)bytes.size()), (uint32)bytes.size());
	return bytes;
}

const testgame::RomResource *romEntry(const testgame::Output &out, int kind, int number) {
	for (const testgame::RomResource &r : out.romResources)
		if (r.kind == kind && r.number == number)
			return &r;
	return nullptr;
}

// Appends the parts to the written ROM; answers where they start, with the ROM's new size and
// checksum.
uint32 appendToROM(const WrittenGame &game, const std::vector<const std::vector<byte> *> &parts, uint32 &size,
                   std::string &md5) {
	const std::string path = game.dir() + "/" + kROMName;
	const uint32 at = (uint32)std::filesystem::file_size(path);
	{
		std::ofstream f(path, std::ios::binary | std::ios::app);
		for (const std::vector<byte> *part : parts)
			f.write((const char *)part->data(), (std::streamsize)part->size());
	}
	std::ifstream in(path, std::ios::binary);
	Common::Array<byte> all;
	for (int c; (c = in.get()) != EOF;)
		all.push_back((byte)c);
	Common::MemoryReadStream hashed(all.data(), all.size());
	md5 = Common::computeStreamMD5AsString(hashed).c_str();
	size = all.size();
	return at;
}

const testgame::OutFile *innerFile(const testgame::Output &out, const std::string &name) {
	for (const testgame::OutFile &f : out.inner)
		if (f.name == name)
			return &f;
	return nullptr;
}

TEST(QuarnNESFile, TheSevenReleasesAreKnownByTheirChecksumsAlone) {
	uint count;
	const Quarn::NESROM *roms = QuarnNESFile::builtInROMs(count);
	ASSERT_EQ(count, 7u);
	EXPECT_STREQ(roms[0].md5, "3905799e081b80a61d4460b7b733c206");
	EXPECT_STREQ(roms[0].name, "USA");
	EXPECT_STREQ(roms[6].md5, "54a68a5f5e3c86da42b7ca5f51e79b1d");
	EXPECT_STREQ(roms[6].name, "Italy");
	// Each carries where its 775 bytes of global objects lie, and no room file.
	const uint32 objects[] = {0x2CA11, 0x2CA11, 0x2C001, 0x2C628, 0x2C4EE, 0x2C001, 0x2C4C0};
	for (uint i = 0; i < count; ++i) {
		EXPECT_EQ(strlen(roms[i].md5), 32u) << i;
		EXPECT_EQ(roms[i].debugLevel, i < 3 ? 1 : 2) << i;
		ASSERT_NE(roms[i].tables, nullptr) << i;
		const Quarn::NESROMTables::Kind &k = roms[i].tables->kinds[Quarn::kNESGlobalObjects];
		ASSERT_EQ(k.count, 1u) << i;
		EXPECT_EQ(k.entries[0].offset, objects[i]) << i;
		EXPECT_EQ(k.entries[0].length, 775u) << i;
		EXPECT_EQ(roms[i].tables->roomFiles, nullptr) << i;
		for (int kind = Quarn::kNESRoom; kind < Quarn::kNESKinds; ++kind)
			EXPECT_EQ(roms[i].tables->kinds[kind].count, 0u) << i << " kind " << kind;
	}
}

TEST(QuarnNESFile, TheIndexAndRoomFilesAreBuiltFromTheROM) {
	WrittenGame game(nesGame());
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	game.record();
	InstalledROM installed(game.out);
	QuarnNESFile rom;
	ASSERT_TRUE(rom.open(Common::Path(kROMName)));
	ASSERT_TRUE(rom.hasTables());

	ASSERT_TRUE(rom.openSubFile(Common::Path("00.LFL")));
	std::vector<byte> index = readAll(rom);
	ASSERT_EQ(index.size(), 2082u);
	EXPECT_EQ(index[0], 0xBC);
	EXPECT_EQ(index[1], 0xB9);
	Common::MemoryReadStream hashed(index.data(), (uint32)index.size());
	EXPECT_EQ(Common::computeStreamMD5AsString(hashed).c_str(), game.out.indexMd5);

	// Each resource's slot holds its room file and its offset there, as the table lays them out.
	struct Part {
		const char *type;
		size_t start, slots;
	} parts[] = {{"room", 0, 55}, {"costume", 165, 80}, {"script", 405, 200}, {"sound", 1005, 100}};
	const byte *dir = index.data() + 2 + 775;
	auto slotFile = [&](const Part &p, int slot) { return (byte)~dir[p.start + slot]; };
	auto slotOffset = [&](const Part &p, int slot) {
		const size_t at = p.start + p.slots + 2 * slot;
		return (uint16)((byte)~dir[at] | ((byte)~dir[at + 1] << 8));
	};
	int checked = 0;
	for (const testgame::ResourceRecord &r : game.out.resources) {
		for (const Part &p : parts) {
			if (r.type != p.type)
				continue;
			SCOPED_TRACE(r.type + " " + std::to_string(r.number));
			EXPECT_EQ(slotFile(p, r.number), r.room);
			EXPECT_EQ(slotOffset(p, r.number), r.offset);
			++checked;
		}
	}
	EXPECT_EQ(checked, 6);
	// Room graphics 0, the common tiles, and 1 follow room 1; the empty entries of room 5 point
	// at its file's start.
	EXPECT_EQ(slotFile(parts[1], 37), 1);
	EXPECT_EQ(slotOffset(parts[1], 37), romEntry(game.out, 2, 1)->length);
	EXPECT_EQ(slotFile(parts[1], 37 + 1), 1);
	EXPECT_EQ(slotOffset(parts[1], 37 + 1), romEntry(game.out, 2, 1)->length + 5);
	EXPECT_EQ(slotFile(parts[0], 5), 5);
	EXPECT_EQ(slotOffset(parts[0], 5), 0);
	EXPECT_EQ(slotFile(parts[2], 7), 0); // an unused slot

	// The room files read, with the engine's XOR byte, as the writer's account of them.
	for (const char *name : {"01.LFL", "03.LFL"}) {
		SCOPED_TRACE(name);
		ASSERT_TRUE(rom.openSubFile(Common::Path(name)));
		rom.setEnc(0xFF);
		const testgame::OutFile *expected = innerFile(game.out, name);
		ASSERT_NE(expected, nullptr);
		EXPECT_EQ(readAll(rom), std::vector<byte>(expected->plain.begin(), expected->plain.end()));
		rom.setEnc(0);
	}
	const testgame::ResourceRecord *room1 = game.resource("room", 1);
	ASSERT_TRUE(rom.openSubFile(Common::Path("01.LFL")));
	std::vector<byte> file1 = readAll(rom);
	EXPECT_EQ((byte)~file1[0], room1->size & 0xFF);
	EXPECT_EQ(file1[file1.size() - 2], 0x2E); // the closing bytes are not inverted
	EXPECT_EQ(file1[file1.size() - 1], 0x0A);

	// Room file 54 holds nothing but its closing bytes; there is no room file 55.
	ASSERT_TRUE(rom.openSubFile(Common::Path("54.LFL")));
	EXPECT_EQ(rom.size(), 2);
	EXPECT_FALSE(rom.openSubFile(Common::Path("55.LFL")));
	EXPECT_FALSE(rom.openSubFile(Common::Path("xx.LFL")));
	EXPECT_TRUE(h.warnings().empty());
}

TEST(QuarnNESFile, ASecondOpenDoesNotHashAgain) {
	WrittenGame game(nesGame());
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	game.record();
	InstalledROM installed(game.out);
	QuarnNESFile rom;
	ASSERT_TRUE(rom.open(Common::Path(kROMName)));
	rom.close();

	// The filler byte changes the checksum but none of the resources.
	{
		std::fstream f(game.dir() + "/" + kROMName, std::ios::in | std::ios::out | std::ios::binary);
		f.seekp(0);
		f.put('\x01');
	}
	ASSERT_TRUE(rom.open(Common::Path(kROMName)));
	EXPECT_TRUE(rom.openSubFile(Common::Path("01.LFL")));
	EXPECT_TRUE(h.warnings().empty());

	QuarnNESFile fresh;
	EXPECT_FALSE(fresh.open(Common::Path(kROMName)));
	EXPECT_THAT(h.warnings(), testing::Contains(testing::StartsWith("Unsupported Maniac Mansion ROM, md5: ")));
}

TEST(QuarnNESFile, DamagedROMsAndTablesAreRefusedWithAWarning) {
	// Positions in the good ROM, for the damage directives.
	WrittenGame good(nesGame());
	ASSERT_TRUE(good.ok()) << good.error();
	const testgame::RomResource *room1 = romEntry(good.out, 2, 1), *graphics1 = romEntry(good.out, 6, 1),
	                            *sound3 = romEntry(good.out, 4, 3), *costume2 = romEntry(good.out, 5, 2);
	ASSERT_TRUE(room1 && graphics1 && sound3 && costume2);
	auto byteAt = [](uint32 pos, int value) {
		return std::string("damage byte \"") + kROMName + "@" + std::to_string(pos) + "\" " + std::to_string(value) +
		       "\n";
	};
	enum Fault { kDamage, kUnknownROM, kHeader, kTableKind };
	const struct {
		const char *name;
		Fault fault;
		std::string damage;
		const char *subFile; // nullptr: open fails
		std::string warning;
	} rows[] = {
	    {"a ROM of another checksum", kUnknownROM, "", nullptr, "Unsupported Maniac Mansion ROM, md5: "},
	    {"an iNES header, though its checksum is known", kHeader, "", nullptr,
	     std::string("QuarnNESFile: '") + kROMName + "' has an iNES header; the game reads the ROM without it"},
	    {"a room whose length word disagrees", kDamage, byteAt(room1->offset, room1->length + 1), "01.LFL",
	     "extract_resource - length mismatch while extracting room/script resource (was 001F, should be 001E)"},
	    {"graphics that run past their length", kDamage, byteAt(graphics1->offset, 2), "01.LFL",
	     "extract_resource - length mismatch while extracting graphics resource (was 0004, should be 0003)"},
	    {"a sound of no known form", kDamage, byteAt(sound3->offset + 1, 0x0B), "03.LFL",
	     "extract_resource - unknown sound type 0/11 detected"},
	    {"a sound that ends late", kDamage, byteAt(sound3->offset + 4, 0x20), "03.LFL",
	     "extract_resource - length mismatch while extracting sound resource (was 0006, should be 0005)"},
	    {"a resource past the end of the ROM", kDamage,
	     std::string("damage truncate \"") + kROMName + "\" " + std::to_string(costume2->offset + 2) + "\n", "03.LFL",
	     "QuarnNESFile: 4 bytes at " + std::to_string(costume2->offset) + " lie past the end of the ROM (" +
	         std::to_string(costume2->offset + 2) + " bytes)"},
	    {"a kind the tables do not know", kTableKind, "", "01.LFL",
	     "extract_resource - unknown resource type 15 specified"},
	    {"a kind the index does not know", kTableKind, "", "00.LFL", "Unindexed entry found"},
	};
	ASSERT_EQ(room1->length, 0x1Eu);
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		WrittenGame game(nesGame(row.damage));
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		game.record();
		const std::string path = game.dir() + "/" + kROMName;
		std::string md5;
		if (row.fault == kUnknownROM) {
			md5 = "00000000000000000000000000000000";
		} else if (row.fault == kHeader) {
			std::vector<char> bytes(16, 0);
			memcpy(bytes.data(), "NES\x1A", 4);
			bytes.insert(bytes.end(), game.out.files[0].data.begin(), game.out.files[0].data.end());
			std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
			Common::MemoryReadStream s((const byte *)bytes.data(), (uint32)bytes.size());
			md5 = Common::computeStreamMD5AsString(s).c_str();
		}
		InstalledROM installed(game.out, md5);
		if (row.fault == kTableKind)
			installed.append(1, Quarn::kNESTitleScreen, 0);
		QuarnNESFile rom;
		if (row.subFile) {
			ASSERT_TRUE(rom.open(Common::Path(kROMName)));
			EXPECT_FALSE(rom.openSubFile(Common::Path(row.subFile)));
		} else {
			EXPECT_FALSE(rom.open(Common::Path(kROMName)));
		}
		EXPECT_THAT(h.warnings(), testing::Contains(testing::StartsWith(row.warning)));
	}
}

TEST(QuarnNESFile, TitleScreensAreReadWhereTheTablesPutThem) {
	WrittenGame game(nesGame());
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	game.record();
	// Screen 0: two words, one tile (a run of 16), a 2x1 name table (literals), a 1x1 attribute
	// block (a skipped control byte, then a run longer than wanted), a byte, the palette, a byte.
	const std::vector<byte> screen = {0x11, 0x22, 0x33, 0x44, 0x00, 0x10, 0xAA,       // tiles
	                                  0,    0,    0,    0x01, 0x00, 0x82, 0x05, 0x06, // name table
	                                  0,    0,    0,    0x00, 0x00, 0x00, 0x03, 0x07, // attributes
	                                  0x99, 0,    1,    2,    3,    4,    5,    6,    7,
	                                  8,    9,    10,   11,   12,   13,   14,   15,   0x99}; // palette
	const std::vector<byte> sprites(96, 0x5A), palette(16, 0x21);
	uint32 size;
	std::string md5;
	const uint32 at = appendToROM(game, {&screen, &sprites, &palette}, size, md5);
	InstalledROM installed(game.out, md5);
	installed.locate(Quarn::kNESTitleScreen, 0, at, (uint16)screen.size());
	// Screen 1 lies in the ROM's last bytes: its tiles run out.
	installed.locate(Quarn::kNESTitleScreen, 1, at + (uint32)screen.size() + 96 + 10, 6);
	installed.locate(Quarn::kNESTitleSprites, 0, at + (uint32)screen.size(), 96);
	installed.locate(Quarn::kNESTitlePalette, 0, at + (uint32)screen.size() + 96, 16);

	QuarnNESFile rom;
	QuarnNESFile::NESTitleScreen title;
	EXPECT_FALSE(rom.loadTitleScreen(0, title)); // not open yet
	ASSERT_TRUE(rom.open(Common::Path(kROMName)));
	ASSERT_TRUE(rom.loadTitleScreen(0, title));
	EXPECT_EQ(std::vector<byte>(title.tiles.begin(), title.tiles.end()), std::vector<byte>(16, 0xAA));
	EXPECT_EQ(std::vector<byte>(title.nameTable.begin(), title.nameTable.end()), std::vector<byte>({5, 6}));
	EXPECT_EQ(std::vector<byte>(title.attributes.begin(), title.attributes.end()), std::vector<byte>({7}));
	ASSERT_EQ(title.palette.size(), 16u);
	EXPECT_EQ(title.palette[15], 15);
	EXPECT_FALSE(rom.loadTitleScreen(1, title)) << "the ROM ends inside screen 1's data";
	EXPECT_FALSE(rom.loadTitleScreen(2, title));
	Common::Array<byte> block;
	ASSERT_TRUE(rom.loadTitleSprites(block));
	EXPECT_EQ(block.size(), 96u);
	ASSERT_TRUE(rom.loadTitlePalette(block));
	EXPECT_EQ(block.size(), 16u);
	EXPECT_EQ(block[0], 0x21);
}

TEST(QuarnNESFile, ARoomFilePastTheIndexsOffsetsIsRefused) {
	WrittenGame game(nesGame());
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	game.record();
	// Two costumes of 40000 bytes (the same bytes twice) push room file 1 past 16-bit offsets.
	const std::string path = game.dir() + "/" + kROMName;
	const uint32 at = (uint32)std::filesystem::file_size(path);
	std::ofstream(path, std::ios::binary | std::ios::app) << std::string(40000, '\x11');
	std::ifstream in(path, std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	Common::MemoryReadStream hashed((const byte *)bytes.data(), (uint32)bytes.size());
	InstalledROM installed(game.out, Common::computeStreamMD5AsString(hashed).c_str());
	installed.locate(Quarn::kNESCostume, 10, at, 40000);
	installed.locate(Quarn::kNESCostume, 11, at, 40000);
	installed.append(1, Quarn::kNESCostume, 10);
	installed.append(1, Quarn::kNESCostume, 11);
	installed.append(1, Quarn::kNESCostume, 12);

	QuarnNESFile rom;
	ASSERT_TRUE(rom.open(Common::Path(kROMName)));
	// The room file itself is built whole: its length is not held in 16 bits.
	ASSERT_TRUE(rom.openSubFile(Common::Path("01.LFL")));
	EXPECT_GT(rom.size(), 80000);
	EXPECT_FALSE(rom.openSubFile(Common::Path("00.LFL")));
	EXPECT_THAT(h.warnings(), testing::Contains(testing::StartsWith("QuarnNESFile: resource 12 of kind 5 lies at 80")));
}

std::vector<std::string> detectIn(const std::string &dir, const Quarn::MD5Table &table) {
	Common::FSList files;
	EXPECT_TRUE(Common::FSNode(Common::Path(dir.c_str())).getChildren(files, Common::FSNode::kListAll, true));
	Quarn::DetectorResultList results;
	Quarn::detectGames(files, results, nullptr, table, nullptr);
	std::vector<std::string> out;
	for (const Quarn::DetectorResult &dr : results)
		out.push_back(std::string(dr.game.gameid) + "/" + (dr.extra ? dr.extra : "") + "/" +
		              Common::getPlatformAbbrev(dr.game.platform) + "/" + Common::getLanguageCode(dr.language) + "/" +
		              dr.md5.c_str());
	return out;
}

TEST(QuarnNESFile, DetectionChecksumsTheBuiltIndex) {
	WrittenGame game(nesGame());
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	const Quarn::MD5Entry row = {game.out.indexMd5.c_str(), "maniac", "NES", "", 2082, Common::kLangEnglishUS,
	                             Common::kPlatformNES};
	const Quarn::MD5Table table = {&row, 1};
	{
		InstalledROM installed(game.out);
		EXPECT_THAT(detectIn(game.dir(), table), testing::ElementsAre("maniac//nes/us/" + game.out.indexMd5));
		EXPECT_FALSE(SearchMan.hasArchive("tmpDiskImgDir"));
	}
	{
		// A known ROM whose tables are not installed is still offered, by its name.
		InstalledROM known(game.out, "", false);
		EXPECT_THAT(detectIn(game.dir(), table), testing::ElementsAre("maniac/NES/nes/us/"));
	}
	// With the built-in list the writer's ROM is unknown: passed over with a warning.
	EXPECT_THAT(detectIn(game.dir(), table), testing::IsEmpty());
	EXPECT_THAT(h.warnings(), testing::Contains("QUARN detector: the NES ROM image '" + game.dir() + "/" + kROMName +
	                                            "' cannot be read, skipped"));
}

// Detection opens the ROM once and reads it in one read, whether it knows the ROM and builds
// the index from it or hashes an unknown one only.
TEST(QuarnNESFile, DetectionReadsTheROMOnceInOneRead) {
	WrittenGame game(nesGame());
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	const std::string path = game.dir() + "/" + kROMName;
	const Quarn::MD5Entry row = {game.out.indexMd5.c_str(), "maniac", "NES", "", 2082, Common::kLangEnglishUS,
	                             Common::kPlatformNES};
	const Quarn::MD5Table table = {&row, 1};
	for (const bool known : {true, false}) {
		SCOPED_TRACE(known ? "known" : "unknown");
		std::unique_ptr<InstalledROM> installed(known ? new InstalledROM(game.out) : nullptr);
		TestSupport::CountingFs counts;
		TestSupport::CountingFsSystem system(counts, new POSIXFilesystemFactory());
		EXPECT_EQ(detectIn(game.dir(), table).size(), known ? 1u : 0u);
		const TestSupport::FileCounts c = counts.of(path);
		EXPECT_EQ(c.opens, 1);
		EXPECT_EQ(c.reads, 1);
		EXPECT_EQ(c.bytes, std::filesystem::file_size(path));
	}
}

TEST(QuarnNESFile, AGameStartsFromItsROM) {
	WrittenGame game(nesGame());
	ASSERT_TRUE(game.ok()) << game.error();
	auto recordOf = [&game]() { return nesRecord(game); };
	{
		Harness h;
		InstalledROM installed(game.out);
		Quarn::QuarnEngine &vm = h.createEngine(recordOf());
		ASSERT_EQ(vm.init().getCode(), Common::kNoError);
		// The screen starts in the NES background colour, and no text slot is set up.
		const std::vector<byte> &screen = h.system().screen();
		ASSERT_FALSE(screen.empty());
		EXPECT_EQ(std::count(screen.begin(), screen.end(), 29), (std::ptrdiff_t)screen.size());
		EXPECT_EQ(vm._string[0].xpos, 0);
		EXPECT_EQ(vm._nesBaseTiles, 1) << "the tiles of the ROM's costume 37";
		EXPECT_EQ(vm._numGlobalObjects, 775);
		EXPECT_EQ(vm._numRooms, 55);
		EXPECT_EQ(vm._numScripts, 200);
		EXPECT_EQ(vm._res->_types[Quarn::rtSound][3]._roomOffset, game.resource("sound", 3)->offset);
		const byte *p = vm.getResourceAddress(Quarn::rtRoom, 1);
		ASSERT_NE(p, nullptr);
		const testgame::ResourceRecord *r = game.resource("room", 1);
		const testgame::OutFile *file = innerFile(game.out, "01.LFL");
		EXPECT_EQ(std::vector<byte>(p, p + r->size),
		          std::vector<byte>(file->plain.begin() + r->pos, file->plain.begin() + r->pos + r->size));
		const byte *script = vm.getResourceAddress(Quarn::rtScript, 1);
		ASSERT_NE(script, nullptr);
		const testgame::ResourceRecord *s = game.resource("script", 1);
		EXPECT_EQ(std::vector<byte>(script, script + s->size),
		          std::vector<byte>(file->plain.begin() + s->pos, file->plain.begin() + s->pos + s->size));
	}
	{
		// Without the tables the start ends with a message, as it does for an unknown ROM.
		Harness h;
		InstalledROM known(game.out, "", false);
		Quarn::QuarnEngine &vm = h.createEngine(recordOf());
		const Common::Error err = vm.init();
		EXPECT_EQ(err.getCode(), Common::kUnsupportedGameidError);
		EXPECT_THAT(err.getDesc().c_str(), testing::HasSubstr("This NES release cannot be played yet"));
	}
	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(recordOf());
	const Common::Error err = vm.init();
	EXPECT_EQ(err.getCode(), Common::kReadingFailed);
	EXPECT_THAT(err.getDesc().c_str(),
	            testing::HasSubstr(std::string("The NES ROM of this game (") + kROMName + ") cannot be read"));
}

} // namespace

namespace {

// A title screen as the ROM holds it: 4 bytes, the tile count less one and the tiles as runs;
// the name table and attributes each after 3 bytes with their width and height less one; a
// byte and the palette.
std::vector<byte> titleScreen(const std::vector<byte> &names, byte background) {
	std::vector<byte> s = {0, 0, 0, 0, 1, 0x10, 0x00, 0x08, 0xFF, 0x08, 0x00, 0, 0, 0, 31, 29};
	s.insert(s.end(), names.begin(), names.end());
	s.insert(s.end(), {0, 0, 0, 7, 7, 0x40, 0x55, 0});
	s.push_back(background);
	for (int i = 1; i < 16; ++i)
		s.push_back((byte)(0x10 + i));
	return s;
}

struct TitleSample {
	uint32 at;
	byte tile, missing, background;
	int sparkles; // a bit for each sparkle shown
};

const int kSparkleX[8] = {37, 62, 93, 107, 146, 164, 204, 229};
const int kSparkleY[8] = {104, 72, 96, 62, 109, 94, 80, 61};

// Runs the title screens of a ROM with both screens, their sprites (spriteBytes of six tiles)
// and palette (screen 1 cut short when truncated), sampling the screen at every poll; an Escape
// arrives at skipAt. With chirps given, a NES player is the music engine and each chirp started
// is recorded as its first register group's command byte and third value; without a player the
// game has no music engine, and heard tells whether any sound channel played.
std::vector<TitleSample> runTitles(bool truncated, int skipAt, uint32 &started, uint32 &ended,
                                   std::vector<int> *chirps = nullptr, bool player = true, size_t spriteBytes = 96,
                                   bool *heard = nullptr) {
	WrittenGame game(nesGame());
	EXPECT_TRUE(game.ok()) << game.error();
	// Screen 0: tile 0 clear, tile 9 past the data, the rest tile 1 (colour 1 of sub-palette 1).
	std::vector<byte> names0 = {0x82, 0, 9};
	for (int i = 0; i < 7; ++i)
		names0.insert(names0.end(), {0x7F, 1});
	names0.insert(names0.end(), {0x45, 1});
	std::vector<byte> names1;
	for (int i = 0; i < 7; ++i)
		names1.insert(names1.end(), {0x7F, 0});
	names1.insert(names1.end(), {0x47, 0});
	const std::vector<byte> screen0 = titleScreen(names0, 0x0F), screen1 = titleScreen(names1, 0x0E);
	std::vector<byte> sprites;
	for (int t = 0; t < 6; ++t) {
		sprites.insert(sprites.end(), 8, 0xFF);
		sprites.insert(sprites.end(), 8, 0x00);
	}
	sprites.resize(spriteBytes);
	std::vector<byte> palette(16, 0x22);
	palette[1] = 0x30;
	uint32 size;
	std::string md5;
	const uint32 at = appendToROM(game, {&screen0, &screen1, &sprites, &palette}, size, md5);
	Harness h;
	InstalledROM installed(game.out, md5);
	uint32 next = at;
	installed.locate(Quarn::kNESTitleScreen, 0, next, (uint16)screen0.size());
	next += (uint32)screen0.size();
	installed.locate(Quarn::kNESTitleScreen, 1, truncated ? size - 8 : next, (uint16)screen1.size());
	next += (uint32)screen1.size();
	installed.locate(Quarn::kNESTitleSprites, 0, next, (uint16)sprites.size());
	installed.locate(Quarn::kNESTitlePalette, 0, next + (uint32)sprites.size(), 16);

	Quarn::QuarnEngine &vm = h.createEngine(nesRecord(game));
	EXPECT_EQ(vm.init().getCode(), Common::kNoError);
	Quarn::Player_NES *nes = nullptr;
	if (!player) {
		delete vm._musicEngine;
		vm._musicEngine = nullptr;
	} else if (chirps) {
		nes = dynamic_cast<Quarn::Player_NES *>(vm._musicEngine);
		if (!nes) {
			delete vm._musicEngine;
			vm._musicEngine = nes = new Quarn::Player_NES(&vm, h.system().getMixer());
		}
	}

	QuarnTest::HeadlessSystem &sys = h.system();
	std::vector<TitleSample> samples;
	started = sys.getMillis();
	Common::Event escape;
	escape.type = Common::EVENT_KEYDOWN;
	escape.kbd.keycode = (Common::KeyCode)27;
	sys.events().pushTyped(escape);
	sys.events().setTypingGate([&]() {
		const std::vector<byte> &s = sys.screen();
		const uint32 now = sys.getMillis();
		if (s.size() >= 256 * 240) {
			TitleSample t = {now - started, s[16], s[8], s[0], 0};
			for (int n = 0; n < 8; ++n)
				if (s[kSparkleY[n] * 256 + kSparkleX[n]] == 0x30)
					t.sparkles |= 1 << n;
			samples.push_back(t);
		}
		if (nes) {
			Common::StackLock lock(h.system().getMixer()->mutex());
			const Quarn::NesSoundSlot &slot = nes->slot(0);
			const int key = slot.id == -2 && slot.bytes.size() > 3 ? slot.bytes[0] << 8 | slot.bytes[3] : -1;
			if (key >= 0 && (chirps->empty() || chirps->back() != key))
				chirps->push_back(key);
		}
		if (heard) {
			Audio::Mixer &mixer = *h.system().getMixer();
			for (Audio::Mixer::SoundType type : {Audio::Mixer::kPlainSoundType, Audio::Mixer::kMusicSoundType,
			                                     Audio::Mixer::kSFXSoundType, Audio::Mixer::kSpeechSoundType})
				*heard = *heard || mixer.hasActiveChannelOfType(type);
		}
		return skipAt >= 0 && now - started >= (uint32)skipAt;
	});
	vm.showNESTitleScreens();
	sys.events().setTypingGate(nullptr);
	ended = sys.getMillis();
	return samples;
}

// The sparkles in the order they first show, and the longest time any of them stayed shown.
std::vector<int> sparkleOrder(const std::vector<TitleSample> &samples, uint32 *longest = nullptr) {
	std::vector<int> order;
	uint32 first[8] = {}, last[8] = {};
	int seen = 0;
	for (const TitleSample &s : samples)
		for (int n = 0; n < 8; ++n) {
			if (!(s.sparkles & (1 << n)))
				continue;
			if (!(seen & (1 << n))) {
				seen |= 1 << n;
				order.push_back(n);
				first[n] = s.at;
			}
			last[n] = s.at;
		}
	if (longest) {
		*longest = 0;
		for (int n = 0; n < 8; ++n)
			*longest = std::max(*longest, last[n] - first[n]);
	}
	return order;
}

TEST(QuarnNESTitle, TheTwoScreensShowForTheirTimesWithEightSparklesInOrder) {
	uint32 started, ended;
	const std::vector<TitleSample> samples = runTitles(false, -1, started, ended);
	ASSERT_FALSE(samples.empty());
	EXPECT_GE(ended - started, 10500u);
	EXPECT_LE(ended - started, 10520u);
	for (const TitleSample &s : samples) {
		if (s.at < 5000) {
			ASSERT_EQ(s.tile, 0x15) << "screen 0 at " << s.at;
			ASSERT_EQ(s.missing, 0) << "a tile past the pattern data stays colour 0";
			ASSERT_EQ(s.background, 0x0F);
			ASSERT_EQ(s.sparkles, 0);
		} else if (s.at > 5010) {
			ASSERT_EQ(s.background, 0x0E) << "screen 1 at " << s.at;
		}
	}
	uint32 longest;
	EXPECT_EQ(sparkleOrder(samples, &longest), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
	EXPECT_GE(longest, 800u) << "six frames of 11 ticks each";
	EXPECT_EQ(samples.back().sparkles, 0) << "the last one has faded by the end";
}

TEST(QuarnNESTitle, WithoutANesPlayerTheSparklesStillShowSilently) {
	uint32 started, ended;
	bool heard = false;
	const std::vector<TitleSample> samples = runTitles(false, -1, started, ended, nullptr, false, 96, &heard);
	EXPECT_GE(ended - started, 10500u);
	EXPECT_LE(ended - started, 10520u);
	EXPECT_EQ(sparkleOrder(samples), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
	EXPECT_FALSE(heard);
}

TEST(QuarnNESTitle, ASparkleFrameWhoseTilePassesTheSpriteDataIsLeftOut) {
	// A tile and a half: frame 0 shows, frame 1 lies partly past the data and the later ones
	// wholly.
	uint32 started, ended, longest;
	const std::vector<TitleSample> samples = runTitles(false, -1, started, ended, nullptr, true, 24);
	EXPECT_EQ(sparkleOrder(samples, &longest), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
	EXPECT_LE(longest, 11u * 16 + 16) << "each shows for its first frame alone";
	EXPECT_GE(ended - started, 10500u) << "the titles keep their times";
}

TEST(QuarnNESTitle, EachSparkleChirpsOnTheNesPlayer) {
	uint32 started, ended;
	std::vector<int> chirps;
	runTitles(false, -1, started, ended, &chirps);
	EXPECT_EQ(chirps, std::vector<int>({0x30A, 0x30B, 0x309, 0x308, 0x70E, 0x70F, 0x70B, 0x711}));
}

TEST(QuarnNESTitle, EscapeSkipsTheFirstScreenAndATruncatedSecondEndsTheTitles) {
	uint32 started, ended;
	std::vector<TitleSample> samples = runTitles(false, 0, started, ended);
	ASSERT_FALSE(samples.empty());
	EXPECT_EQ(samples.front().background, 0x0F);
	EXPECT_EQ(samples.back().background, 0x0E);
	uint32 second = 0;
	for (const TitleSample &t : samples)
		if (t.background == 0x0E && !second)
			second = t.at;
	EXPECT_LE(second, 20u) << "Escape ends the first wait at once";
	EXPECT_GE(ended - started, 5500u) << "the second screen keeps its own wait";
	EXPECT_LE(ended - started, 5520u);

	samples = runTitles(true, -1, started, ended);
	ASSERT_FALSE(samples.empty());
	EXPECT_GE(ended - started, 5000u) << "the first screen's wait, then nothing";
	EXPECT_LE(ended - started, 5010u);
	EXPECT_EQ(samples.back().background, 0x0F);
}

} // namespace
