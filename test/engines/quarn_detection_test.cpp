// The adventure engine's detection: its tables, the candidate search over small folders the
// tests make, exact matches through an injected checksum table, and the language guess.
#include "backends/fs/temp_tree.h"
#include "common/formats/macresman.h"
#include "common/gui_options.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "common/punycode.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"
#include "engines/quarn/detection/metaengine_detection.h"
#include "support/fs_test_helpers.h"
#include "support/unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::FsLogCapture;
using TestSupport::TempTree;

// Counts the rows before the one that `end` accepts; that closing row is not counted. The table
// must have such a row, since nothing else stops the loop.
template<typename T, typename End>
int rowCount(const T *rows, End end) {
	int n = 0;
	while (!end(rows[n]))
		++n;
	return n;
}

// The table ends at a null game id, not at an empty one. The generic last row has the id "" and is
// counted, so 182 rows put it at index 181.
int variantCount() {
	return rowCount(Quarn::gameVariantsTable, [](const Quarn::GameSettings &g) { return !g.gameid; });
}
int patternCount() {
	return rowCount(Quarn::gameFilenamesTable, [](const Quarn::PatternEntry &p) { return !p.gameid; });
}

// Pins the size of each table and the way it ends: a null name for most of them, a zero length for
// the Steam index. Adding or removing a row means changing the count here, and for the variant and
// filename tables also the index of the last row used below.
TEST(QuarnTables, RowCountsAndEnds) {
	EXPECT_EQ(variantCount(), 182);
	EXPECT_EQ(patternCount(), 457);
	EXPECT_EQ(rowCount(Quarn::gameTitles, [](const PlainGameDescriptor &g) { return !g.gameId; }), 75);
	EXPECT_EQ(rowCount(Quarn::obsoleteGameIDsTable, [](const ObsoleteGameIdEntry &e) { return !e.from; }), 30);
	EXPECT_EQ(rowCount(Quarn::steamIndexTable, [](const Quarn::SteamIndexEntry &e) { return e.len == 0; }), 8);
	EXPECT_EQ(rowCount(Quarn::macDirectoryPatterns, [](const char *p) { return !p; }), 7);
	EXPECT_EQ(rowCount(Quarn::russianExecutables, [](const Quarn::RussianExecutableRow &r) { return !r.fileName; }), 9);
	EXPECT_EQ(rowCount(Quarn::debugChannelList, [](const Common::DebugChannelDef &c) { return !c.name; }), 11);

	const Quarn::GameSettings &first = Quarn::gameVariantsTable[0];
	EXPECT_STREQ(first.gameid, "maniac");
	EXPECT_STREQ(first.variant, "Apple II");
	EXPECT_EQ(first.platform, Common::kPlatformApple2GS);
	EXPECT_STREQ(first.guioptions, GUIO_NOSPEECH GUIO_NOMIDI GUIO_GAMEOPTIONS4 GUIO_GAMEOPTIONS2 GUIO_GAMEOPTIONS9);

	// The last row is generic: "HE 101" runs as HE version 100.
	const Quarn::GameSettings &last = Quarn::gameVariantsTable[181];
	EXPECT_STREQ(last.gameid, "");
	EXPECT_STREQ(last.variant, "HE 101");
	EXPECT_EQ(last.heversion, 100);
	EXPECT_EQ(last.features, 0x10u);
	EXPECT_EQ(last.midi, 0u);

	const Quarn::PatternEntry &p0 = Quarn::gameFilenamesTable[0];
	EXPECT_STREQ(p0.gameid, "maniac");
	EXPECT_STREQ(p0.pattern, "%02d.LFL");
	EXPECT_EQ(p0.genMethod, Quarn::kGenRoomNumber);
	EXPECT_EQ(p0.variant, nullptr);
	const Quarn::PatternEntry &pLast = Quarn::gameFilenamesTable[456];
	EXPECT_STREQ(pLast.gameid, "water");
	EXPECT_STREQ(pLast.pattern, "Water Worries");
	EXPECT_EQ(pLast.platform, Common::kPlatformMacintosh);

	EXPECT_STREQ(Quarn::gameTitles[0].gameId, "atlantis");
	EXPECT_STREQ(Quarn::gameTitles[74].description, "Freddi Fish and Luther's Water Worries");
}

// Finds the first row with this id and variant, comparing case. A null variant matches only a null
// one and "" only an empty one, so the two have to be asked for separately. Returns null when no
// row fits.
const Quarn::GameSettings *findVariant(const char *gameid, const char *variant) {
	for (const Quarn::GameSettings *g = Quarn::gameVariantsTable; g->gameid; ++g) {
		if (!strcmp(g->gameid, gameid) &&
		    ((!variant && !g->variant) || (variant && g->variant && !strcmp(variant, g->variant))))
			return g;
	}
	return nullptr;
}

