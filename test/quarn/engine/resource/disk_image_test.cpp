// The Commodore 64 and Apple II disk images, on pairs the test-game writer lays out: the index
// and rooms they extract, the disk geometry, detection over a folder of them (each image file
// read once), a game started from them, and one damaged copy for each fault the reader refuses.
#include "../resource_game.h"
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/fs.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/resource.h"
#include "support/counting_fs.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Quarn::QuarnDiskImage;
using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

// The description that the test-game writer turns into disk images. "features=xor" is added when
// the head names no features; the demo's head already has "features=demo|xor" and is left as it
// is. Room 3 is put on disk 2, so that opening it exercises the second image. The extra text goes
// last, which is where the tests add their damage lines.
std::string diskGame(const std::string &head, const std::string &extra = "") {
	return "game id=" + head + " version=0" + (head.find("features") == std::string::npos ? " features=xor" : "") +
	       "\nroom 1 width=320 height=136\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "room 3 width=320 height=136 disk=2\nend\n"
	       "script 1 asm{ stopObjectCode }\nsound 3 hex{ 01 02 03 }\n" +
	       extra;
}

// Zeroes the whole struct first, so that the fields not set here read as 0 or null instead of
// stack garbage. An id other than GID_MANIAC is given the name "zak", which holds for the four
// layouts below.
Quarn::GameSettings settingsOf(byte id, Common::Platform platform, uint32 features) {
	Quarn::GameSettings g;
	memset(&g, 0, sizeof(g));
	g.gameid = id == Quarn::GID_MANIAC ? "maniac" : "zak";
	g.id = id;
	g.platform = platform;
	g.features = features;
	return g;
}

// What the reader must produce for one kind of image. Rooms are numbered from 0, so 55 rooms end
// at 54.LFL. roomOneResources counts the blank resources of room 1 along with the written ones. A
// non-zero features value marks the demo, and the tests branch on it.
struct Layout {
	const char *name;
	const char *head;
	byte id;
	Common::Platform platform;
	uint32 features;
	const char *disk1, *disk2;
	uint32 indexSize;
	byte second; // the signature's second byte
	int rooms, roomOneResources;
};

// The tests pick rows by position (0 is the C64 pair, 1 Apple II, 2 the demo, 3 zak), so a new row
// belongs at the end. The demo names one file as both of its disks.
const Layout kLayouts[] = {
    {"maniac C64", "maniac gid=8 platform=c64", Quarn::GID_MANIAC, Common::kPlatformC64, 0, "maniac1.d64",
     "maniac2.d64", 1188, 0xFE, 55, 11},
    {"maniac Apple II", "maniac gid=8 platform=apple2", Quarn::GID_MANIAC, Common::kPlatformApple2GS, 0, "maniac1.dsk",
     "maniac2.dsk", 1188, 0xFF, 55, 11},
    {"maniac demo", "maniac gid=8 platform=c64 features=demo|xor", Quarn::GID_MANIAC, Common::kPlatformC64,
     Quarn::GF_DEMO, "maniacdemo.d64", "maniacdemo.d64", 783, 0xFE, 55, 12},
    {"zak C64", "zak gid=16 platform=c64", Quarn::GID_ZAK, Common::kPlatformC64, 0, "zak1.d64", "zak2.d64", 1914, 0xFE,
     59, 29},
};

// The image pair of a written game, on the search path.
std::unique_ptr<QuarnDiskImage> imageOf(WrittenGame &game, const Layout &l, const char *disk2 = nullptr) {
	// Called for its effect, the result being dropped: the image is given bare file names, which
	// must be findable by the time a caller opens it.
	game.record();
	return std::unique_ptr<QuarnDiskImage>(
	    new QuarnDiskImage(l.disk1, disk2 ? disk2 : l.disk2, settingsOf(l.id, l.platform, l.features)));
}

// Reads the sub file opened last, from its start, through whatever XOR byte is set at that moment.
// size() is that of the extracted sub file, not of the disk image.
std::vector<byte> readAll(QuarnDiskImage &image) {
	std::vector<byte> bytes((size_t)image.size());
	image.seek(0);
	EXPECT_EQ(image.read(bytes.data(), (uint32)bytes.size()), (uint32)bytes.size());
	return bytes;
}

