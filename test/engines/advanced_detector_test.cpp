// The table-driven detector on small tables: which rows match, the file map, checksum modes,
// installer members, the caches, target names, the fallback and identification.
// Checksums in the tables are md5sum's of the file contents the tests write.
#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/formats/macresman.h"
#include "common/gui_options.h"
#include "common/md5.h"
#include "engines/advancedDetector.h"
#include "support/ad_test_engine.h"
#include "support/clickteam_writer.h"
#include "support/fixture_bytes.h"
#include "support/fs_test_helpers.h"
#include "support/memory_fs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using TestSupport::MemoryFs;
using TestSupport::MemoryFsSystem;
using TestSupport::TempTree;
using TestSupport::TestADDetection;

// md5sum of the contents.
#define MD5_ALPHA "2c1743a391305fbf367df8e4f069f9f9"   // "alpha"
#define MD5_BRAVO "fd9ab41e47a9ef4f6477a8a000bf404f"   // "bravo"
#define MD5_CHARLIE "bf779e0933a882808585d19455cd7937" // "charlie"
#define MD5_DIGITS "781e5e245d69b566979b86e28d23f2c7"  // "0123456789"
// The checksums are string literals, so a table can put a mode prefix in front of one, as in "t:"
// MD5_TAIL4, and the compiler joins the two into a single string.
#define MD5_TAIL4 "46d045ff5190f6ea93739da6c0aa19bc"   // "6789"
#define MD5_ABC "900150983cd24fb0d6963f7d28e17f72"     // "abc"
#define MD5_README "f5584d7ab4571728a2431b2e2bbad0ae"  // the cabinet fixture's readme.txt
#define MD5_SECOND "b5fd56597dc19f16a073b64a94b6adfc"  // the cabinet fixture's second.txt

#define NO_LANG Common::kLangUnknown
#define NO_PLAT Common::kPlatformUnknown

// The null pair marks the end of the list. The game tables end in the same way, with a row whose
// id is null.
const PlainGameDescriptor kIds[] = {{"one", "Game One"}, {"two", "Game Two"}, {nullptr, nullptr}};

// Turns each result into "gameId/extra", with "?" added when some file did not match its row. One
// ElementsAre can then check the order, the chosen rows and the unknown-variant state together, as
// in "one/v?". A null extra is printed as an empty string.
std::vector<std::string> ids(const ADDetectedGames &games) {
	std::vector<std::string> out;
	for (const ADDetectedGame &g : games)
		out.push_back(std::string(g.desc->gameId) + "/" + (g.desc->extra ? g.desc->extra : "") +
		              (g.hasUnknownFiles ? "?" : ""));
	return out;
}

// A folder of the memory file system with the named files.
struct Folder {
	// The caches are shared by the whole process and each Folder uses the same path "/g". Without
	// clearing them here, checksums or archives kept from an earlier test could answer for files
	// that now have other contents.
	explicit Folder(std::initializer_list<std::pair<const char *, const char *>> files) : system(fs) {
		fs.addFolder("/g");
		for (const auto &f : files)
			fs.add(std::string("/g/") + f.first, f.second);
		ADCacheMan.clear();
		ADCacheMan.clearArchives();
	}
	Common::FSList list() const {
		Common::FSList l;
		Common::FSNode("/g").getChildren(l, Common::FSNode::kListAll, true);
		return l;
	}
	// Runs the detection steps by hand instead of calling detectGames(), so a test sees the
	// matched table rows themselves and can pass filters. preprocessDescriptions() has to come
	// first because scanDepth() is worked out from the rows. The defaults for language, platform
	// and extra ask for no filtering.
	ADDetectedGames match(TestADDetection &d, bool skipIncomplete = false, Common::Language lang = NO_LANG,
	                      Common::Platform plat = NO_PLAT, const char *extra = "") const {
		FileMap map;
		d.preprocessDescriptions();
		d.composeFileMap(map, list(), d.scanDepth());
		return d.detectGame(Common::FSNode("/g"), map, lang, plat, extra, 0, skipIncomplete);
	}
	// The file system is declared before the system object because members are built in
	// declaration order and the system is constructed from it.
	MemoryFs fs;
	MemoryFsSystem system;
};