TEST(QuarnTables, SpotRows) {
	// PC-Engine Loom carries 0x8000 beside its 256 colours and CD audio.
	const Quarn::GameSettings *loom = findVariant("loom", "PC-Engine");
	ASSERT_NE(loom, nullptr);
	EXPECT_EQ(loom->features, 0x8300u);
	EXPECT_EQ(loom->platform, Common::kPlatformPCEngine);

	// Capitalised game ids stay as written.
	EXPECT_NE(findVariant("Baseball2003", nullptr), nullptr);
	EXPECT_NE(findVariant("Soccer2004", nullptr), nullptr);
	EXPECT_EQ(findVariant("baseball2003", nullptr), nullptr);

	// Null and empty variants differ.
	EXPECT_NE(findVariant("pass", nullptr), nullptr);
	EXPECT_NE(findVariant("monkey2", ""), nullptr);
	EXPECT_EQ(findVariant("monkey2", nullptr), nullptr);

	const Quarn::GameSettings *fbear = findVariant("fbear", "HE 70");
	ASSERT_NE(fbear, nullptr);
	EXPECT_EQ(fbear->platform, Common::kPlatformWindows);
	EXPECT_STREQ(fbear->guioptions, GUIO_NOLAUNCHLOAD GUIO_NOMIDI GUIO_GAMEOPTIONS3 GUIO_GAMEOPTIONS9);
	const Quarn::GameSettings *activity = findVariant("activity", "");
	ASSERT_NE(activity, nullptr);
	EXPECT_EQ(activity->midi, 0x408u);
	EXPECT_STREQ(activity->guioptions, GUIO_NOLAUNCHLOAD GUIO_GAMEOPTIONS3 GUIO_GAMEOPTIONS9 GUIO_GAMEOPTIONS4);
	EXPECT_STREQ(findVariant("marlock", "")->guioptions, "");

	// The Töff-Töff names in both encodings, one after the other.
	std::vector<std::string> zoo;
	for (const Quarn::PatternEntry *p = Quarn::gameFilenamesTable; p->gameid; ++p) {
		if (!strcmp(p->gameid, "puttzoo") && p->language == Common::kLangGerman)
			zoo.push_back(p->pattern);
	}
	// The literals are split after the escapes because a hex escape takes in every hex digit that
	// follows: `"\x96FF"` would be read as one oversized character, not as a byte and two letters.
	EXPECT_THAT(zoo, ElementsAre("T\xC3\x96"
	                             "FFZOO",
	                             "T\xD6"
	                             "FFZOO",
	                             "T\xC3\xB6"
	                             "ff-T\xC3\xB6"
	                             "ff\xE2\x84\xA2 Zoo Demo",
	                             "T\xF6"
	                             "ff-T\xF6"
	                             "ff\x99 Zoo Demo"));

	const Quarn::PatternEntry *rebel = nullptr;
	for (const Quarn::PatternEntry *p = Quarn::gameFilenamesTable; p->gameid; ++p) {
		if (!strcmp(p->pattern, "SLUS_003.81"))
			rebel = p;
	}
	ASSERT_NE(rebel, nullptr);
	EXPECT_EQ(rebel->language, Common::kLangEnglishUS);
	EXPECT_EQ(rebel->platform, Common::kPlatformPSX);
	EXPECT_STREQ(rebel->variant, "PlayStation");
}

// The strict comparison of neighbours checks the order and the absence of duplicates in one go. A
// new checksum has to be put in at its sorted place, in the table and in the list below.
TEST(QuarnTables, ChecksumTableHoldsTheKnownRowsSorted) {
	const Quarn::MD5Table &t = Quarn::md5Table;
	std::vector<std::string> md5s;
	for (uint i = 0; i < t.count; ++i) {
		md5s.push_back(t.rows[i].md5);
		EXPECT_EQ(strlen(t.rows[i].md5), 32u);
		if (i)
			EXPECT_LT(strcmp(t.rows[i - 1].md5, t.rows[i].md5), 0) << "sorted and free of duplicates";
	}
	EXPECT_THAT(md5s, ElementsAre("0354ee0d14cde1264ec762261c04c14a", "0541d37205344bf0992b57db8c1d1361",
	                              "17f7296f63c78642724f057fd8e736a7", "2cb46375dd5cdfd023e2f07e0a21b530",
	                              "2ccd8891ce4d3f1a334d21bff6a88ca2", "3a3e592b074f595489f7f11e150c398d",
	                              "41b629a704dd9ecd09a62b719cf5cf94", "74f5ef2c1d3c9b080281e50e741ad97c",
	                              "e62d6c16f92175fc474b6acd5d3ac790", "fb70a129635f91988e394738376bcb36"));
	const Quarn::MD5Entry *e = t.find("3a3e592b074f595489f7f11e150c398d");
	ASSERT_NE(e, nullptr);
	EXPECT_STREQ(e->gameid, "puttzoo");
	EXPECT_STREQ(e->extra, "Updated");
	EXPECT_EQ(e->filesize, -1);
	EXPECT_EQ(t.find("00000000000000000000000000000000"), nullptr);
	// This value sorts after the last row, so the lookup has to come back empty at the upper end
	// of the table.
	EXPECT_EQ(t.find("ffffffffffffffffffffffffffffffff"), nullptr);
}

// Shows how each method turns a pattern into the name to look for. The Steam method drops the
// pattern and takes the executable's name for the platform; the others fill in or append the
// number zero, as in `monkey.%03d` to `monkey.000`, or `puttputt` to `puttputt.he0`.
TEST(QuarnTables, SteamExecutableByPlatformAndPattern) {
	EXPECT_EQ(Quarn::generateFilenameForDetection("%02d.LFL", Quarn::kGenRoomNumberSteam, Common::kPlatformWindows),
	          "Indiana Jones and the Last Crusade.exe");
	EXPECT_EQ(Quarn::generateFilenameForDetection("%02d.LFL", Quarn::kGenRoomNumberSteam, Common::kPlatformMacintosh),
	          "The Last Crusade");
	EXPECT_EQ(Quarn::generateFilenameForDetection("monkey.%03d", Quarn::kGenDiskNumber, Common::kPlatformUnknown),
	          "monkey.000");
	EXPECT_EQ(Quarn::generateFilenameForDetection("Putt-Putt", Quarn::kGenMacNoParens, Common::kPlatformMacintosh),
	          "Putt-Putt 0");
	EXPECT_EQ(
	    Quarn::generateFilenameForDetection("Blues-ArtTime", Quarn::kGenMacWithParens, Common::kPlatformMacintosh),
	    "Blues-ArtTime (0)");
	EXPECT_EQ(Quarn::generateFilenameForDetection("puttputt", Quarn::kGenHEPc, Common::kPlatformUnknown),
	          "puttputt.he0");
}