TEST(QuarnDiskImage, EachLayoutExtractsItsIndexAndRooms) {
	for (const Layout &l : kLayouts) {
		SCOPED_TRACE(l.name);
		WrittenGame game(diskGame(l.head));
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		// The demo has one disk: its second is never looked for.
		std::unique_ptr<QuarnDiskImage> image = imageOf(game, l, l.features ? "nosuchdisk.d64" : nullptr);
		// For the demo this passes with a second disk name that does not exist, which shows that
		// the name is ignored there.
		ASSERT_TRUE(image->open(Common::Path(l.disk1)));

		ASSERT_TRUE(image->openSubFile(Common::Path("00.LFL")));
		// Read before any XOR byte is set: the signature bytes and the hash below are those of the
		// index as it lies on the disk.
		std::vector<byte> index = readAll(*image);
		ASSERT_EQ(index.size(), l.indexSize);
		EXPECT_EQ(index[0], 0xCD);
		EXPECT_EQ(index[1], l.second);
		Common::MemoryReadStream hashed(index.data(), (uint32)index.size());
		// The hash covers the whole index, so a byte taken from a wrong sector shows here even
		// when the size and the signature are right.
		EXPECT_EQ(Common::computeStreamMD5AsString(hashed).c_str(), game.out.indexMd5);

		// Room 1: the writer's room and script, a marker word, and blank resources up to the
		// room's count; read with the engine's XOR byte it is the writer's bytes.
		ASSERT_TRUE(image->openSubFile(Common::Path("01.LFL")));
		image->setEnc(0xFF);
		std::vector<byte> room = readAll(*image);
		const testgame::ResourceRecord *written = game.resource("room", 1);
		const testgame::ResourceRecord *script = game.resource("script", 1);
		ASSERT_NE(written, nullptr);
		ASSERT_NE(script, nullptr);
		// Finds where the written data of room 1 ends, as the furthest end of its resources, and
		// how many resources there are. The maximum makes the result independent of the order in
		// which the writer recorded them.
		size_t real = 0, chunks = 0;
		for (const testgame::ResourceRecord &r : game.out.resources) {
			if (r.file == "01.LFL") {
				real = std::max(real, r.pos + r.size);
				++chunks;
			}
		}
		// The marker takes 2 bytes and so does a blank resource. Were 3 of 11 resources written, 2
		// + 2 * 8 = 18 bytes would follow the data. The check is an ASSERT because the lines below
		// index up to real + 1, which this size puts inside the vector.
		ASSERT_EQ(room.size(), real + 2 + 2 * (l.roomOneResources - chunks));
		EXPECT_EQ(std::vector<byte>(room.begin(), room.begin() + written->size), game.writtenBytes(*written));
		EXPECT_EQ(std::vector<byte>(room.begin() + script->pos, room.begin() + script->pos + script->size),
		          game.writtenBytes(*script));
		// The XOR byte is still 0xFF here, so a marker that reads as FF FF is 00 00 without it.
		EXPECT_EQ(room[real], 0xFF);
		EXPECT_EQ(room[real + 1], 0xFF);
		image->setEnc(0);

		// Room 3 lies on disk 2 (disk 1 in the demo); the last room is empty; past it nothing.
		EXPECT_TRUE(image->openSubFile(Common::Path("03.LFL")));
		// After a room is opened, getName() gives the image that the room came from, which is how
		// the test tells that the reader changed disks.
		EXPECT_EQ(std::string(image->getName()), std::string(l.features ? l.disk1 : l.disk2));
		char last[16];
		snprintf(last, sizeof(last), "%02d.LFL", l.rooms - 1);
		// For 55 rooms this opens 54.LFL, which must succeed with a size of 0: an empty room is
		// not an error. Zak's last room is left unchecked.
		if (l.id == Quarn::GID_MANIAC) {
			EXPECT_TRUE(image->openSubFile(Common::Path(last)));
			EXPECT_EQ(image->size(), 0);
		}
		// The first number past the end, 55.LFL for 55 rooms, must fail to open, as must a name
		// without a number.
		snprintf(last, sizeof(last), "%02d.LFL", l.rooms);
		EXPECT_FALSE(image->openSubFile(Common::Path(last)));
		EXPECT_FALSE(image->openSubFile(Common::Path("xx.LFL")));
	}
}