TEST(AdvancedDetector, BestMatchAndCandidateRules) {
	// "three" matches three files and "two" matches two, so the larger count wins. Both partial
	// rows name a file that is present but has another checksum, one placed before the complete
	// matches and one after, which shows that the position in the table does not matter. "missing"
	// needs "zz", which is not in the folder, so its correct "a" does not help it.
	static const ADGameEntry table[] = {
	    {"one", "partial-before", {{"a", 0, MD5_BRAVO, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	    {"one",
	     "three",
	     {{"a", 0, MD5_ALPHA, 5}, {"b", 0, MD5_BRAVO, 5}, {"c", 0, MD5_CHARLIE, 7}},
	     NO_LANG,
	     NO_PLAT,
	     0,
	     ""},
	    {"one", "two", {{"a", 0, MD5_ALPHA, 5}, {"b", 0, MD5_BRAVO, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	    {"one", "partial-after", {{"c", 0, MD5_ALPHA, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	    {"two", "missing", {{"a", 0, MD5_ALPHA, 5}, {"zz", 0, nullptr, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	Folder folder({{"a", "alpha"}, {"b", "bravo"}, {"c", "charlie"}});
	TestADDetection d(table, kIds);
	// The three-file row beats the two-file one; the partial rows are gone on both sides.
	EXPECT_THAT(ids(folder.match(d)), ElementsAre("one/three"));

	// Two complete matches with the same number of files are both returned, in table order. A null
	// checksum leaves presence and size to decide: "b" holds "bravo", which is 5 bytes, so the row
	// asking for 5 matches and the one asking for 6 does not.
	static const ADGameEntry equal[] = {{"one", "x", {{"a", 0, MD5_ALPHA, 5}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {"two", "y", {{"b", 0, nullptr, 5}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {"two", "bad-size", {{"b", 0, nullptr, 6}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection e(equal, kIds);
	EXPECT_THAT(ids(folder.match(e)), ElementsAre("one/x", "two/y"));
}

TEST(AdvancedDetector, MismatchedChecksumIsAnUnknownVariant) {
	// "a" holds "alpha" but the row asks for the checksum of "bravo", while "b" matches fully. The
	// sizes are right in both rows, so the checksum is what makes them differ.
	static const ADGameEntry table[] = {
	    {"one", "v", {{"a", 0, MD5_BRAVO, 5}, {"b", 0, MD5_BRAVO, 5}}, NO_LANG, NO_PLAT, 0, ""},
	    {"two", "bl", {{"game.exe", 0, MD5_BRAVO, 5}}, NO_LANG, NO_PLAT, 0, ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	Folder folder({{"a", "alpha"}, {"b", "bravo"}, {"game.exe", "alpha"}});
	TestADDetection d(table, kIds);
	// A row of blacklisted names alone never becomes an unknown candidate.
	EXPECT_THAT(ids(folder.match(d)), ElementsAre("one/v?"));
	// With skipIncomplete set, the unknown variant is dropped as well, so nothing is left.
	EXPECT_TRUE(folder.match(d, true).empty());

	// The same folder through the full path. An unknown variant is still reported to the caller,
	// with its mismatched "a" among the matched files next to the correct "b", but it can be added
	// only once the detector carries the flag set below.
	DetectedGames games = d.detectGames(folder.list());
	ASSERT_EQ(games.size(), 1u);
	EXPECT_TRUE(games[0].hasUnknownFiles);
	EXPECT_FALSE(games[0].canBeAdded);
	EXPECT_EQ(games[0].matchedFiles.size(), 2u) << "every present file is reported";
	d.setFlags(kADFlagAllowUnknownVariants);
	EXPECT_TRUE(d.detectGames(folder.list())[0].canBeAdded);
}

TEST(AdvancedDetector, LanguagePlatformAndExtraFilters) {
	// The three rows name the same file with the same checksum, so without a filter they would
	// tie. Whatever a call leaves out was removed by its filter alone.
	static const ADGameEntry table[] = {
	    {"one", "de", {{"a", 0, MD5_ALPHA, 5}}, Common::kLangGerman, Common::kPlatformAmiga, 0, ""},
	    {"one", "also", {{"a", 0, MD5_ALPHA, 5}}, Common::kLangFrench, NO_PLAT, kADEntryAlsoEnglish, ""},
	    {"one", "tw", {{"a", 0, MD5_ALPHA, 5}}, Common::kLangChineseTraditional, NO_PLAT, 0, ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	Folder folder({{"a", "alpha"}});
	TestADDetection d(table, kIds);
	EXPECT_THAT(ids(folder.match(d, false, Common::kLangGerman)), ElementsAre("one/de"));
	// "also" is a French row, yet a request for English accepts it because of kADEntryAlsoEnglish.
	// The German and Chinese rows lack that flag and are left out.
	EXPECT_THAT(ids(folder.match(d, false, Common::kLangEnglish)), ElementsAre("one/also"));
	// A row with no platform passes any platform request made here, so the two such rows stay,
	// while the Amiga row is dropped for DOS.
	EXPECT_THAT(ids(folder.match(d, false, NO_LANG, Common::kPlatformDOS)), ElementsAre("one/also", "one/tw"));
	EXPECT_TRUE(folder.match(d, false, Common::kLangChineseSimplified).empty());
	// A request for simplified Chinese found nothing a line earlier. With this flag the row for
	// traditional Chinese is accepted for it.
	d.setFlags(kADFlagMatchTraditionalChinese);
	EXPECT_THAT(ids(folder.match(d, false, Common::kLangChineseSimplified)), ElementsAre("one/tw"));
	// The extra text is compared only under this flag. The earlier calls passed an empty extra and
	// still got rows whose extra is set.
	d.setFlags(kADFlagMatchExtra);
	EXPECT_THAT(ids(folder.match(d, false, NO_LANG, NO_PLAT, "also")), ElementsAre("one/also"));
}

TEST(AdvancedDetector, FileMapTrailingDotFullPathsAndDepth) {
	// Both rows match the folder completely. "deep" wins with two files against one, which needs
	// the trailing dot of "readme." removed as well as the file inside "data" found.
	static const ADGameEntry table[] = {{"one", "dot", {{"readme", 0, MD5_ALPHA, 5}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {"two",
	                                     "deep",
	                                     {{"data/inner.bin", 0, MD5_BRAVO, 5}, {"readme", 0, nullptr, AD_NO_SIZE}},
	                                     NO_LANG,
	                                     NO_PLAT,
	                                     0,
	                                     ""},
	                                    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	Folder folder({{"readme.", "alpha"}, {"data/inner.bin", "bravo"}, {"other/x.bin", "bravo"}});
	TestADDetection d(table, kIds);
	// The flag has to be set before preprocessDescriptions(), which looks at it when it meets a
	// path in a row. The next test shows the warning given when it is absent.
	d.setFlags(kADFlagMatchFullPaths);
	d.preprocessDescriptions();
	// The depth comes from the longest path in the table: "data/inner.bin" has two parts, so two
	// levels are scanned. The folder name taken from that path is found regardless of case.
	EXPECT_EQ(d.scanDepth(), 2);
	EXPECT_TRUE(d.isGlob("DATA"));
	FileMap map;
	d.composeFileMap(map, folder.list(), d.scanDepth());
	// The file on disk is "readme." with a dot at the end, but the map holds it under the name
	// without the dot, which is how the rows spell it.
	EXPECT_TRUE(map.contains(Common::Path("readme")));
	EXPECT_TRUE(map.contains(Common::Path("data/inner.bin")));
	EXPECT_TRUE(map.contains(Common::Path("inner.bin", Common::Path::kNoSeparator))) << "also under its bare name";
	EXPECT_FALSE(map.contains(Common::Path("x.bin", Common::Path::kNoSeparator))) << "only named folders are entered";
	EXPECT_THAT(ids(folder.match(d)), ElementsAre("two/deep"));
}

TEST(AdvancedDetector, PathRowWithoutFullPathsWarns) {
	// The warning comes from looking at the table alone. No folder is listed here, so a wrong row
	// is noticed before any game is searched for.
	static const ADGameEntry table[] = {{"one", "", {{"sub/a", 0, nullptr, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestSupport::LogCapture log;
	TestADDetection d(table, kIds);
	d.preprocessDescriptions();
	EXPECT_THAT(log.warnings(),
	            ElementsAre("Path component detected in entry for 'adtest:one' but no kADFlagMatchFullPaths is set"));
}

TEST(AdvancedDetector, BlacklistHoldsTheCommonNames) {
	// The table has no rows, so the names counted here come from the detector and not from the
	// entries. The exact count means that a change to the list must be matched by a change here.
	// data6.cab shows that a numbered cabinet is not blacklisted just because data1.cab is.
	static const ADGameEntry table[] = {{nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection d(table, kIds);
	EXPECT_EQ(d.blacklistSize(), 29u);
	for (const char *name : {"bonus.exe", "Double-click me", "DATA1.CAB", "shardcst.mmm", "ppc"})
		EXPECT_TRUE(d.isBlacklisted(name)) << name;
	EXPECT_FALSE(d.isBlacklisted("data6.cab"));
}

TEST(AdvancedDetector, TailAndHeadChecksums) {
	// Tail mode can be asked for by a prefix on one checksum or by a flag on the whole entry. With
	// 4 bytes, "0123456789" is hashed as "6789" in both rows. "short" has 3 bytes, fewer than 4,
	// so its row holds the checksum of all of "abc". The flagged row wins because it matches two
	// files against one.
	static const ADGameEntry table[] = {{"one", "prefix", {{"digits", 0, "t:" MD5_TAIL4, 10}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {"two",
	                                     "flag",
	                                     {{"digits", 0, MD5_TAIL4, 10}, {"short", 0, MD5_ABC, 3}},
	                                     NO_LANG,
	                                     NO_PLAT,
	                                     kADEntryTailMD5,
	                                     ""},
	                                    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	Folder folder({{"digits", "0123456789"}, {"short", "abc"}});
	TestADDetection d(table, kIds);
	// A file shorter than the byte count is hashed whole, from its start.
	d.setMd5Bytes(4);
	ADDetectedGames games = folder.match(d);
	EXPECT_THAT(ids(games), ElementsAre("two/flag"));

	// The static call takes its byte count as an argument, so the 4 set on the detector plays no
	// part here. The reported size is that of the file, not the number of bytes hashed: the rows
	// above also ask for size 10 although 4 bytes are hashed.
	FileMap map;
	d.composeFileMap(map, folder.list(), 1);
	FileProperties whole;
	ASSERT_TRUE(
	    AdvancedMetaEngineDetectionBase::getFilePropertiesExtern(0, map, kMD5Head, Common::Path("digits"), whole));
	EXPECT_EQ(whole.md5, MD5_DIGITS) << "0 bytes hashes the whole file";
	EXPECT_EQ(whole.size, 10);
}

TEST(AdvancedDetector, ForkModes) {
	TempTree tree;
	TestSupport::FsLogCapture capture;
	tree.file("plain.dat", "alpha");
	tree.file("test.bin", TestSupport::fixtureBytes("common/formats/macres/test.bin"));
	Common::FSList list;
	Common::FSNode(Common::Path(tree.root().c_str())).getChildren(list, Common::FSNode::kListAll, true);
	// The empty table is enough for this detector, which is used just to build the file map. The
	// rows that test matching need a checksum that is not known until later.
	static const ADGameEntry table[] = {{nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection d(table, kIds);
	FileMap map;
	d.composeFileMap(map, list, 1);

	FileProperties p;
	// A file without a resource fork fails when that fork alone is asked for. When the data fork
	// is allowed too, the call succeeds and the returned mode is cut down to the data fork, so the
	// caller can tell which of the two was really hashed.
	EXPECT_FALSE(AdvancedMetaEngineDetectionBase::getFilePropertiesExtern(5000, map, kMD5ModeResourceFork,
	                                                                      Common::Path("plain.dat"), p))
	    << "no resource data";
	ASSERT_TRUE(AdvancedMetaEngineDetectionBase::getFilePropertiesExtern(
	    5000, map, kMD5ModeResourceFork | kMD5ModeDataFork, Common::Path("plain.dat"), p));
	EXPECT_EQ(p.md5, MD5_ALPHA) << "falls through to the data fork";
	EXPECT_EQ(p.md5Mode, (uint32)kMD5ModeDataFork);

	// The expected values are computed by opening the same map through MacResManager instead of
	// being written into the test. The check is that both ways agree, for the tail checksum as
	// well as for the size, which is that of the resource data and not of the whole file.
	Common::MacResManager res;
	FileMapArchive archive(map);
	ASSERT_TRUE(res.open(Common::Path("test.bin"), archive));
	FileProperties r;
	ASSERT_TRUE(AdvancedMetaEngineDetectionBase::getFilePropertiesExtern(5000, map, kMD5ModeResourceFork | kMD5ModeTail,
	                                                                     Common::Path("test.bin"), r));
	EXPECT_EQ(r.md5, res.computeResourceForkMD5(5000, true));
	EXPECT_EQ(r.size, res.getResourceDataSize());
	EXPECT_EQ(r.md5Mode, (uint32)(kMD5ModeResourceFork | kMD5ModeTail));

	// A row of an entry in resource-fork mode matches by the fork's checksum and size.
	const std::string forkMd5 = res.computeResourceForkMD5(5000, false).c_str();
	// This table cannot be static like the others, because its checksum points into forkMd5 and
	// its size is computed at run time. forkMd5 must live as long as the detector that reads the
	// table. The checksum must also cover the same bytes as the detector hashes, and rf keeps its
	// default byte count.
	const ADGameEntry forkTable[] = {{"one",
	                                  "",
	                                  {{"test.bin", 0, forkMd5.c_str(), res.getResourceDataSize()}},
	                                  NO_LANG,
	                                  NO_PLAT,
	                                  kADEntryResourceForkMD5,
	                                  ""},
	                                 {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection rf(forkTable, kIds);
	// Nothing cached earlier may answer for the row, so the checksum and size have to come from
	// the files again.
	ADCacheMan.clear();
	DetectedGames games = rf.detectGames(list);
	ASSERT_EQ(games.size(), 1u);
	EXPECT_FALSE(games[0].hasUnknownFiles);
}

TEST(AdvancedDetector, Md5ModeOfRows) {
	// The mode is worked out from an entry and a file row without reading a file, so "f" need not
	// exist.
	static const ADGameEntry table[] = {{nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection d(table, kIds);
	ADGameEntry plain = {"one", "", {}, NO_LANG, NO_PLAT, 0, ""};
	ADGameEntry flagged = {"one", "", {}, NO_LANG, NO_PLAT, kADEntryTailMD5 | kADEntryResourceForkMD5, ""};
	// A prefix on the checksum replaces the entry's flags instead of adding to them: "d:" on the
	// flagged entry gives the data fork alone, without tail or resource fork. The letters of a
	// prefix combine, so "rdtA" sets four modes. With "xz" the result is the plain head mode, and
	// a null checksum leaves the entry's flags in charge.
	struct Row {
		const ADGameEntry &entry;
		const char *md5;
		uint32 mode;
	} rows[] = {
	    {plain, nullptr, kMD5Head},
	    {flagged, nullptr, kMD5ModeTail | kMD5ModeResourceFork},
	    {flagged, "d:abc", kMD5ModeDataFork},
	    {plain, "rdtA:abc", kMD5ModeResourceFork | kMD5ModeDataFork | kMD5ModeTail | kMD5ModeArchive},
	    {plain, "xz:abc", kMD5Head},
	};
	for (const Row &r : rows) {
		ADFileEntry f = {"f", 0, r.md5, AD_NO_SIZE};
		EXPECT_EQ(d.md5ModeOfFile(r.entry, f), r.mode) << (r.md5 ? r.md5 : "null");
	}
}

// Places a multi-part cabinet in the memory file system: a header file and two volumes. Tests may
// add to these files or cut them short before they call list(), since nothing has been opened by
// then.
class ArchiveRows : public testing::Test {
protected:
	void SetUp() override {
		for (const char *name : {"data1.hdr", "data1.cab", "data2.cab"})
			fs.add(std::string("/g/") + name,
			       TestSupport::fixtureBytes(std::string("common/formats/installshield_cab/v5/") + name));
		ADCacheMan.clear();
		ADCacheMan.clearArchives();
	}
	// Archives kept by the cache may still refer to the memory file system. TearDown() runs before
	// the members are destroyed, so they are dropped while that file system still exists.
	void TearDown() override { ADCacheMan.clearArchives(); }
	Common::FSList list() const {
		Common::FSList l;
		Common::FSNode("/g").getChildren(l, Common::FSNode::kListAll, true);
		return l;
	}
	MemoryFs fs;
	MemoryFsSystem system{fs};
};

TEST_F(ArchiveRows, MembersOfOneCabinetOpenItOnce) {
	// A member is named as type, archive and file, separated by colons. The three rows for "two"
	// each fail for a different reason: an unknown archive type, a member that is not in the
	// cabinet, and a cabinet that is not in the folder. None of them may turn up as an unknown
	// variant, so "one" is the single result.
	static const ADGameEntry table[] = {
	    {"one",
	     "",
	     {{"is:data1.cab:readme.txt", 0, "A:" MD5_README, 34}, {"is:data1.cab:second.txt", 0, "A:" MD5_SECOND, 34}},
	     NO_LANG,
	     NO_PLAT,
	     0,
	     ""},
	    {"two", "", {{"zip:data1.cab:readme.txt", 0, "A:" MD5_README, 34}}, NO_LANG, NO_PLAT, 0, ""},
	    {"two", "", {{"is:data1.cab:absent.txt", 0, "A:" MD5_README, 34}}, NO_LANG, NO_PLAT, 0, ""},
	    {"two", "", {{"is:data9.cab:readme.txt", 0, "A:" MD5_README, 34}}, NO_LANG, NO_PLAT, 0, ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection d(table, kIds);
	TestSupport::DebugLevelGuard level;
	// The messages of detection are let through for this one run. The debug channel is shared
	// state, so it is switched off again before the checks, where an ASSERT could leave the test
	// early.
	g_debugLevel = 3;
	DebugMan.enableDebugChannel("detection");
	DetectedGames games = d.detectGames(list());
	DebugMan.disableDebugChannel("detection");
	ASSERT_EQ(games.size(), 1u);
	EXPECT_EQ(games[0].gameId, "one");
	EXPECT_FALSE(games[0].hasUnknownFiles);
	// The row for absent.txt asks for data1.cab too, so three lookups share this single open. The
	// header is counted because the cabinet cannot be read without it.
	EXPECT_EQ(fs.opens("/g/data1.hdr"), 1) << "one open for both members";
	std::vector<std::string> lines;
	for (const TestSupport::LogLine &line : system.logLines())
		lines.push_back(line.text);
	EXPECT_THAT(lines, testing::Contains(HasSubstr("WARNING: Archive type string 'zip' not recognized")));
}

TEST_F(ArchiveRows, ATruncatedCabinetIsAMissingFile) {
	// SetUp() stored whole files, and both are cut to 40 bytes before detection. A cabinet that
	// cannot be read counts as absent and not as a checksum mismatch, so the result is empty and
	// does not even hold an unknown variant.
	fs.files["/g/data1.hdr"].resize(40);
	fs.files["/g/data1.cab"].resize(40);
	static const ADGameEntry table[] = {
	    {"one", "", {{"is:data1.cab:readme.txt", 0, "A:" MD5_README, 34}}, NO_LANG, NO_PLAT, 0, ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection d(table, kIds);
	EXPECT_TRUE(d.detectGames(list()).empty());
}

TEST_F(ArchiveRows, ClickteamMembersWholeAndTail) {
	TestSupport::ClickteamWriter w;
	TestSupport::ClickteamWriter::File inside;
	inside.name = "inside.txt";
	inside.contents = "inside";
	w.files = {inside};
	fs.add("/g/setup.exe", w.bytes());
	// One member is asked for twice in different modes. With 4 bytes, "inside" gives "insi" from
	// the start and "side" from the end, while the size stays 6, that of the whole member. If the
	// first checksum were reused for the second request, the second would not match and the game
	// would be marked as having unknown files.
	static const ADGameEntry table[] = {
	    {"one",
	     "",
	     {{"clk:setup.exe:inside.txt", 0, "A:8eff8a7207b9986f30e40084714f7f15", 6},   // md5sum of "insi"
	      {"clk:setup.exe:inside.txt", 0, "tA:9c62ad1fc551d04b815c8573285b65b2", 6}}, // of "side"
	     NO_LANG,
	     NO_PLAT,
	     0,
	     ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection d(table, kIds);
	d.setMd5Bytes(4);
	DetectedGames games = d.detectGames(list());
	ASSERT_EQ(games.size(), 1u);
	EXPECT_FALSE(games[0].hasUnknownFiles);
	// Both requests are served by one opened installer.
	EXPECT_EQ(fs.opens("/g/setup.exe"), 1);
}

TEST(AdvancedDetector, CachesReadEachFileOncePerModeAndByteCount) {
	// "a" and "A" are the same file, so the first two rows share one read of it, and the tail row
	// adds a second read in another mode. With one read each for "b" and "c", which are opened
	// although their rows have no checksum, a run makes 4 opens.
	static const ADGameEntry table[] = {
	    {"one", "a", {{"a", 0, MD5_ALPHA, 5}, {"b", 0, nullptr, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	    {"one", "b", {{"A", 0, MD5_ALPHA, 5}, {"c", 0, nullptr, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	    {"two", "t", {{"a", 0, "t:" MD5_ALPHA, 5}}, NO_LANG, NO_PLAT, 0, ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	Folder folder({{"a", "alpha"}, {"b", "bravo"}, {"c", "charlie"}});
	TestADDetection d(table, kIds);
	folder.match(d);
	EXPECT_EQ(folder.fs.opens("/g/a"), 2) << "once per mode";
	EXPECT_EQ(folder.fs.opens("/g/b"), 1);
	folder.match(d);
	EXPECT_EQ(folder.fs.totalOpens(), 4) << "a second run is answered from the caches";

	ADCacheMan.clear();
	// With the shared caches cleared and off, the run opens files 4 more times, from 4 to 8. It is
	// not more than 4, so reads are still shared between the rows of a single run.
	ADCacheMan.setEnabled(false);
	folder.match(d);
	// The cache manager outlives this test, so it has to be turned on again for the tests that
	// follow.
	ADCacheMan.setEnabled(true);
	EXPECT_EQ(folder.fs.totalOpens(), 8);
}

TEST(AdvancedDetector, TargetNames) {
	static const ADGameEntry table[] = {{nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection d(table, kIds);
	// The name starts from the wanted name if there is one, else from the extra text if the entry
	// asks for that, else from the game id. The suffixes follow in a fixed order, with kinds such
	// as "-cd" before platform and language. English and DOS add nothing. From "The Lost Episode
	// 2" the leading article and the spaces are dropped and the rest is put in lower case, giving
	// "lostepisode2".
	struct Row {
		ADGameEntry entry;
		const char *wanted;
		const char *name;
	} rows[] = {
	    {{"one", "", {}, Common::kLangGerman, Common::kPlatformAmiga, kADEntryCD, ""}, "", "one-cd-amiga-de"},
	    {{"one", "", {}, Common::kLangEnglish, Common::kPlatformDOS, kADEntryCD, ""}, "", "one-cd"},
	    {{"one", "", {}, NO_LANG, NO_PLAT, kADEntryDemo | kADEntryDVD | kADEntryRemastered | kADEntryAddOn, ""},
	     "",
	     "one-demo-dvd-remastered-addon"},
	    {{"one",
	      "",
	      {},
	      Common::kLangFrench,
	      Common::kPlatformAmiga,
	      kADEntryNoLanguageSuffix | kADEntryNoPlatformSuffix,
	      ""},
	     "",
	     "one"},
	    {{"one", "The Lost Episode 2", {}, NO_LANG, NO_PLAT, kADEntryTargetFromExtra, ""}, "", "lostepisode2"},
	    {{"one", "Special Edition", {}, NO_LANG, NO_PLAT, kADEntryTargetFromExtra, ""}, "", "specialedition"},
	    {{"one", "Sequel Version", {}, NO_LANG, NO_PLAT, kADEntryTargetFromExtra, ""}, "", "sequelversion"},
	    {{"one", "x", {}, NO_LANG, NO_PLAT, kADEntryTargetFromExtra | kADEntryCD, ""}, "", "x-cd"},
	    {{"one", "ignored", {}, NO_LANG, Common::kPlatformAmiga, kADEntryTargetFromExtra, ""}, "mine", "mine-amiga"},
	};
	for (const Row &r : rows)
		EXPECT_EQ(d.generateTargetName(r.entry, r.wanted), r.name) << r.name;
}

// The text has no letter or digit from which a name could be built, and that ends the program.
// EXPECT_DEATH runs the call in a child process, so the other tests go on.
TEST(AdvancedDetectorDeathTest, ExtraWithoutAWordIsFatal) {
	EXPECT_DEATH(shortNameFromExtra("-- !", 15), "AdvancedDetector: Incorrect extra in game: \"-- !\"");
}

TEST(AdvancedDetector, ConversionToADetectedGame) {
	static const ADGameEntry table[] = {
	    {"one",
	     "Remix",
	     {},
	     Common::kLangGerman,
	     Common::kPlatformAmiga,
	     kADEntryTesting | kADEntryAlsoEnglish | kADEntryAddOn,
	     GUIO_NOSPEECH},
	    {"two", "Big Title", {}, NO_LANG, NO_PLAT, kADEntryExtraAsTitle | kADEntryUnsupported, ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TestADDetection d(table, kIds);
	// The detector's own options are joined to those of the row. The expected text below has the
	// row's first, then the detector's, then language and platform, and at the end the English
	// added by kADEntryAlsoEnglish.
	d.setGuiOptions(GUIO_NOMIDI);
	DetectedGame g = d.toDetectedGame(ADDetectedGame(&table[0]));
	EXPECT_EQ(g.description, "Game One (Remix/Amiga/German)");
	EXPECT_EQ(g.supportLevel, kSupportTesting);
	EXPECT_TRUE(g.isAddOn);
	EXPECT_EQ(g.suggestedTarget, "one-amiga-de-addon");
	EXPECT_EQ(g.guiOptions, Common::getGameGUIOptionsDescription(GUIO_NOSPEECH GUIO_NOMIDI) + " lang_German " +
	                            Common::getGameGUIOptionsDescriptionPlatform(Common::kPlatformAmiga) + " lang_English");

	// Extra information given by the caller goes first: its name replaces the title that
	// kADEntryExtraAsTitle would take from the row, and its target id is used as it stands.
	ADExtraInfo info;
	info.gameName = "Named";
	info.targetId = "wanted";
	DetectedGame t = d.toDetectedGame(ADDetectedGame(&table[1]), &info);
	EXPECT_EQ(t.description, "Named");
	EXPECT_EQ(t.extra, "");
	EXPECT_EQ(t.suggestedTarget, "wanted");
	EXPECT_EQ(t.supportLevel, kSupportUnsupported);
	// For this row the extra text was left empty above. It is carried over once the detector
	// matches by extra, since a later search then needs it to find the same row.
	d.setFlags(kADFlagMatchExtra);
	EXPECT_EQ(d.toDetectedGame(ADDetectedGame(&table[1])).extra, "Big Title");
}

TEST(AdvancedDetector, FileNameFallback) {
	// Both rows need "zz", which the folder lacks, so the normal search finds nothing and the
	// fallback is asked.
	static const ADGameEntry table[] = {{"one", "fb", {{"zz", 0, nullptr, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {"two", "fb2", {{"zz", 0, nullptr, AD_NO_SIZE}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	// Each list of names ends with a null and counts only if every name in it is present. The
	// first row has one file, the second has two, and the third is out because "zz" is missing.
	// The row with the most files is taken, so the result is "two".
	static const ADFileBasedFallbackRow rows[] = {{&table[0], {"a", nullptr}},
	                                              {&table[1], {"a", "b", nullptr}},
	                                              {&table[0], {"a", "zz", "b", nullptr}},
	                                              {nullptr, {nullptr}}};
	Folder folder({{"a", "alpha"}, {"b", "bravo"}});
	TestADDetection d(table, kIds);
	d.fallback = [&](const FileMap &map, ADExtraInfo **) { return d.detectGameFilebased(map, rows); };
	DetectedGames games = d.detectGames(folder.list());
	ASSERT_EQ(games.size(), 1u);
	EXPECT_EQ(games[0].gameId, "two");
	// Like an unknown variant, a fallback game is marked as having unknown files, but it can be
	// added without the flag that unknown variants need. The files that led to it are still
	// hashed, so they can be reported.
	EXPECT_TRUE(games[0].hasUnknownFiles);
	EXPECT_TRUE(games[0].canBeAdded) << "a fallback game stays addable";
	EXPECT_EQ(games[0].suggestedTarget, "two-fallback");
	EXPECT_EQ(games[0].matchedFiles.size(), 2u);
	EXPECT_EQ(games[0].matchedFiles.getVal(Common::Path("b")).md5, MD5_BRAVO);
}

class Identification : public testing::Test {
protected:
	void SetUp() override {
		ConfMan.addGameDomain("t");
		ConfMan.setActiveDomain("t");
		ConfMan.set("gameid", "one");
	}
	void TearDown() override {
		// The target is made inactive before its domain is removed, so the active domain never
		// names one that is gone.
		ConfMan.setActiveDomain("");
		ConfMan.removeGameDomain("t");
	}
};

TEST_F(Identification, FindsTheTargetsGameAndReportsMissingFolders) {
	static const ADGameEntry table[] = {{"one", "", {{"a", 0, MD5_ALPHA, 5}}, NO_LANG, NO_PLAT, 0, ""},
	                                    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	Folder folder({{"a", "alpha"}});
	TestADDetection d(table, kIds);
	// identifyGame() takes no folder or id from the caller. It reads both from the active target,
	// which is why the test changes the configuration between calls.
	ConfMan.set("path", "/g");
	DetectedGame game;
	const void *desc = nullptr;
	EXPECT_EQ(d.identifyGame(game, &desc).getCode(), Common::kNoError);
	// The descriptor is the address of the table row itself and not of a copy.
	EXPECT_EQ(desc, &table[0]);
	EXPECT_EQ(game.gameId, "one");
	// The folder still matches "one", but the target now asks for "two", so the match is not
	// accepted.
	ConfMan.set("gameid", "two");
	EXPECT_EQ(d.identifyGame(game, &desc).getCode(), Common::kNoGameDataFoundError);

	// Drops what the earlier calls logged, so that the list checked below holds just the warning
	// about the folder.
	folder.system.clearLog();
	ConfMan.set("path", "/nothere");
	EXPECT_EQ(d.identifyGame(game, &desc).getCode(), Common::kNoGameDataFoundError);
	EXPECT_THAT(TestSupport::warningTexts(folder.system),
	            ElementsAre("Game data path does not exist or is not a directory (/nothere)"));
	EXPECT_EQ(AdvancedMetaEngineDetectionBase::getGameIdOfTarget("t"), "two");
}

} // namespace

namespace {

TEST(AdvancedDetector, ASymlinkLoopEnds) {
	// The first row would match if the scan followed the link, because data/data leads back to
	// "data" and the long path then reaches the same file. Its four parts also allow a scan of
	// four levels, so the depth limit alone would not stop this. Both rows have one file and would
	// tie, so a single result proves that the link was not entered.
	static const ADGameEntry table[] = {
	    {"one", "", {{"data/data/data/inner.bin", 0, MD5_BRAVO, 5}}, NO_LANG, NO_PLAT, 0, ""},
	    {"two", "", {{"data/inner.bin", 0, MD5_BRAVO, 5}}, NO_LANG, NO_PLAT, 0, ""},
	    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};
	TempTree tree;
	TestSupport::FsLogCapture capture;
	TestSupport::writeTree(tree, "data/inner.bin", "bravo");
	tree.link(".", "data/data");
	Common::FSList list;
	Common::FSNode(Common::Path(tree.root().c_str())).getChildren(list, Common::FSNode::kListAll, true);
	TestADDetection d(table, kIds);
	d.setFlags(kADFlagMatchFullPaths);
	ADCacheMan.clear();
	DetectedGames games = d.detectGames(list);
	ASSERT_EQ(games.size(), 1u) << "the linked folder is not entered";
	EXPECT_EQ(games[0].gameId, "two");
}

} // namespace

namespace {

// "ONE" repeats "one" in another case and "lonely" has no rows, and each gives a warning. "adtest"
// has no rows either but gives none, since it is the engine's own id. The quotes in the title are
// there for the dump.
const PlainGameDescriptor kCheckedIds[] = {{"adtest", "The engine's own id"},
                                           {"one", "Game \"One\""},
                                           {"two", "Game Two"},
                                           {"ONE", "Again"},
                                           {"lonely", "No rows"},
                                           {nullptr, nullptr}};

// The faults are deliberate: 'is:data1.cab' names no member, and "stray" is missing from the id
// list. The backslash and the size of 4000000000, which is above the signed 32-bit limit of
// 2147483647, test how the dump prints such values.
const ADGameEntry kCheckedTable[] = {
    {"one",
     "Ex\\tra",
     {{"a.dat", 0, nullptr, AD_NO_SIZE}, {"b.dat", 0, "r:0123", 4000000000u}},
     Common::kLangGerman,
     Common::kPlatformAmiga,
     kADEntryTailMD5,
     ""},
    {"two", "", {{"is:data1.cab", 0, "A:abcd", 12}, {"is:data1.cab:member", 0, "A:abcd", 12}}, NO_LANG, NO_PLAT, 0, ""},
    {"stray", "", {{"x", 0, "f00", 1}}, NO_LANG, NO_PLAT, 0, ""},
    {nullptr, nullptr, {}, NO_LANG, NO_PLAT, 0, nullptr}};

TEST(DetectionTables, ChecksGiveTheirWarnings) {
	TestSupport::LogCapture log;
	g_debugLevel = 0;
	TestADDetection d(kCheckedTable, kCheckedIds);
	d.preprocessDescriptions();
	// These checks write debug lines that begin with "WARNING:", unlike the path check earlier,
	// which is read through warnings(). ElementsAre also fixes their order and rules out further
	// lines.
	EXPECT_THAT(log.debugLines(),
	            ElementsAre("WARNING: Detection gameId for 'adtest:ONE' has duplicates\n",
	                        "WARNING: Detection entry 'is:data1.cab' for gameId 'adtest:two' is invalid\n",
	                        "WARNING: Detection gameId for 'adtest:stray' is not present in gameids\n",
	                        "WARNING: Detection gameId for 'adtest:lonely' has no games in the detection table\n"));
}

TEST(DetectionTables, DumpMatchesTheGoldenText) {
	TestADDetection d(kCheckedTable, kCheckedIds);
	testing::internal::CaptureStdout();
	d.dumpDetectionEntries();
	// Pushes out what stdio still holds, so that the captured text is complete. The table is
	// shared with the test above, so a change to its rows changes the expected text too.
	fflush(stdout);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out, TestSupport::fixtureBytes("engines/detection_dump.txt"));
}

} // namespace