TEST(QuarnMetaEngineDetection, Answers) {
	QuarnMetaEngineDetection det;
	EXPECT_EQ(det.getGameVariantCount(), 182);
	EXPECT_EQ(det.getSupportedGames().size(), 75u);
	// 1048576 is 1024 * 1024, one mebibyte.
	EXPECT_EQ(det.getMD5Bytes(), 1048576u);
	// The lookup ignores case and answers with the id as the table spells it.
	EXPECT_STREQ(det.findGame("PuttTime").gameId, "putttime");
	EXPECT_STREQ(det.findGame("putttime").description, "Putt-Putt Travels Through Time");
	// An obsolete id keeps its own name and gets its successor's title.
	PlainGameDescriptor old = det.findGame("monkeyEGA");
	EXPECT_STREQ(old.gameId, "monkeyEGA");
	EXPECT_STREQ(old.description, "The Secret of Monkey Island");
	// An unknown id gives a descriptor whose id is null, so callers have to test the pointer
	// before they use it as a string.
	EXPECT_EQ(det.findGame("nosuchgame").gameId, nullptr);
	EXPECT_STREQ(det.getDebugChannels()[0].name, "SCRIPTS");
}

// A folder the test fills, and the detector run over it.
class QuarnDetect : public testing::Test {
protected:
	// The name may hold folders, as in "video/chinese_gb16x12.fnt". Putting the same name again
	// replaces the contents, which several tests rely on to change a file between two detections.
	void put(const std::string &name, const std::string &bytes) { TestSupport::writeTree(_tree, name, bytes); }

	// Lists the folder afresh on each call, so files added or removed since the last one count.
	// Folders are listed too; the searches in "Contents/Resources" and "video" start from them.
	Common::FSList list() {
		Common::FSList files;
		EXPECT_TRUE(
		    Common::FSNode(Common::Path(_tree.root().c_str())).getChildren(files, Common::FSNode::kListAll, true));
		return files;
	}

	// Runs the detector over the folder as it is now. The notes are reset first, so that `_notes`
	// describes the latest run alone. Passing a table of its own lets a test make an exact match
	// for contents it has made up.
	Quarn::DetectorResultList detect(const Quarn::MD5Table &table = Quarn::md5Table) {
		Quarn::DetectorResultList results;
		_notes = Quarn::DetectionNotes();
		Quarn::detectGames(list(), results, nullptr, table, &_notes);
		return results;
	}

	// Writes each result as "gameid/extra". A null extra becomes "(null)" and an empty one leaves
	// nothing after the slash, so "pass/(null)" and "marlock/" tell the two apart. This is the
	// result's `extra`, which can differ from the variant of the matched game row.
	static std::vector<std::string> variants(const Quarn::DetectorResultList &results) {
		std::vector<std::string> out;
		for (const Quarn::DetectorResult &dr : results)
			out.push_back(std::string(dr.game.gameid) + "/" + (dr.extra ? dr.extra : "(null)"));
		return out;
	}

	// The stream reads the string's bytes in place. The result is a copy, and a test that puts its
	// `c_str()` into a table row has to keep that string alive as long as the row is used.
	static std::string md5Of(const std::string &bytes) {
		Common::MemoryReadStream s((const byte *)bytes.data(), bytes.size());
		return Common::computeStreamMD5AsString(s).c_str();
	}

	FsLogCapture _log;
	TempTree _tree;
	Quarn::DetectionNotes _notes;
};

// Index-file heads of the plausibility rules.
const std::string kV1Head("\xCE\xF5\x00\x00\x00\x00", 6);
// The length is given because the head holds zero bytes, at which a plain C string would end. FF
// FE is the magic 00 01 with each byte XORed with FF.
const std::string kV2Head("\xFF\xFE\x00\x00\x00\x00", 6);

// Works on its own copy and undoes itself when applied twice, so the same helper serves for
// writing encoded data and for reading it.
std::string xorFF(std::string s) {
	for (char &c : s)
		c = (char)(c ^ 0xFF);
	return s;
}

// The smallest indexes the readers take. The counted one of versions 2 and 3 (magic 0x0100, no
// objects or rooms, the given number of scripts), XORed as those files are, so that it begins
// FF FE; the classic one of version 1, whose fixed counts fit in 2000 bytes; the two-letter
// blocks of versions 3 and 4.
std::string countedIndex(int scripts) {
	// Six bytes of head, one byte for the number of scripts, three bytes for each script and a
	// closing zero. With two scripts that makes 6 + 1 + 6 + 1 = 14 bytes, so cutting the index to
	// 8 bytes ends it inside the script list.
	std::string s("\x00\x01\x00\x00\x00\x00", 6);
	s += (char)scripts;
	s += std::string(3 * scripts, '\0');
	s += '\0';
	return xorFF(s);
}
const std::string kCountedIndex = countedIndex(2);
// Built from `kV1Head`, which has to stay above it: these constants are initialised in the order
// they are written.
const std::string kClassicIndex = kV1Head + std::string(2000, '\0');

// A block is a 32-bit size, low byte first, then the tag and the payload. The size counts itself
// and the tag, hence the 6, which holds for tags of two letters. An empty payload gives a block of
// size 6, and a block may be the payload of another.
std::string block(const char *tag, const std::string &payload) {
	const uint32 size = (uint32)payload.size() + 6;
	std::string s;
	for (int i = 0; i < 4; ++i)
		s += (char)(size >> (8 * i));
	return s + tag + payload;
}
// A list block of the given count and its five-byte entries.
std::string listBlock(const char *tag, int count) {
	// The count is 16 bits wide with the high byte fixed at zero, so it holds up to 255 entries.
	// Two entries give 2 + 10 bytes of payload and a block size of 18.
	return block(tag, std::string(1, (char)count) + '\0' + std::string(5 * count, '\0'));
}
// Two scripts are the fewest that work: entry 0 and the boot script, number 1. A list of one entry
// is the case without a boot script in the test of unknown indexes.
const std::string kBlockIndex = listBlock("0S", 2);

TEST_F(QuarnDetect, EmptyFolderAndFolderWithoutDetectionFiles) {
	EXPECT_THAT(detect(), IsEmpty());
	put("readme.txt", "hello");
	put("subdir/00.LFL", kV2Head);
	EXPECT_THAT(detect(), IsEmpty()) << "a folder that is no Macintosh folder is not looked into";
}