TEST(QuarnDiskImage, FirstSectorsOfEachTrack) {
	// The 1541's zones: 21, 19, 18 and 17 sectors a track.
	const int c64[36] = {0,   0,   21,  42,  63,  84,  105, 126, 147, 168, 189, 210, 231, 252, 273, 294, 315, 336,
	                     357, 376, 395, 414, 433, 452, 471, 490, 508, 526, 544, 562, 580, 598, 615, 632, 649, 666};
	// C64 tracks count from 1 and Apple II tracks from 0, hence t and t - 1. The table's entry 0
	// is padding. Its zone borders add up: 17 tracks of 21 sectors put track 18 at 357, 7 of 19
	// put track 25 at 490, and 6 of 18 put track 31 at 598.
	for (int t = 1; t <= 35; ++t) {
		EXPECT_EQ(QuarnDiskImage::firstSectorOfTrack(false, t), c64[t]) << t;
		EXPECT_EQ(QuarnDiskImage::firstSectorOfTrack(true, t - 1), 16 * (t - 1)) << t;
	}
	// Beyond the last track the answer is -1, at 36 for the C64 and at 35 for the Apple II. C64
	// track 0 gives 0, not -1.
	EXPECT_EQ(QuarnDiskImage::firstSectorOfTrack(false, 0), 0);
	EXPECT_EQ(QuarnDiskImage::firstSectorOfTrack(false, 36), -1);
	EXPECT_EQ(QuarnDiskImage::firstSectorOfTrack(true, 35), -1);
	// Tracks 17 and 18 lie on either side of the first zone border, so a border off by one track
	// fails here.
	EXPECT_EQ(QuarnDiskImage::sectorsOfTrack(false, 17), 21);
	EXPECT_EQ(QuarnDiskImage::sectorsOfTrack(false, 18), 19);
	EXPECT_EQ(QuarnDiskImage::sectorsOfTrack(false, 35), 17);
}

