/*
 * Checks a reader for Mac resource forks against fixture files whose contents are known. Many
 * tests fill a MemoryArchive, open the plain base name and let the reader find the fork in a
 * .rsrc, MacBinary, AppleDouble or alternate-stream source; expectTestFork then compares the
 * result. Others damage a few header bytes, write MacBinary files and read them back, or dump
 * resources to disk. Tests that go through the global SearchMan register their source under a name
 * and remove it at the end, since SearchMan outlives the test.
 */
#include "common/formats/macresman.h"

#include "common/endian.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "support/fs_test_helpers.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using Common::MacResManager;
using Common::Path;
using Common::SeekableReadStream;
using testing::ElementsAre;
using TestSupport::MemoryArchive;

namespace {

const uint32 kSfnt = 0x73666E74, kFOND = 0x464F4E44, kVers = 0x76657273, kMoov = 0x6D6F6F76;

std::string fixture(const std::string &name) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/formats/macres/" + name, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// Takes ownership of the stream, so callers pass a fresh one straight in. A null stream becomes
// the text <null>, which keeps it apart from an empty one, and a short read shortens the string.
std::string contents(SeekableReadStream *s) {
	std::unique_ptr<SeekableReadStream> owned(s);
	if (!s)
		return "<null>";
	std::string out((size_t)s->size(), '\0');
	out.resize(s->read(&out[0], (uint32)out.size()));
	return out;
}

SeekableReadStream *memStream(const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

// The reference check shared by the container tests, so their fixtures must carry the same fork.
// ElementsAre also fixes the order of types and IDs. The length 23 is given because the sfnt data
// begins with a zero byte: 4 binary bytes plus 19 characters.
void expectTestFork(const MacResManager &res) {
	EXPECT_TRUE(res.hasResFork());
	EXPECT_THAT(res.listResourceTypes(), ElementsAre(kSfnt, kFOND, kVers, kMoov));
	EXPECT_EQ(std::string("\0\1\0\0 fake outline table", 23), contents(res.getResource(kSfnt, 128)));
	EXPECT_THAT(res.listResourceIds(kFOND), ElementsAre(128, 129));
	EXPECT_EQ("second family", contents(res.getResource(kFOND, 129)));
}

TEST(MacResManager, FindsTheForkInEveryContainer) {
	const std::string dfont = fixture("test.dfont"), bin = fixture("test.bin"), ad = fixture("._test");
	// files is what the archive holds, mode and macName are what the reader should report after
	// open. The bare fork stores no Mac file name and so expects an empty one; the MacBinary and
	// AppleDouble containers give Test File.
	struct Case {
		const char *what;
		std::vector<std::pair<std::string, std::string>> files;
		MacResManager::ForkMode mode;
		const char *macName;
	} cases[] = {
	    {"bare .rsrc", {{"game/test", "data"}, {"game/test.rsrc", dfont}}, MacResManager::kForkRaw, ""},
	    {"AppleDouble .rsrc", {{"game/test.rsrc", ad}}, MacResManager::kForkAppleDouble, "Test File"},
	    {".bin", {{"game/test.bin", bin}}, MacResManager::kForkMacBinary, "Test File"},
	    {"the file itself in MacBinary", {{"game/test", bin}}, MacResManager::kForkMacBinary, "Test File"},
	    {"hfsutils MacBinary", {{"game/test", fixture("hfsutils.bin")}}, MacResManager::kForkMacBinary, "Test File"},
	    {"companion beside",
	     {{"game/test", "data"}, {"game/._test", ad}},
	     MacResManager::kForkAppleDouble,
	     "Test File"},
	    {"companion under __MACOSX",
	     {{"game/test", "data"}, {"__MACOSX/game/._test", ad}},
	     MacResManager::kForkAppleDouble,
	     "Test File"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		MemoryArchive archive;
		for (const auto &f : c.files)
			archive.add(f.first, f.second);
		MacResManager res;
		ASSERT_TRUE(res.open(Path("game/test"), archive));
		EXPECT_EQ(c.mode, res.getMode());
		EXPECT_EQ(c.macName, res.getMacFileName());
		expectTestFork(res);
	}
	// An alternate stream of the member.
	MemoryArchive archive;
	archive.add("test", "data");
	archive.addAltStream("test", Common::kAltStreamResourceFork, dfont);
	MacResManager res;
	ASSERT_TRUE(res.open(Path("test"), archive));
	expectTestFork(res);
}

TEST(MacResManager, NamesLengthsAndVersion) {
	MemoryArchive archive;
	archive.add("f.rsrc", fixture("test.dfont"));
	MacResManager res;
	ASSERT_TRUE(res.open(Path("f"), archive));
	EXPECT_EQ("Test Font", res.getResName(kSfnt, 128));
	EXPECT_EQ("", res.getResName(kFOND, 129)); // no name
	EXPECT_EQ("", res.getResName(kFOND, 5));
	// Names match without regard to case. The ID found is 128, and 0 stands for no match, as the
	// next line shows.
	EXPECT_EQ(129u, res.findResourceIdByName(kFOND, "test font") + 1u);
	EXPECT_EQ(0u, res.findResourceIdByName(kFOND, "none"));
	EXPECT_EQ("family record", contents(res.getResourceByName(kFOND, "TEST FONT")));
	// Without a type the search covers the types in the map. FOND 128 has the same name, but sfnt
	// is listed first and its data is returned.
	EXPECT_EQ(std::string("\0\1\0\0 fake outline table", 23), contents(res.getResourceByName("test font")));
	EXPECT_EQ(13u, res.getResLength(kFOND, 128));
	EXPECT_EQ(0u, res.getResLength(kFOND, 1));
	// A stored length of 0 is no resource.
	EXPECT_EQ("<null>", contents(res.getResource(kMoov, 0)));

	std::unique_ptr<SeekableReadStream> vers(res.getResource(kVers, 1));
	ASSERT_TRUE(vers);
	std::unique_ptr<MacResManager::VersionInfo> v(MacResManager::parseVersionResource(vers.get()));
	EXPECT_EQ(1, v->majorVersion);
	EXPECT_EQ(2, v->minorVersion);
	EXPECT_EQ("Final", v->stage);
	EXPECT_EQ(3, v->preReleaseNumber);
	EXPECT_EQ("1.2.3", v->shortVersion);
	EXPECT_EQ("Version\n1.2.3", v->longVersion);

	// The MD5 covers the data area only.
	std::string dfont = fixture("test.dfont");
	// The fork starts with four big-endian 32-bit values: data offset, map offset, data length and
	// map length. Bytes 0 and 8 thus give the start and size of the data area.
	uint32 dataOffset = READ_BE_UINT32(&dfont[0]), dataLength = READ_BE_UINT32(&dfont[8]);
	Common::MemoryReadStream area((const byte *)dfont.data() + dataOffset, dataLength);
	EXPECT_EQ(Common::computeStreamMD5AsString(area), res.computeResourceForkMD5(0, false));
	// A length of 0 means the whole data area, so passing its full length with the flag set must
	// give the same hash.
	EXPECT_EQ(res.computeResourceForkMD5(0, false), res.computeResourceForkMD5(dataLength, true));
	EXPECT_EQ(dataLength, res.getResourceDataSize());
}

TEST(MacResManager, DataForkOnlyAndEmptyFork) {
	MemoryArchive archive;
	// A file without a fork still opens, with hasResFork false and an empty hash; open fails when
	// nothing of that name exists. An empty .rsrc beside the file counts as no fork.
	archive.add("plain", "just data");
	archive.add("empty", "x");
	archive.add("empty.rsrc", "");
	MacResManager res;
	ASSERT_TRUE(res.open(Path("plain"), archive));
	EXPECT_FALSE(res.hasResFork());
	EXPECT_EQ(0u, res.getResourceDataSize());
	EXPECT_EQ("", res.computeResourceForkMD5(0, false));
	EXPECT_EQ("just data", contents(MacResManager::openDataFork(Path("plain"), archive)));
	ASSERT_TRUE(res.open(Path("empty"), archive));
	EXPECT_FALSE(res.hasResFork());
	EXPECT_TRUE(res.listResourceTypes().empty());
	EXPECT_FALSE(res.open(Path("missing"), archive));
}

TEST(MacResManager, DamagedMapsFailWithAWarning) {
	std::string dfont = fixture("test.dfont");
	uint32 dataOffset = READ_BE_UINT32(&dfont[0]);
	std::string longResource = dfont; // the sfnt resource claims more than the fork has
	// A resource's data starts with its 32-bit length, and the sfnt resource lies first in the
	// data area, so this overwrites its length with 1 MiB.
	WRITE_BE_UINT32(&longResource[dataOffset], 0x00100000);
	std::string badHeader = dfont;
	WRITE_BE_UINT32(&badHeader[4], 0x7FFFFFF0);
	uint32 mapOffset = READ_BE_UINT32(&dfont[4]);
	std::string hugeItems = dfont; // the first type claims 65535 items
	// At 28 the map holds the number of types minus one in 2 bytes, then the entries: a 4-byte tag
	// followed by the item count minus one. 0xFFFE therefore means 65535 items; with the two FOND,
	// one vers and one moov that makes the 65539 in the warning.
	WRITE_BE_UINT16(&hugeItems[mapOffset + 28 + 2 + 4], 0xFFFE);

	TestSupport::LogCapture log;
	MemoryArchive archive;
	archive.add("huge.rsrc", fixture("hugetypes.rsrc"));
	archive.add("items.rsrc", hugeItems);
	archive.add("header.rsrc", badHeader);
	MacResManager res;
	EXPECT_FALSE(res.open(Path("huge"), archive));
	EXPECT_FALSE(res.open(Path("items"), archive));
	EXPECT_FALSE(res.open(Path("header"), archive));
	EXPECT_THAT(log.warnings(),
	            ElementsAre("MacResManager::readMap(): incorrect resource map, too big, 65535 types",
	                        "MacResManager::readMap(): incorrect resource map, too big, 65539 total items"));
	log.clear();
	archive.add("long.rsrc", longResource);
	// The map itself is intact here, so open succeeds; the bad length is met when the sfnt data is
	// fetched, and the FOND data stays readable.
	ASSERT_TRUE(res.open(Path("long"), archive));
	EXPECT_EQ("<null>", contents(res.getResource(kSfnt, 128)));
	EXPECT_EQ(1u, log.warnings().size());
	EXPECT_EQ("second family", contents(res.getResource(kFOND, 129)));
}

TEST(MacBinary, HeaderChecksAndForkPlacement) {
	// 0x31C3 is the standard check value of this CRC (polynomial 0x1021, start value 0) for the
	// digits 1 to 9.
	EXPECT_EQ(0x31C3, MacResManager::crc16((const byte *)"123456789", 9));
	std::string bin = fixture("test.bin");
	std::string hfs = fixture("hfsutils.bin");
	std::string badCrc = bin;
	badCrc[124] ^= 1;
	std::string zeros(256, '\0');
	// With a start value of 0 the CRC of zero bytes is 0, so this header passes the CRC check and
	// has to be refused for its content.
	WRITE_BE_UINT16(&zeros[124], MacResManager::crc16((const byte *)zeros.data(), 124));
	struct Case {
		const char *what;
		std::string bytes;
		bool macBinary;
	} cases[] = {
	    {"ours", bin, true},
	    {"hfsutils", hfs, true},
	    {"wrong CRC", badCrc, false},
	    {"all zero", zeros, false},
	    {"short", bin.substr(0, 127), false},
	    {"forks past the end", bin.substr(0, 400), false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<SeekableReadStream> s(memStream(c.bytes));
		EXPECT_EQ(c.macBinary, MacResManager::isMacBinary(*s));
	}
	// With a wrong CRC the file itself is a plain data fork; as name.bin it still loads.
	MemoryArchive archive;
	archive.add("a", badCrc);
	archive.add("b.bin", badCrc);
	MacResManager res;
	ASSERT_TRUE(res.open(Path("a"), archive));
	EXPECT_FALSE(res.hasResFork());
	ASSERT_TRUE(res.open(Path("b"), archive));
	EXPECT_TRUE(res.hasResFork());

	// The data fork comes out of a MacBinary file.
	archive.add("x.bin", bin);
	EXPECT_EQ("the data fork\n", contents(MacResManager::openDataFork(Path("x"), archive)));
}

TEST(MacBinary, WrittenFilesReadBack) {
	Common::FinderInfo info;
	info.type = 0x54455854;    // TEXT
	info.creator = 0x74747874; // ttxt
	// The two bytes of the flags differ and neither is 0, because MacBinary stores them in
	// separate places; a lost or swapped half would show. The negative x checks the sign.
	info.flags = 0xABCD;
	info.location.x = -5;
	info.location.y = 7;
	info.windowId = 9;
	const std::string fork = fixture("test.dfont");
	TimeDate date = {0, 0, 0, 1, 0, 70, 4}; // 1970-01-01
	for (uint32 dataLen : {0u, 1u, 128u, 129u}) {
		SCOPED_TRACE(dataLen);
		std::unique_ptr<SeekableReadStream> data(memStream(std::string(dataLen, 'd'))), rsrc(memStream(fork));
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		MacResManager::writeMacBinary(&out, data.get(), rsrc.get(), "Written", info, &date, &date);
		std::string bytes((const char *)out.getData(), (size_t)out.size());
		// The data fork is padded to full blocks behind the 128-byte header. For 129 bytes, (129 +
		// 127) / 128 is 2, so the resource fork starts at 128 + 256 = 384; for 0 bytes it starts
		// at 128. The next check also shows that the resource fork itself gets no padding.
		uint32 forkAt = 128 + (dataLen + 127) / 128 * 128;
		ASSERT_EQ(forkAt + fork.size(), bytes.size());
		// Mac dates count seconds from 1904, and 1970 lies 2082844800 seconds later. The creation
		// date is at header offset 91.
		EXPECT_EQ(2082844800u, READ_BE_UINT32(&bytes[91]));

		std::unique_ptr<SeekableReadStream> in(memStream(bytes));
		Common::FinderInfo got;
		Common::FinderExtendedInfo ext;
		// A value other than 0 goes in so that the 0 expected below proves the reader clears the
		// extended info. The window ID 9 likewise comes back as 0.
		ext.iconId = 3;
		ASSERT_TRUE(MacResManager::readMacBinaryFinderInfo(in.get(), got, ext));
		EXPECT_EQ(info.type, got.type);
		EXPECT_EQ(info.creator, got.creator);
		EXPECT_EQ(info.flags, got.flags);
		EXPECT_EQ(-5, got.location.x);
		EXPECT_EQ(7, got.location.y);
		EXPECT_EQ(0, got.windowId);
		EXPECT_EQ(0, ext.iconId);

		MacResManager res;
		MemoryArchive archive;
		archive.add("w.bin", bytes);
		ASSERT_TRUE(res.open(Path("w"), archive));
		EXPECT_EQ("Written", res.getMacFileName());
		expectTestFork(res);
	}
}

TEST(AppleDouble, FinderInfoAndNames) {
	MemoryArchive archive;
	archive.add("dir/test", "data");
	archive.add("dir/._test", fixture("._test"));
	Common::FinderInfo info;
	Common::FinderExtendedInfo ext;
	ASSERT_TRUE(MacResManager::readFinderInfo(Path("dir/test"), archive, info, ext));
	EXPECT_EQ(0x54455854u, info.type);
	EXPECT_EQ(0x0100, info.flags);
	EXPECT_EQ(10, info.location.y);
	EXPECT_EQ(20, info.location.x);
	EXPECT_EQ(5, ext.iconId);
	EXPECT_EQ(7, ext.commentId);
	EXPECT_EQ(9, ext.putAwayDirId);
	byte record[16];
	info.toRecord(record);
	// An AppleDouble file has a 26-byte header and 12 bytes per entry. Three entries make 36, and
	// the 9 characters of Test File follow, which puts the Finder info at 71; its first 16 bytes
	// must match the record written from info.
	EXPECT_EQ(fixture("._test").substr(26 + 36 + 9, 16), std::string((const char *)record, 16));

	// Finder info as an alternate stream comes first; a short one warns.
	archive.addAltStream("dir/test", Common::kAltStreamFinderInfo, "short");
	TestSupport::LogCapture log;
	ASSERT_TRUE(MacResManager::readFinderInfo(Path("dir/test"), archive, info));
	EXPECT_THAT(log.warnings(), ElementsAre("Finder info metadata file was too small"));

	struct NameCase {
		const char *path, *appleDouble, *stripped;
		bool prefix;
	} names[] = {
	    {"dir/name", "dir/._name", "dir/name", false},
	    {"name", "._name", "name", false},
	    {"dir/._name", "dir/._._name", "dir/name", true},
	};
	for (const NameCase &n : names) {
		EXPECT_EQ(n.appleDouble, MacResManager::appleDoubleNameFor(Path(n.path)).toString());
		// Starts as the opposite of the expected answer, so the call must really set it in both
		// directions.
		bool had = !n.prefix;
		EXPECT_EQ(n.stripped, MacResManager::stripAppleDoublePrefix(Path(n.path), &had).toString());
		EXPECT_EQ(n.prefix, had);
	}
}

} // namespace

namespace {

TEST(MacResManager, ThroughTheSearchPath) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	dir.file("movie.bin", fixture("test.bin"));
	dir.file("plain", "data");
	SearchMan.addDirectory("macres-test", TestSupport::pathOf(dir.root()));
	EXPECT_TRUE(MacResManager::exists(Path("movie")));
	EXPECT_TRUE(MacResManager::exists(Path("plain")));
	EXPECT_FALSE(MacResManager::exists(Path("nothing")));
	MacResManager res;
	ASSERT_TRUE(res.open(Path("movie")));
	expectTestFork(res);
	EXPECT_EQ("the data fork\n", contents(MacResManager::openDataFork(Path("movie"))));
	Common::FinderInfo info;
	ASSERT_TRUE(MacResManager::readFinderInfo(Path("movie"), info));
	EXPECT_EQ(0x74747874u, info.creator);
	SearchMan.remove("macres-test");
}

} // namespace

namespace {

std::vector<std::string> sortedNames(const Common::Array<Path> &files) {
	std::vector<std::string> out;
	for (const Path &p : files)
		out.push_back(p.toString().c_str());
	std::sort(out.begin(), out.end());
	return out;
}

TEST(MacResManager, ListsEachMacFileOnce) {
	TestSupport::FsLogCapture log; // the search path needs a file system
	MemoryArchive *archive = new MemoryArchive;
	archive->add("game/foo", "data");
	archive->add("game/foo.rsrc", fixture("test.dfont"));
	archive->add("game/FOO.bin", fixture("test.bin"));
	archive->add("game/._foo", fixture("._test"));
	// Not containers, so they keep their names.
	archive->add("game/notes.rsrc", "plain text, not a fork");
	archive->add("game/tool.bin", std::string(200, 'x'));
	archive->add("game/._orphan", "no AppleDouble magic");
	archive->add("other/foo", "elsewhere");
	SearchMan.add("listmac-test", archive);

	Common::Array<Path> files;
	files.push_back(Path("kept"));
	MacResManager::listMacFiles(files, Path("game/*"));
	EXPECT_EQ("kept", files[0].toString());
	files.remove_at(0);
	// foo, foo.rsrc, FOO.bin and ._foo belong to one file and give one entry. other/foo falls
	// outside the pattern.
	EXPECT_THAT(sortedNames(files), ElementsAre("game/._orphan", "game/foo", "game/notes.rsrc", "game/tool.bin"));

	files.clear();
	MacResManager::listMacFiles(files, Path("game/Foo"));
	ASSERT_EQ(1u, files.size());
	EXPECT_TRUE(files[0].equalsIgnoreCase(Path("game/foo")));
	SearchMan.remove("listmac-test");
}

// dumpRaw writes to ./dumps relative to the working directory, so each test runs inside its own
// temporary tree. TearDown returns to the old directory before _tree is destroyed.
class DumpFolder : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(getcwd(_cwd, sizeof(_cwd)));
		ASSERT_EQ(0, chdir(_tree.root().c_str()));
	}
	void TearDown() override { ASSERT_EQ(0, chdir(_cwd)); }

	TestSupport::TempTree _tree;
	char _cwd[4096];
};

TEST_F(DumpFolder, WritesEveryResource) {
	TestSupport::FsLogCapture log;
	_tree.dir("dumps");
	MemoryArchive archive;
	archive.add("game/test.rsrc", fixture("test.dfont"));
	MacResManager res;
	ASSERT_TRUE(res.open(Path("game/test"), archive));
	res.dumpRaw();
	// File names are built from the opened name, the type tag and the position within the type,
	// not the ID: FOND 129 is the second FOND and becomes test-FOND-1.
	EXPECT_EQ(std::string("\0\1\0\0 fake outline table", 23), _tree.read("dumps/test-sfnt-0"));
	EXPECT_EQ("second family", _tree.read("dumps/test-FOND-1"));
	size_t dumped = 0, expected = 0;
	for (const auto &entry : std::filesystem::directory_iterator(_tree.path("dumps")))
		dumped += entry.is_regular_file();
	for (uint32 type : res.listResourceTypes())
		expected += res.listResourceIds(type).size();
	// Counted before the second dump below, which adds a file of its own. The moov resource with
	// length 0 also gets a file.
	EXPECT_EQ(expected, dumped);

	// A '/' in a tag from the file stays inside the dumps folder.
	std::string slashed = fixture("test.dfont");
	// The new tag has four characters too, so the offsets in the map stay valid.
	slashed.replace(slashed.find("moov"), 4, "mo/v");
	archive.add("game/test.rsrc", slashed);
	ASSERT_TRUE(res.open(Path("game/test"), archive));
	res.dumpRaw();
	EXPECT_TRUE(std::filesystem::is_regular_file(_tree.path("dumps/test-mo_v-0")));
	EXPECT_TRUE(log.warnings().empty());
}

TEST_F(DumpFolder, StopsAtTheFirstFileItCannotOpen) {
	TestSupport::FsLogCapture log;
	MemoryArchive archive;
	archive.add("test.rsrc", fixture("test.dfont"));
	MacResManager res;
	ASSERT_TRUE(res.open(Path("test"), archive));
	res.dumpRaw(); // no dumps folder
	EXPECT_THAT(log.warnings(), ElementsAre("MacResManager::dumpRaw(): Can not open dump file ./dumps/test-sfnt-0"));
}

} // namespace