TEST_F(QuarnDetect, Indy3IndexWithItsRoomsGivesTheSixteenColourVariants) {
	put("00.LFL", kCountedIndex);
	put("84.LFL", "r");
	put("98.LFL", "r");
	Quarn::DetectorResultList results = detect();
	// The two room files decide here. The same index without them is offered to Maniac Mansion's
	// version 2 instead, as the test of unknown indexes shows.
	EXPECT_THAT(variants(results), ElementsAre("indy3/EGA", "indy3/Mac", "indy3/No AdLib"));

	DetectedGames games = Quarn::toDetectedGames(results, "quarn");
	ASSERT_EQ(games.size(), 3u);
	// The target is the game id followed by the variant in lower case, while the description keeps
	// the variant as written, in brackets.
	EXPECT_EQ(games[0].suggestedTarget, "indy3-ega");
	EXPECT_EQ(games[0].description, "Indiana Jones and the Last Crusade (EGA)");
	EXPECT_EQ(games[0].getGUIOptions(),
	          "sndNoSpeech sndNoMIDI cga amiga gameOption2 gameOption4 gameOption9 midiPCSpk midiCMS midiPCJr "
	          "midiAdLib vga");
	EXPECT_EQ(games[1].getGUIOptions(), "sndNoSpeech sndNoMIDI macintoshbw gameOption2 gameOption4 noAspect "
	                                    "gameOption9 midiMac vga");
}

TEST_F(QuarnDetect, ZakVersionOneNeedsItsRoom58) {
	put("00.LFL", kClassicIndex);
	put("58.LFL", "r");
	EXPECT_THAT(variants(detect()), ElementsAre("zak/V1"));
	// Without room 58 it is the plain version-1 Maniac Mansion: the version-0 releases index with
	// another head, the NES one lies in its ROM, the demo's files are named ".MAN".
	unlink(_tree.path("58.LFL").c_str());
	// The index is still the same file; taking away the room file alone moves it from one game to
	// the other.
	EXPECT_THAT(variants(detect()), ElementsAre("maniac/V1"));
	// The Commodore 64 head stands for either version by the rules; the reader takes it as the
	// version-0 Maniac Mansion.
	put("00.LFL", std::string("\xCD\xFE", 2) + std::string(2000, '\0'));
	EXPECT_THAT(variants(detect()), ElementsAre("maniac/Apple II", "maniac/C64", "maniac/C64 Demo"));
}

// An unknown copy is offered only to the variants whose index reader takes it: the version-0 to
// version-2 and old version-3 readers by the magic number under their XOR key, the two-letter
// block readers by the blocks' names and sizes, each with the boot script among its scripts.
TEST_F(QuarnDetect, UnknownIndexGoesToTheVariantsWhoseReaderTakesIt) {
	const std::vector<std::string> v3Colours = {"zak/FM-TOWNS",      "indy3/VGA",        "indy3/Steam",
	                                            "indyloom/FM-TOWNS", "indyzak/FM-TOWNS", "zakloom/FM-TOWNS",
	                                            "loom/FM-TOWNS"};
	// One room name: the room number 1, nine name bytes padded with zeros and XORed with FF, and a
	// zero byte that closes the list. The explicit length of 9 keeps the padding in the string.
	const std::string names = block("RN", std::string("\x01", 1) + xorFF(std::string("beach\0\0\0\0", 9)) + '\0');
	// An object list with a count of one and a single entry of four bytes. The row that cuts off
	// its last byte makes the block run past the end of the file.
	const std::string objects = block("0O", std::string("\x01\x00", 2) + std::string(4, '\0'));
	const std::string strips = block("RO", block("HD", std::string(6, '\0')) + block("BM", "strips"));
	// This room has a `BM` block beside its `TL` block, so a reader that stopped at finding `BM`
	// would take it for a room of strips.
	const std::string tiles = block("RO", block("HD", std::string(6, '\0')) + block("TL", "tiles") + block("BM", "b"));
	const std::string blank = block("RO", block("HD", std::string(6, '\0')) + block("BM", ""));
	std::vector<std::string> v3All = v3Colours;
	// The PC-Engine row goes in before the last entry because the results are compared in order,
	// and the detector lists it ahead of the FM-Towns Loom.
	v3All.insert(v3All.end() - 1, "loom/PC-Engine");
	const struct {
		const char *what;
		std::string index;
		std::vector<std::string> variants;
		std::string room = ""; // its first room's file, when it has one
	} rows[] = {
	    // The demo starts at script 9: an index of two scripts has none for it.
	    {"counted index, two scripts", countedIndex(2), {"maniac/V2"}},
	    {"counted index, ten scripts", countedIndex(10), {"maniac/V2", "maniac/V2 Demo"}},
	    {"counted index, one script", countedIndex(1), {}},
	    {"counted index cut in its lists", kCountedIndex.substr(0, 8), {}},
	    {"classic index", kClassicIndex, {"maniac/V1"}},
	    {"classic index cut short", kClassicIndex.substr(0, 1000), {}},
	    // Room names first, as the 256-colour releases may begin: not a head of the rules.
	    {"blocks with an object", names + kBlockIndex + objects, v3All},
	    // The PC-Engine Loom draws its rooms from tiles, the others from strips; a room of
	    // neither does not tell.
	    {"blocks, a room of strips", names + kBlockIndex + objects, v3Colours, strips},
	    {"blocks, a room of tiles", names + kBlockIndex + objects, {"loom/PC-Engine"}, tiles},
	    {"blocks, a room without a picture", names + kBlockIndex + objects, v3All, blank},
	    // The FM-Towns Indiana Jones reads 32 bytes past its object block's size; the others take
	    // them for a block.
	    {"blocks, 32 more bytes", names + kBlockIndex + objects + std::string(32, '\0'), {"indy3/FM-TOWNS"}},
	    {"blocks without scripts", names + listBlock("0R", 1), {}},
	    {"blocks with only the boot script missing", names + listBlock("0S", 1), {}},
	    {"block running past the end", names + kBlockIndex + objects.substr(0, objects.size() - 1), {}},
	    {"block the reader does not know", names + kBlockIndex + block("XX", ""), {}},
	    {"blocks of a room list cut short", names + kBlockIndex + block("0R", std::string("\x02\x00", 2)), {}},
	};
	// The rows share one folder. The index is overwritten each time, and the room file is written
	// only for rows that have one and removed at the end, so that no row sees the room of the row
	// before. Removing a file that is not there does no harm.
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		put("00.LFL", row.index);
		if (!row.room.empty())
			put("01.LFL", row.room);
		EXPECT_THAT(variants(detect()), testing::ElementsAreArray(row.variants));
		unlink(_tree.path("01.LFL").c_str());
	}
}