// Faults in the signatures, the index or the presence of disk 2 must stop open() itself. Faults in
// the place of one room must let open() succeed and fail when that room is opened.
TEST(QuarnDiskImage, DamagedPairsAreRefusedWithAWarning) {
	const Layout &c64 = kLayouts[0];
	const Layout &apple = kLayouts[1];
	// The bad places sit just past the geometry: track 36 where the C64 ends at 35, track 35 where
	// the Apple II ends at 34, and sector 21 on a track whose sectors are 0 to 20.
	const struct {
		const char *name;
		const Layout &layout;
		std::string damage;
		bool removeDisk2;
		const char *subFile; // nullptr: open fails
		const char *warning;
	} rows[] = {
	    {"disk 1 cut in its index", c64, "damage truncate maniac1.d64 600\n", false, nullptr,
	     "QuarnDiskImage: the index runs past the end of maniac1.d64"},
	    {"wrong signature of disk 1", c64, "damage signature 1\n", false, nullptr,
	     "QuarnDiskImage::open(): signature not found in disk 1"},
	    {"wrong signature of disk 2", apple, "damage signature 2\n", false, nullptr,
	     "Error: signature not found in disk 2"},
	    {"no disk 2", c64, "", true, nullptr, "QuarnDiskImage::open(): cannot open disk (2)"},
	    {"track past the disk", c64, "damage track 1 36\n", false, "01.LFL",
	     "QuarnDiskImage: room 1 lies at track 36, sector 5, which maniac1.d64 does not have"},
	    {"Apple II track 35", apple, "damage track 1 35\n", false, "01.LFL",
	     "QuarnDiskImage: room 1 lies at track 35, sector 0, which maniac1.dsk does not have"},
	    {"sector past its track", c64, "damage sector 1 21\n", false, "01.LFL",
	     "QuarnDiskImage: room 1 lies at track 1, sector 21, which maniac1.d64 does not have"},
	    {"room cut off by the end of the image", c64, "damage truncate maniac2.d64 270\n", false, "03.LFL",
	     "QuarnDiskImage: data runs past the end of maniac2.d64"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		WrittenGame game(diskGame(row.layout.head, row.damage));
		ASSERT_TRUE(game.ok()) << game.error();
		// The writer lays out both disks, so the missing one is made by deleting it afterwards.
		if (row.removeDisk2)
			std::filesystem::remove(game.dir() + "/" + row.layout.disk2);
		Harness h;
		std::unique_ptr<QuarnDiskImage> image = imageOf(game, row.layout);
		if (row.subFile) {
			ASSERT_TRUE(image->open(Common::Path(row.layout.disk1)));
			EXPECT_FALSE(image->openSubFile(Common::Path(row.subFile)));
		} else {
			EXPECT_FALSE(image->open(Common::Path(row.layout.disk1)));
		}
		// Looks for the expected text among the warnings, so others may be logged beside it.
		EXPECT_THAT(h.warnings(), testing::Contains(std::string(row.warning)));
	}
}

// Runs the detector over a folder and gives each result as "id/extra/platform", such as
// "maniac/C64 Demo/c64". A null extra becomes an empty middle part.
std::vector<std::string> detectIn(const std::string &dir) {
	Common::FSList files;
	EXPECT_TRUE(Common::FSNode(Common::Path(dir.c_str())).getChildren(files, Common::FSNode::kListAll, true));
	Quarn::DetectorResultList results;
	Quarn::detectGames(files, results, nullptr, Quarn::md5Table, nullptr);
	std::vector<std::string> out;
	for (const Quarn::DetectorResult &dr : results)
		out.push_back(std::string(dr.game.gameid) + "/" + (dr.extra ? dr.extra : "") + "/" +
		              Common::getPlatformAbbrev(dr.game.platform));
	return out;
}

TEST(QuarnDiskImage, DetectionFindsThePairsAndSkipsAStrayDiskOne) {
	WrittenGame c64(diskGame(kLayouts[0].head));
	WrittenGame zak(diskGame(kLayouts[3].head));
	ASSERT_TRUE(c64.ok() && zak.ok());
	Harness h;
	EXPECT_THAT(detectIn(c64.dir()), testing::ElementsAre("maniac/C64/c64"));
	EXPECT_THAT(detectIn(zak.dir()), testing::ElementsAre("zak/V1/c64"));
	// Detection must not leave an archive of this name in the global search manager, which
	// outlives the call.
	EXPECT_EQ(SearchMan.hasArchive("tmpDiskImgDir"), false);

	// Disk 1 without disk 2 is passed over, and the folder's other games are still found.
	std::filesystem::remove(c64.dir() + "/maniac2.d64");
	std::filesystem::copy_file(zak.dir() + "/zak1.d64", c64.dir() + "/zak1.d64");
	std::filesystem::copy_file(zak.dir() + "/zak2.d64", c64.dir() + "/zak2.d64");
	// ElementsAre demands exactly this list, so a result for the incomplete maniac pair would fail
	// the test as much as a missing zak would.
	EXPECT_THAT(detectIn(c64.dir()), testing::ElementsAre("zak/V1/c64"));
	EXPECT_THAT(h.warnings(), testing::Contains("QUARN detector: the disk images of '" + c64.dir() +
	                                            "/maniac1.d64' cannot be read, skipped"));
}

// Disk 2 is looked up in the folder as the engine looks it up: whatever its case. Files of the
// same name elsewhere in the list are not the pair's.
TEST(QuarnDiskImage, DetectionFindsDiskTwoWhateverItsCase) {
	WrittenGame game(diskGame(kLayouts[1].head));
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	std::filesystem::rename(game.dir() + "/maniac2.dsk", game.dir() + "/MANIAC2.DSK");
	EXPECT_THAT(detectIn(game.dir()), testing::ElementsAre("maniac/Apple II/2gs"));

	WrittenGame other(diskGame(kLayouts[1].head));
	ASSERT_TRUE(other.ok()) << other.error();
	// With its own disk 2 gone, the list gets a file of the right name from another folder.
	// Matching by name alone would accept that pair, so an empty result shows that the folder
	// counts too.
	std::filesystem::remove(game.dir() + "/MANIAC2.DSK");
	Common::FSList files;
	ASSERT_TRUE(Common::FSNode(Common::Path(game.dir().c_str())).getChildren(files, Common::FSNode::kListAll, true));
	files.push_back(Common::FSNode(Common::Path((other.dir() + "/maniac2.dsk").c_str())));
	Quarn::DetectorResultList results;
	Quarn::detectGames(files, results, nullptr, Quarn::md5Table, nullptr);
	EXPECT_TRUE(results.empty());
	EXPECT_THAT(h.warnings(), testing::Contains("QUARN detector: the disk images of '" + game.dir() +
	                                            "/maniac1.dsk' cannot be read, skipped"));
}

// Detection reads every image file of a folder once, in one read; an image pair that the engine
// reopens for each room is read from its files only the first time.
TEST(QuarnDiskImage, EachImageFileIsReadOnce) {
	// mkdtemp writes the final name over the X's, so this must be a writable array and not a
	// pointer to a literal.
	char tmpl[] = "/tmp/vantrel-image-reads-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string dir = tmpl;
	std::vector<std::string> images;
	for (const Layout &l : kLayouts) {
		WrittenGame game(diskGame(l.head));
		ASSERT_TRUE(game.ok()) << game.error();
		for (const char *disk : {l.disk1, l.disk2}) {
			// The demo names its single file twice, and copy_file throws when the target exists.
			// The four layouts therefore give 7 images, not 8.
			if (std::find(images.begin(), images.end(), disk) == images.end()) {
				std::filesystem::copy_file(game.dir() + "/" + disk, dir + "/" + disk);
				images.push_back(disk);
			}
		}
	}
	// Declared outside the block so that the counts outlive the file system that fills them and
	// can be checked after it.
	TestSupport::CountingFs counts;
	{
		TestSupport::CountingFsSystem system(counts, new POSIXFilesystemFactory());
		EXPECT_THAT(detectIn(dir),
		            testing::ElementsAre("maniac/C64/c64", "maniac/Apple II/2gs", "maniac/C64 Demo/c64", "zak/V1/c64"));
	}
	for (const std::string &image : images) {
		SCOPED_TRACE(image);
		const TestSupport::FileCounts c = counts.of(dir + "/" + image);
		EXPECT_EQ(c.opens, 1);
		EXPECT_EQ(c.reads, 1);
		EXPECT_LE(c.bytes, std::filesystem::file_size(dir + "/" + image));
	}
	std::filesystem::remove_all(dir);

	// Drops the counts of the detection above, so that those checked below belong to the reloads
	// alone.
	counts.clear();
	TestSupport::CountingFsSystem system(counts, new POSIXFilesystemFactory());
	WrittenGame game(diskGame(kLayouts[0].head));
	ASSERT_TRUE(game.ok()) << game.error();
	// An oversized disk 1 still serves its rooms; what lies past any sector's reach is not read.
	const std::string big = game.dir() + "/maniac1.d64";
	// A C64 image has 683 sectors of 256 bytes, 174848 bytes in all. Growing it to 1048576 leaves
	// a long tail that no track and sector can name.
	std::filesystem::resize_file(big, 1024 * 1024);
	std::unique_ptr<QuarnDiskImage> image = imageOf(game, kLayouts[0]);
	// The same object is opened and closed three times. A single open and read per file at the end
	// means that the image data survives close().
	for (int load = 0; load < 3; ++load) {
		ASSERT_TRUE(image->open(Common::Path("maniac1.d64")));
		EXPECT_TRUE(image->openSubFile(Common::Path("01.LFL")));
		EXPECT_TRUE(image->openSubFile(Common::Path("03.LFL")));
		image->close();
	}
	for (const char *disk : {"maniac1.d64", "maniac2.d64"}) {
		EXPECT_EQ(counts.of(game.dir() + "/" + disk).opens, 1) << disk;
		EXPECT_EQ(counts.of(game.dir() + "/" + disk).reads, 1) << disk;
	}
	EXPECT_LT(counts.of(big).bytes, std::filesystem::file_size(big));
}

// Detection hashes the index alone: of each pair it reads disk 1's signature and index and disk
// 2's signature, and an image opened for the index opens no room.
TEST(QuarnDiskImage, DetectionReadsTheIndexAndTheSignaturesOnly) {
	for (const Layout &l : kLayouts) {
		SCOPED_TRACE(l.name);
		WrittenGame game(diskGame(l.head));
		ASSERT_TRUE(game.ok()) << game.error();
		TestSupport::CountingFs counts;
		TestSupport::CountingFsSystem system(counts, new POSIXFilesystemFactory());
		EXPECT_EQ(detectIn(game.dir()).size(), 1u);
		// The signature is the first two bytes of the index, so disk 1 costs exactly the index's
		// size, 1188 bytes for the C64 pair, and not two more.
		EXPECT_EQ(counts.of(game.dir() + "/" + l.disk1).bytes, l.indexSize);
		// The demo's file is both disks at once, and its count is that of the index, so the
		// two-byte check would not hold for it.
		if (strcmp(l.disk1, l.disk2) != 0)
			EXPECT_EQ(counts.of(game.dir() + "/" + l.disk2).bytes, 2u);

		game.record();
		// In this mode the index opens as usual, but a room that the other tests can open is
		// refused.
		QuarnDiskImage image(l.disk1, l.disk2, settingsOf(l.id, l.platform, l.features), QuarnDiskImage::kIndexOnly);
		ASSERT_TRUE(image.open(Common::Path(l.disk1)));
		EXPECT_TRUE(image.openSubFile(Common::Path("00.LFL")));
		EXPECT_EQ(image.size(), (int64)l.indexSize);
		EXPECT_FALSE(image.openSubFile(Common::Path("01.LFL")));
	}
}

TEST(QuarnDiskImage, AGameStartsFromItsImages) {
	// Lives outside the loop because the damaged pair below reuses its game settings. The C64 pair
	// must stay last in the loop, or those settings would be the demo's.
	Quarn::DetectorResult dr;
	for (const Layout *l : {&kLayouts[2], &kLayouts[0]}) {
		SCOPED_TRACE(l->name);
		WrittenGame game(diskGame(l->head));
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		dr = game.record();
		// The settings of the layout replace those of the record, so that the engine sees the
		// platform and features that the images were written for.
		dr.game.id = l->id;
		dr.game.version = 0;
		dr.game.platform = l->platform;
		dr.game.features = l->features;
		dr.fp.genMethod = Quarn::kGenUnchanged;
		QuarnEngine &vm = h.createEngine(dr);
		ASSERT_EQ(vm.init().getCode(), Common::kNoError);
		EXPECT_EQ(vm._numGlobalObjects, 256);
		EXPECT_EQ(vm._numScripts, l->features ? 55 : 160);
		EXPECT_EQ(vm._numSounds, l->features ? 40 : 70);
		// The offset comes from the index and must agree with the place where the writer put the
		// sound.
		EXPECT_EQ(vm._res->_types[Quarn::rtSound][3]._roomOffset, game.resource("sound", 3)->offset);
		// For the C64 pair these two rooms lie on different disks, so the engine has to change
		// images between them.
		for (int room : {1, 3}) {
			const testgame::ResourceRecord *r = game.resource("room", room);
			const byte *p = vm.getResourceAddress(Quarn::rtRoom, room);
			ASSERT_NE(p, nullptr) << room;
			EXPECT_EQ(std::vector<byte>(p, p + r->size), game.writtenBytes(*r)) << room;
		}
		const byte *script = vm.getResourceAddress(Quarn::rtScript, 1);
		ASSERT_NE(script, nullptr);
		EXPECT_EQ(std::vector<byte>(script, script + game.resource("script", 1)->size),
		          game.writtenBytes(*game.resource("script", 1)));
	}

	// A damaged pair ends the start with a message.
	WrittenGame bad(diskGame(kLayouts[0].head, "damage signature 2\n"));
	ASSERT_TRUE(bad.ok()) << bad.error();
	Harness h2;
	Quarn::DetectorResult dr2 = bad.record();
	// Takes over the game settings alone. The rest of the result comes from the damaged game's own
	// record, which is why genMethod is set again.
	dr2.game = dr.game;
	dr2.fp.genMethod = Quarn::kGenUnchanged;
	QuarnEngine &vm2 = h2.createEngine(dr2);
	const Common::Error err = vm2.init();
	EXPECT_EQ(err.getCode(), Common::kReadingFailed);
	// The message names the first image even though the damage is on disk 2, since the pair is
	// known by disk 1.
	EXPECT_THAT(err.getDesc().c_str(), testing::HasSubstr("The disk images of this game (maniac1.d64) cannot be read"));
}

#ifdef VANTREL_PROGRAM
// A file that is missing or empty gives an empty string, so the text checks fail on it without a
// separate error.
std::string readText(const std::string &path) {
	std::ifstream in(path);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// The real program's detection over folders of written images, a stray disk 1 and a ROM.
TEST(QuarnDiskImage, TheProgramDetectsFoldersOfImages) {
	WrittenGame c64(diskGame(kLayouts[0].head));
	WrittenGame apple(diskGame(kLayouts[1].head));
	ASSERT_TRUE(c64.ok() && apple.ok());
	char tmpl[] = "/tmp/vantrel-images-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string root = tmpl;
	std::filesystem::create_directories(root + "/home");
	std::filesystem::create_directories(root + "/config/vantrel");
	std::filesystem::create_directories(root + "/stray");
	std::ofstream(root + "/config/vantrel/vantrel.ini") << "";
	std::ofstream(root + "/stray/maniac1.d64") << "not a disk";
	std::ofstream(root + "/stray/Maniac Mansion (U).prg") << "not a ROM";
	// Runs the program with a bare environment and its own home and config folders, so that the
	// user's settings cannot change the result. Each call overwrites out.txt and err.txt, and err
	// then holds the messages of the latest run.
	auto detect = [&](const std::string &dir, std::string &err) {
		const std::string cmd = "cd '" + root + "' && env -i HOME='" + root + "/home' XDG_CONFIG_HOME='" + root +
		                        "/config' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PATH=/usr/bin:/bin timeout 60 " +
		                        VANTREL_PROGRAM + " --detect --path='" + dir + "' >out.txt 2>err.txt </dev/null";
		// system() returns a wait status, not an exit code. WIFEXITED tells that the shell ended
		// normally; what was detected is judged by the text.
		const int status = system(cmd.c_str());
		err = readText(root + "/err.txt");
		EXPECT_TRUE(WIFEXITED(status)) << cmd;
		return readText(root + "/out.txt");
	};
	std::string err;
	EXPECT_THAT(detect(c64.dir(), err), testing::HasSubstr("quarn:maniac "));
	EXPECT_THAT(detect(apple.dir(), err), testing::HasSubstr("quarn:maniac "));
	// Kept in a variable because err is checked after it: the call has to finish before err holds
	// this folder's warnings.
	const std::string stray = detect(root + "/stray", err);
	EXPECT_THAT(stray, testing::Not(testing::HasSubstr("quarn:maniac")));
	EXPECT_THAT(err, testing::HasSubstr("signature not found in disk 1"));
	EXPECT_THAT(err, testing::HasSubstr("Maniac Mansion (U).prg' cannot be read, skipped"));
	std::filesystem::remove_all(root);
}

// The real program starts a written C64 game: the index and room 1 load (the boot script in
// version-0 code: load room 1, stop), and a user's SIGTERM then ends it cleanly.
TEST(QuarnDiskImage, TheProgramStartsAGameFromItsImages) {
	// Written out in place of diskGame(), whose script 1 stops at once and would never load a
	// room.
	WrittenGame game("game id=maniac gid=8 platform=c64 version=0 features=xor\n"
	                 "room 1 width=320 height=136\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	                 "script 1 asm{ loadRoom 1; stopObjectCode }\n");
	ASSERT_TRUE(game.ok()) << game.error();
	char tmpl[] = "/tmp/vantrel-c64-run-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string root = tmpl;
	for (const char *dir : {"/home", "/config", "/data", "/cache"})
		std::filesystem::create_directories(root + dir);
	const StartupTest::ChildResult r = StartupTest::runInChildSignalledAt(
	    [&] {
		    // _exit ends the child without running the exit handlers it inherited from the test
		    // program, and 97 fails the status check below.
		    if (chdir(root.c_str()) != 0)
			    _exit(97);
		    // timeout stops a program that hangs after 120 seconds and kills it 10 seconds later
		    // if it still runs, so the test cannot block for good. A timeout also gives a non-zero
		    // status.
		    StartupTest::execProgram("/usr/bin/timeout",
		                             {"timeout", "--kill-after=10", "120", VANTREL_PROGRAM, "-d2",
		                              "--config=" + root + "/vantrel.ini", "--path=" + game.dir(), "maniac"},
		                             {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
		                              "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache",
		                              "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"});
	    },
	    "Loading room 1", SIGTERM);
	const std::string &out = r.out;
	// Zero means that the program dealt with the signal and left by its normal way out; a process
	// killed by SIGTERM would not report it.
	EXPECT_EQ(r.status, 0) << out;
	// find() gives npos, the largest value, for a missing text. Without the separate checks a
	// missing room line would pass the comparison of the order.
	const size_t index = out.find("C64 V1 game detected"), room = out.find("Loading room 1");
	EXPECT_NE(index, std::string::npos) << out;
	EXPECT_NE(room, std::string::npos) << out;
	EXPECT_LT(index, room) << out;
	EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
	std::filesystem::remove_all(root);
}
#endif

} // namespace