// The version-4 index: the charset and the second disk tell Loom and Passport to Adventure
// apart, and Monkey Island's releases are offered beside either, for the user to pick.
TEST_F(QuarnDetect, VersionFourGamesByTheirFiles) {
	const std::vector<std::string> monkey = {"monkey/VGA", "monkey/VGA Demo", "monkey/EGA", "monkey/No AdLib",
	                                         "monkey/Demo"};
	// Takes the first variants by value and adds the Monkey Island ones behind them. The order
	// does not matter, as the results are compared without regard to it.
	auto with = [&monkey](std::vector<std::string> first) {
		first.insert(first.end(), monkey.begin(), monkey.end());
		return first;
	};
	const struct {
		std::vector<const char *> files;
		std::vector<std::string> variants;
	} rows[] = {
	    {{}, with({"pass/(null)"})},
	    {{"903.LFL"}, with({"loom/VGA"})},
	    {{"DISK02.LEC"}, monkey},
	    {{"DISK02.LEC", "903.LFL"}, monkey},
	};
	// The index stays in place for all rows; the files beside it change. With the second disk
	// there, both Loom and Passport to Adventure drop out, whether or not the charset is present.
	put("000.LFL", kBlockIndex);
	for (const auto &row : rows) {
		SCOPED_TRACE(row.files.size());
		for (const char *file : row.files)
			put(file, "d");
		EXPECT_THAT(variants(detect()), testing::UnorderedElementsAreArray(row.variants));
		for (const char *file : row.files)
			unlink(_tree.path(file).c_str());
	}
}

// The first room on the first disk tells the 16-colour releases from the 256-colour ones: the
// size field of its image, 32 bits in the latter, 16 bits followed by the strips' offsets in the
// former.
TEST_F(QuarnDetect, VersionFourColoursByTheFirstRoomsImage) {
	// Builds a first disk from the inside out: the image goes into a room, the room into an `LF`
	// block behind two bytes, and that into `LE` after an `FO` block. The finished bytes are XORed
	// with 0x69, so the sizes have to be right before that step.
	auto disk = [](const std::string &image) {
		const std::string room = block("RO", block("HD", std::string(6, '\0')) + block("BM", image));
		std::string bytes = block("LE", block("FO", std::string(6, '\0')) + block("LF", std::string(2, '\x01') + room));
		for (char &c : bytes)
			c = (char)(c ^ 0x69);
		return bytes;
	};
	// Both images are 8 bytes long. Read as 32 bits, `08 00 00 00` is 8, the length of the image.
	// `08 00 04 00` would be 0x40008 that way, far too large; read as 16 bits it is again 8,
	// followed by the offset 4, where the strips begin. A disk that cannot be read decides
	// nothing, so both groups stay.
	const struct {
		const char *what;
		std::string disk;
		std::vector<std::string> variants;
	} rows[] = {
	    {"256 colours", disk(std::string("\x08\x00\x00\x00strp", 8)), {"monkey/VGA", "monkey/VGA Demo", "loom/VGA"}},
	    {"16 colours", disk(std::string("\x08\x00\x04\x00strp", 8)), {"monkey/EGA", "monkey/No AdLib", "monkey/Demo"}},
	    {"no room",
	     "not a disk",
	     {"monkey/VGA", "monkey/VGA Demo", "monkey/EGA", "monkey/No AdLib", "monkey/Demo", "loom/VGA"}},
	};
	put("000.LFL", kBlockIndex);
	put("903.LFL", "c"); // Loom's charset: Loom, not Passport to Adventure
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		put("disk01.lec", row.disk);
		EXPECT_THAT(variants(detect()), testing::UnorderedElementsAreArray(row.variants));
	}
}

TEST_F(QuarnDetect, MarlockFromItsFirstDisk) {
	put("marlock.000", "anything");
	Quarn::DetectorResultList results = detect();
	// The contents are arbitrary, so the name of the file alone brings in the variant.
	ASSERT_THAT(variants(results), ElementsAre("marlock/"));
	DetectedGames games = Quarn::toDetectedGames(results, "quarn");
	EXPECT_EQ(games[0].suggestedTarget, "marlock");
	EXPECT_EQ(games[0].description, "The Secret of Marlock Island");
	EXPECT_EQ(games[0].getGUIOptions(), "midiPCSpk midiAdLib midiGM midiMt32 vga");
	// The detection file is found whatever the case of its name.
	ASSERT_EQ(rename(_tree.path("marlock.000").c_str(), _tree.path("MarLock.000").c_str()), 0);
	// The folder is listed again, so this run sees the new spelling of the name.
	EXPECT_THAT(variants(detect()), ElementsAre("marlock/"));
}

TEST_F(QuarnDetect, HumongousNamesAndMacintoshFolders) {
	put("puttputt.he0", "x");
	// One file name is shared by four variants, and with unknown contents nothing tells them
	// apart, so all four are offered.
	EXPECT_THAT(variants(detect()), ElementsAre("puttputt/HE 60", "puttputt/HE 61", "puttputt/HE 62", "puttputt/Demo"));
	unlink(_tree.path("puttputt.he0").c_str());

	// A Macintosh release inside "Contents/Resources", two levels down.
	put("Contents/Resources/Blues-ArtTime (0)", "x");
	Quarn::DetectorResultList results = detect();
	ASSERT_THAT(variants(results), ElementsAre("arttime/(null)"));
	DetectedGames games = Quarn::toDetectedGames(results, "quarn");
	// The variant is null and adds nothing to the target; the "-mac" comes from the platform.
	EXPECT_EQ(games[0].suggestedTarget, "arttime-mac");
	EXPECT_EQ(games[0].platform, Common::kPlatformMacintosh);
	EXPECT_EQ(games[0].getGUIOptions(),
	          "launchNoLoad sndNoMIDI noAspect gameOption3 gameOption9 macintosh midiMac plat_macintosh");
}

// An unknown copy's Macintosh variant (a row of no platform of its own) is the Macintosh
// release when the game's application stands beside the data, and only then: it gets its own
// target, apart from the DOS one's; the other variants keep theirs.
TEST_F(QuarnDetect, AMacintoshApplicationBesideTheDataMakesTheMacReleaseItsOwn) {
	// Each case names the index, the application beside it or null, and the targets expected for
	// the Macintosh variant and for the DOS ones. `rooms` holds the files that the index needs to
	// be taken for Indiana Jones.
	const struct {
		const char *index, *application, *mac, *dos; // the Mac and the DOS variant's targets
		std::vector<std::string> rooms;
	} cases[] = {
	    {"monkey.000", "Monkey Island", "monkey-mac", "monkey", {}},
	    {"monkey.000", "Monkey_Island", "monkey-mac", "monkey", {}},
	    {"monkey.000", "LeChuck's Revenge", "monkey", "monkey", {}}, // the other game's
	    {"monkey.000", nullptr, "monkey", "monkey", {}},
	    {"monkey2.000", "LeChuck's Revenge", "monkey2-mac", "monkey2", {}},
	    {"00.LFL", "Indy", "indy3-ega-mac", "indy3-ega", {"84.LFL", "98.LFL"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.index) + " beside " + (c.application ? c.application : "nothing"));
		std::vector<std::string> files = c.rooms;
		files.push_back(c.index);
		if (c.application)
			files.push_back(c.application);
		for (const std::string &file : files)
			put(file, file == c.index ? kCountedIndex : "r");
		// The results are converted before the files are removed. The removal matters: "Monkey
		// Island" left over from the first case would give the third its own Macintosh target,
		// where "monkey" is expected.
		const DetectedGames games = Quarn::toDetectedGames(detect(), "quarn");
		for (const std::string &file : files)
			unlink(_tree.path(file).c_str());
		int macs = 0;
		for (const DetectedGame &game : games) {
			if (game.extra == "Mac") {
				++macs;
				EXPECT_EQ(game.suggestedTarget, c.mac);
				// The expected platform follows from the expected target: "monkey-mac" asks for
				// Macintosh, plain "monkey" for unknown, since without the matching application
				// the row stays without a platform.
				EXPECT_EQ(game.platform, Common::String(c.mac).hasSuffix("-mac") ? Common::kPlatformMacintosh
				                                                                 : Common::kPlatformUnknown);
			} else if (game.extra == "CD" || game.extra == "EGA" || game.extra == "") {
				// Other variants, such as "No AdLib", have targets of their own and are not
				// compared here.
				EXPECT_EQ(game.suggestedTarget, c.dos) << game.extra.c_str();
			}
		}
		// Makes sure that the branch for the Macintosh variant ran exactly once; without this the
		// loop could pass with no such variant in the results.
		EXPECT_EQ(macs, 1);
	}
}

TEST_F(QuarnDetect, SpeechFileClearsTheNoSpeechOption) {
	put("monkey2.000", "x");
	put("monster.sou", "x");
	Quarn::DetectorResultList results = detect();
	ASSERT_FALSE(results.empty());
	EXPECT_STREQ(results.front().extra, "");
	// The option string is empty because the speech file takes the no-speech option away. The
	// file's presence is enough; its contents here are one letter.
	EXPECT_STREQ(results.front().game.guioptions, "");
}

TEST_F(QuarnDetect, InjectedChecksumGivesTheExactVariantOnce) {
	const std::string index = kV2Head + "maniac v2";
	put("00.LFL", index);
	const std::string md5 = md5Of(index);
	const Quarn::MD5Entry rows[] = {
	    {md5.c_str(), "maniac", "V2", "V2", -1, Common::kLangGerman, Common::kPlatformAmiga}};
	// The table points at `rows`, and the row points into `md5`, so both have to outlive the calls
	// that use them. The count is given here instead of a closing row.
	const Quarn::MD5Table table = {rows, 1};
	Quarn::DetectorResultList results = detect(table);
	// Six pattern rows reach "00.LFL"; the first makes the exact match, the others add nothing.
	ASSERT_THAT(variants(results), ElementsAre("maniac/V2"));
	const Quarn::DetectorResult &dr = results.front();
	EXPECT_EQ(dr.md5.c_str(), md5);
	EXPECT_EQ(dr.language, Common::kLangGerman);
	EXPECT_EQ(dr.game.platform, Common::kPlatformAmiga);
	DetectedGames games = Quarn::toDetectedGames(results, "quarn");
	// The parts are game id, variant, platform and language, the latter two as the checksum row
	// gives them.
	EXPECT_EQ(games[0].suggestedTarget, "maniac-v2-amiga-de");
	// On Amiga the music options go and the PC render modes with them.
	EXPECT_EQ(games[0].getGUIOptions(), "sndNoSpeech sndNoMIDI amiga gameOption2 gameOption4 gameOption9 midiAmiga "
	                                    "lang_German plat_amiga");
}

TEST_F(QuarnDetect, ManiacThroughTheDemoPatternIsTheVersionOneDemo) {
	const std::string index = kV2Head + "demo";
	put("00.MAN", index);
	const std::string md5 = md5Of(index);
	const Quarn::MD5Entry rows[] = {{md5.c_str(), "maniac", "V2", "", -1, Common::kLangEnglish, Common::kPlatformDOS}};
	Quarn::DetectorResultList results = detect(Quarn::MD5Table{rows, 1});
	// The checksum row says V2, but the file was reached through the ".MAN" pattern, and that
	// decides for the demo.
	ASSERT_THAT(variants(results), ElementsAre("maniac/V1 Demo"));
	EXPECT_EQ(results.front().game.features, (uint32)Quarn::GF_DEMO);
	// The target is still named after version 2. English and DOS add no parts to it, unlike the
	// German Amiga release above with its "-amiga-de".
	EXPECT_EQ(Quarn::makePreferredTarget(results.front()), "maniac-v2-demo");
}

TEST_F(QuarnDetect, MacBinaryDataForkDecides) {
	const std::string data = "atlantis data fork";
	Common::MemoryReadStream dataFork((const byte *)data.data(), data.size());
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::FinderInfo info;
	// Wraps the data in a MacBinary container, so the file on disk holds more than the data fork.
	Common::MacResManager::writeMacBinary(&out, &dataFork, nullptr, "Fate of Atlantis Data", info, nullptr, nullptr);
	put("Fate of Atlantis Data.bin", std::string((const char *)out.getData(), out.size()));

	// The checksum is taken over the bare data, not over the container. The match below therefore
	// works only if the detector unpacks the file before it sums it.
	const std::string md5 = md5Of(data);
	const Quarn::MD5Entry rows[] = {
	    {md5.c_str(), "atlantis", "Mac", "", -1, Common::kLangEnglish, Common::kPlatformUnknown}};
	Quarn::DetectorResultList results = detect(Quarn::MD5Table{rows, 1});
	ASSERT_THAT(variants(results), ElementsAre("atlantis/"));
	const Quarn::DetectorResult &dr = results.front();
	EXPECT_EQ(dr.md5.c_str(), md5);
	EXPECT_STREQ(dr.game.variant, "Mac");
	// The checksum row leaves the platform unknown; the result has Macintosh all the same.
	EXPECT_EQ(dr.game.platform, Common::kPlatformMacintosh);
	EXPECT_TRUE(dr.game.features & Quarn::GF_MAC_CONTAINER);
}

TEST_F(QuarnDetect, MonkeyEgaRowWithoutDamagedFiles) {
	// Only the checksum of the damaged file is known here, so the test injects the index row.
	put("000.LFL", "monkey ega index");
	const std::string md5 = md5Of("monkey ega index");
	const Quarn::MD5Entry rows[] = {
	    {md5.c_str(), "monkey", "EGA", "EGA", -1, Common::kLangEnglish, Common::kPlatformDOS}};
	// Without the damaged files the EGA row is taken.
	EXPECT_THAT(variants(detect(Quarn::MD5Table{rows, 1})), ElementsAre("monkey/EGA"));
	// `detect()` has just reset the notes, so an empty list speaks for this run.
	EXPECT_THAT(_notes.damagedReleases, IsEmpty());
}

// Sets up four kinds of bad file beside one good one: an empty file, a pipe, a link to nothing and
// an index of a single byte. Each has to give its own warning, and none may stop the search.
TEST_F(QuarnDetect, BadFilesAreSkippedWithAWarning) {
	put("monkey2.000", "");
	put("atlantis.000", "x");
	// Opening a pipe for reading waits until somebody writes to it, so the detector has to look at
	// the kind of file before it opens it; otherwise this test would hang.
	ASSERT_EQ(mkfifo(_tree.path("tentacle.000").c_str(), 0644), 0);
	_tree.link("/nonexistent/target", "samnmax.000");
	put("00.LFL", "\xFF");
	Quarn::DetectorResultList results = detect();
	std::vector<std::string> ids;
	for (const Quarn::DetectorResult &dr : results)
		ids.push_back(dr.game.gameid);
	// Only the good file gives candidates; the short index fails its read.
	EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](const std::string &id) { return id == "atlantis"; }));
	// Needed beside the check above, which is also true for an empty list.
	EXPECT_FALSE(ids.empty());
	const std::vector<std::string> w = _log.warnings();
	// Compares the whole text of a warning, so any change of wording in the detector has to be
	// made here as well.
	auto has = [&w](const std::string &text) { return std::find(w.begin(), w.end(), text) != w.end(); };
	EXPECT_TRUE(has("QUARN detector: '" + _tree.path("monkey2.000") + "' is empty, skipped"));
	EXPECT_TRUE(has("QUARN detector: '" + _tree.path("tentacle.000") + "' is not a regular file, skipped"));
	EXPECT_TRUE(has("QUARN detector: '" + _tree.path("samnmax.000") + "' is not a regular file, skipped"));
	EXPECT_TRUE(has("QUARN testGame: '" + _tree.path("00.LFL") + "' is too short for an index file"));
}

TEST_F(QuarnDetect, UnreadableFileIsSkippedWithAWarning) {
	put("atlantis.000", "x");
	ASSERT_EQ(chmod(_tree.path("atlantis.000").c_str(), 0), 0);
	// The unprivileged user has to be able to reach the folder, so that the file's own mode is the
	// only thing that stops the read.
	TestSupport::openToEveryone(_tree.root());
	// Root may read a file whatever its mode, so the detection has to run without those rights.
	// Where they cannot be dropped, the test is skipped.
	const bool ran = TestSupport::runUnprivileged([&] {
		EXPECT_THAT(detect(), IsEmpty());
		const std::vector<std::string> w = _log.warnings();
		EXPECT_NE(
		    std::find(w.begin(), w.end(), "QUARN detector: cannot read '" + _tree.path("atlantis.000") + "', skipped"),
		    w.end());
	});
	if (!ran)
		GTEST_SKIP() << "cannot drop root here";
}

TEST_F(QuarnDetect, UnreadableImagesAndROMsAreSkippedWithAWarning) {
	put("maniac1.d64", "disk");
	put("Maniac Mansion (E).prg", "rom");
	// Holds the same three bytes as the ROM file above, to work out the checksum that the warning
	// at the end has to name.
	Common::MemoryReadStream rom((const byte *)"rom", 3);
	EXPECT_THAT(detect(), IsEmpty());
	const std::vector<std::string> w = _log.warnings();
	auto has = [&w](const std::string &text) { return std::find(w.begin(), w.end(), text) != w.end(); };
	EXPECT_TRUE(has("QUARN detector: the disk images of '" + _tree.path("maniac1.d64") + "' cannot be read, skipped"));
	EXPECT_TRUE(has("QuarnDiskImage::open(): signature not found in disk 1"));
	EXPECT_TRUE(has("QUARN detector: the NES ROM image '" + _tree.path("Maniac Mansion (E).prg") +
	                "' cannot be read, skipped"));
	EXPECT_TRUE(
	    has("Unsupported Maniac Mansion ROM, md5: " + std::string(Common::computeStreamMD5AsString(rom).c_str())));
}

// The language guess of each marker.
class QuarnLanguage : public QuarnDetect {
protected:
	// Guesses from the folder as it is at the moment of the call. The fallback is what comes back
	// when no marker is found.
	Common::Language guess(byte id, const char *variant, Common::Language fallback = Common::kLangUnknown) {
		return Quarn::detectLanguage(list(), id, variant, fallback);
	}
};

TEST_F(QuarnLanguage, MarkerFiles) {
	EXPECT_EQ(guess(Quarn::GID_MONKEY, ""), Common::kLangUnknown);
	EXPECT_EQ(guess(Quarn::GID_MONKEY, "", Common::kLangFrench), Common::kLangFrench);

	put("korean.trs", "k");
	EXPECT_EQ(guess(Quarn::GID_MONKEY, ""), Common::kLangKorean);
	EXPECT_EQ(guess(Quarn::GID_DIG, ""), Common::kLangUnknown) << "dig and comi look at their bundle only";
	put("chinese_gb16x12.fnt", "c");
	// The Korean file is still in the folder, so both markers are present and the result shows
	// which one is looked for first.
	EXPECT_EQ(guess(Quarn::GID_MONKEY, ""), Common::kLangChineseSimplified) << "Chinese comes first";
}

TEST_F(QuarnLanguage, ChineseFontInTheVideoFolder) {
	put("video/chinese_gb16x12.fnt", "c");
	EXPECT_EQ(guess(Quarn::GID_COMI, nullptr), Common::kLangChineseSimplified);
}

TEST_F(QuarnLanguage, RussianExecutablesByIdAndVariant) {
	// The file's name alone is the marker, together with the game and the variant. A null variant
	// is accepted as well, but another game is not.
	put("mm_ega_rus_1.1.exe", "r");
	EXPECT_EQ(guess(Quarn::GID_MANIAC, "V2"), Common::kLangRussian);
	EXPECT_EQ(guess(Quarn::GID_MANIAC, nullptr), Common::kLangRussian);
	EXPECT_EQ(guess(Quarn::GID_MANIAC, "v2"), Common::kLangUnknown) << "the variant compares exactly";
	EXPECT_EQ(guess(Quarn::GID_ZAK, "V2"), Common::kLangUnknown);
}

// The table holds the name in its ASCII form, beginning with "xn--", while the folder holds the
// decoded name, so the guess has to decode the row before comparing.
TEST_F(QuarnLanguage, PunycodeNameMatchesOnlyItsDecodedForm) {
	const char *row = Quarn::russianExecutables[8].fileName;
	ASSERT_EQ(strncmp(row, "xn--", 4), 0);
	const std::string decoded = Common::punycode_decode(row).encode().c_str();
	// Guards the test itself: were the decoded name equal to the row, a match would say nothing
	// about decoding.
	ASSERT_NE(decoded, row);
	put(decoded, "r");
	EXPECT_EQ(guess(Quarn::GID_TENTACLE, ""), Common::kLangRussian);
	EXPECT_EQ(guess(Quarn::GID_TENTACLE, nullptr), Common::kLangRussian);
	// The row takes an empty or a null variant, but not a named one, and not another game.
	EXPECT_EQ(guess(Quarn::GID_TENTACLE, "Floppy"), Common::kLangUnknown);
	EXPECT_EQ(guess(Quarn::GID_SAMNMAX, ""), Common::kLangUnknown);
}

// The size of the text file is what tells the language; its contents are filler. The second size
// replaces the first file, so the German one is gone by then. The last check shows that the other
// Rebel game does not look at this file.
TEST_F(QuarnLanguage, Rebel2TextFileSize) {
	put("SYSTM/GAME.TRS", std::string(50094, 't'));
	EXPECT_EQ(guess(Quarn::GID_REBEL2, ""), Common::kLangGerman);
	put("SYSTM/GAME.TRS", std::string(46295, 't'));
	EXPECT_EQ(guess(Quarn::GID_REBEL2, "", Common::kLangEnglish), Common::kLangEnglish);
	EXPECT_EQ(guess(Quarn::GID_REBEL1, ""), Common::kLangUnknown);
}

// The files pile up on purpose: each step leaves the earlier ones in place, so the later guesses
// also show which location is looked at first.
TEST_F(QuarnLanguage, BundleSizesOfDigAndComi) {
	put("RESOURCE/LANGUAGE.TAB", std::string(398613, 'b'));
	EXPECT_EQ(guess(Quarn::GID_COMI, ""), Common::kLangKorean);
	put("VIDEO/LANGUAGE.BND", std::string(248627, 'b'));
	EXPECT_EQ(guess(Quarn::GID_DIG, ""), Common::kLangGerman) << "dig also looks in VIDEO";
	put("LANGUAGE.BND", std::string(257460, 'b'));
	EXPECT_EQ(guess(Quarn::GID_DIG, ""), Common::kLangFrench) << "the folder's own bundle first";
	put("LANGUAGE.BND", std::string(1000, 'b'));
	// The size 1000 is unknown, and the fallback comes back although the German bundle still lies
	// in VIDEO: once the folder has a bundle of its own, the other one is not asked.
	EXPECT_EQ(guess(Quarn::GID_DIG, "", Common::kLangItalian), Common::kLangItalian);
}

} // namespace
