// The example games stand for games detection knows: a real engine finds their detection file and
// takes them as the version they are written in; and the real program, given each as a user gives
// it a game, starts it, enters its room and draws its first frame.

#include "common/fs.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"
#include "game.h"
#include "game_folder.h"
#include "resource_game.h"
#include "support/playable_examples.h"
#include "user_program.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Every example whose game id detection knows: a variant row has its version, HE version and
// game id byte, and one of the game's file-name rows names a file the writer wrote. (An HE 60
// example under a game known only from HE 72 on, or a version-5 game under a version-4 id byte,
// would start as the wrong engine.)
TEST(QuarnExampleGames, EachIsAVariantDetectionKnows) {
	std::set<std::string> known;
	for (const PlainGameDescriptor *t = Quarn::gameTitles; t->gameId; ++t)
		known.insert(t->gameId);
	int checked = 0;
	for (const auto &entry : std::filesystem::directory_iterator(QUARN_TESTGAME_GAMES_DIR)) {
		if (entry.path().extension() != ".txt")
			continue;
		SCOPED_TRACE(entry.path().filename().string());
		std::ifstream in(entry.path());
		std::stringstream text;
		text << in.rdbuf();
		testgame::Game game;
		testgame::Diag diag;
		testgame::Output out;
		ASSERT_TRUE(testgame::parseDescription(text.str(), game, diag, QUARN_TESTGAME_GAMES_DIR) &&
		            testgame::writeGame(game, out, diag))
		    << diag.text();
		const testgame::GameInfo &info = game.info;
		if (!known.count(info.gameid))
			continue;
		bool variant = false;
		for (const Quarn::GameSettings *g = Quarn::gameVariantsTable; g->gameid; ++g)
			variant = variant || (info.gameid == g->gameid && g->version == info.version &&
			                      g->heversion == info.heversion && g->id == info.id);
		EXPECT_TRUE(variant) << info.gameid << " version " << info.version << " HE " << info.heversion << " id "
		                     << info.id;
		// Detection finds a file inside the folders of a bundle by its name.
		std::set<std::string> written;
		for (const testgame::OutFile &f : out.files)
			written.insert(f.name.substr(f.name.rfind('/') + 1));
		bool found = false;
		for (const Quarn::PatternEntry *p = Quarn::gameFilenamesTable; p->gameid; ++p)
			found = found ||
			        (info.gameid == p->gameid &&
			         written.count(Quarn::generateFilenameForDetection(p->pattern, p->genMethod, p->platform).c_str()));
		EXPECT_TRUE(found) << "no detection file among the written ones";
		++checked;
	}
	EXPECT_GE(checked, 10);
}

// The written v2_pictures is the DOS version-2 release by its index's checksum, so the CGA and
// Hercules modes, which only DOS releases show, are taken when it is started. A description
// change moves the checksum: the detection table's row must follow it.
TEST(QuarnExampleGames, TheVersion2PicturesGameIsTheDosRelease) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v2_pictures.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnTest::Harness h;
	Common::FSList files;
	ASSERT_TRUE(Common::FSNode(Common::Path(game.dir().c_str())).getChildren(files, Common::FSNode::kListAll, true));
	Quarn::DetectorResultList results;
	Quarn::detectGames(files, results, nullptr, Quarn::md5Table, nullptr);
	ASSERT_EQ(results.size(), 1u) << "one exact candidate, no demo beside it";
	const Quarn::DetectorResult &dr = results.front();
	EXPECT_STREQ(dr.game.gameid, "maniac");
	EXPECT_STREQ(dr.extra, "V2");
	EXPECT_EQ(dr.game.platform, Common::kPlatformDOS);
	EXPECT_FALSE(dr.game.features & Quarn::GF_DEMO);
	EXPECT_EQ(Quarn::makePreferredTarget(dr), "maniac-v2");
}

// The two-room game counts in a variable of its own: the engine rewrites its own each frame
// (V20 is the virtual mouse x), which would undo the count.
TEST(QuarnExampleGames, TheTwoRoomGameKeepsItsCount) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_two_rooms.txt"));
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnTest::Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_TRUE(h.setEventScript("frame 1: mousemove 37 50\n"));
	ASSERT_EQ(h.runGame(4).getCode(), Common::kNoError);
	EXPECT_NE(TVAR(vm, VAR_VIRT_MOUSE_X), 5) << "the engine's own variable follows the mouse";
	EXPECT_EQ(vm._quarnVars[100], 5);
}

#ifdef VANTREL_PROGRAM

// The entry code's end, or the instruction (by its byte) that this version's table does not have
// yet: the versions below 5 run the version-5 table until theirs are built.
struct ExampleRow {
	const char *example;
	const char *target;     // the one of the variant the example is written as
	const char *reaches;    // "" the entry's stopObjectCode; else the byte of its first unbuilt instruction
	bool drawsFrame = true; // false: the boot script never yields, so no frame comes
};

void PrintTo(const ExampleRow &row, std::ostream *os) {
	*os << row.example;
}

const ExampleRow kExampleRows[] = {
    {"costume_forms_v2.txt", "maniac-v2", ""},     // a version-2 costume in a room from pictures
    {"costume_forms_v5.txt", "monkey", ""},        // the costumes' beach
    {"costume_forms_v6.txt", "tentacle", ""},      // the same in version 6
    {"he60_akos.txt", "puttputt", ""},             // AKOS costumes of each codec
    {"he60_minimal.txt", "puttputt", ""},          // its entry opens a file that is not there
    {"he60_play.txt", "puttputt", ""},             // the playable HE 60 game: AKOS ego, a digital sound
    {"he60_rectangles.txt", "puttputt", ""},       // a screen rectangle packed and painted back
    {"he70_room.txt", "puttmoon-win", ""},         // the Windows release's HE 70 target: its room image
    {"he70_akos.txt", "puttmoon-win", ""},         // AKOS costumes under a room's colour remap
    {"he70_play.txt", "puttmoon-win", ""},         // the playable HE 70 game: he60_play in HE 70's files
    {"loom_drafts.txt", "loom-vga", ""},           // the drafts that Ctrl+D shows
    {"pce_loom.txt", "loom-pce", ""},              // the PC-Engine room of tiles
    {"v0_play.txt", "maniac-c64", ""},             // the playable version-0 game
    {"v0_play_apple2.txt", "maniac-2gs", ""},      // and its Apple II release
    {"pce_play.txt", "loom-pce", ""},              // the playable PC-Engine Loom
    {"v0_walk.txt", "maniac-c64", ""},             // three walk boxes in a row
    {"v1_classic.txt", "zak-v1", ""},              // the classic index of Zak McKracken
    {"v1_maniac.txt", "maniac-v1", ""},            // and of Maniac Mansion
    {"v1_pictures.txt", "maniac-v1", ""},          // a room of cells and an object from pictures
    {"v1_play.txt", "maniac-v1", ""},              // the playable version-1 game
    {"v2_enhanced.txt", "maniac-v2", "2C"},        // assignVarByte: the version-2 table
    {"v2_pictures.txt", "maniac-v2", ""},          // a room and an object from pictures
    {"v2_play.txt", "maniac-v2", ""},              // the playable version-2 game
    {"v3_256colors.txt", "indy3-vga", ""},         // small headers
    {"v3_play.txt", "indy3-vga", ""},              // the playable version-3 game in 256 colours
    {"v3_steam.txt", "indy3-steam-win", ""},       // the Windows Steam release: the index in the executable
    {"v3_steam_mac.txt", "indy3-steam-mac", ""},   // and the Macintosh one's application bundle
    {"v3_old.txt", "loom-ega", ""},                // the old bundle
    {"v4_minimal.txt", "monkey-ega", "5C"},        // oldRoomEffect: the version-4 table
    {"v4_play.txt", "monkey-ega", ""},             // the playable version-4 game: the EGA room, its objects
    {"v5_minimal.txt", "monkey", ""},              // one room
    {"v5_amiga.txt", "monkey2-amiga", ""},         // the playable game on the Amiga, its instrument bank
    {"v5_play.txt", "monkey", ""},                 // the playable game's beach
    {"v5_banner.txt", "monkey", ""},               // the same with its own banners and the 5x8 font
    {"v5_spinning_boot.txt", "monkey", "", false}, // its boot script spins after the room
    {"v5_two_rooms.txt", "monkey", ""},            // the entry starts the boot script again
    {"v5_verbs.txt", "monkey", ""},                // the verb interface
    {"v6_array.txt", "tentacle", ""},              // the entry starts the boot script again
    {"v6_play.txt", "tentacle", ""},               // the playable version-6 game
    {"v6_print.txt", "tentacle", ""},              // the charset and a printed line
    {"v6_room.txt", "tentacle", ""},               // a room twice the screen wide
    {"v6_verbs.txt", "tentacle", ""},              // the verb interface
};

class EachExampleGame : public QuarnTest::UserProgram, public testing::WithParamInterface<ExampleRow> {};

TEST_P(EachExampleGame, IsAddedStartedAndItsFirstFrameDrawn) {
	const ExampleRow &row = GetParam();
	const std::vector<std::string> targets = writeAndAdd(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + row.example);
	ASSERT_NE(std::find(targets.begin(), targets.end(), row.target), targets.end())
	    << "--add made no target " << row.target;
	const std::string entry = "(^|\n)Script 10002, offset 0x[0-9a-f]+: \\[";
	const std::regex reached(*row.reaches ? entry + row.reaches + "\\]"
	                                      : entry + "[0-9A-F]+\\] o[56]_stopObjectCode\\(\\)\n");
	// The stop is a quit event: it comes once the frame that shows the room is drawn, so that a
	// fault drawing it ends the program with its error instead.
	const std::regex drawn(row.drawsFrame ? "^Room [0-9]+ drawn$" : "^Script 10002, offset 0x[0-9a-f]+: \\[");
	bool stopped = false;
	const StartupTest::ChildResult r = run({"--debuglevel=1", "--debugflags=OPCODES", row.target}, &drawn, &stopped);
	EXPECT_TRUE(std::regex_search(r.out, reached)) << tail(r.out);
	EXPECT_TRUE(stopped) << tail(r.out);
	EXPECT_EQ(r.out.find("Error running game"), std::string::npos);
	EXPECT_EQ(r.status, 0) << tail(r.out);
}

// Every target --add makes of an example starts and enters its first room: an unknown copy is
// offered only to the variants whose readers take its index and its rooms.
TEST_P(EachExampleGame, GetsOnlyTargetsThatStart) {
	const ExampleRow &row = GetParam();
	const std::vector<std::string> targets = writeAndAdd(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + row.example);
	ASSERT_FALSE(targets.empty());
	const std::regex entered(row.drawsFrame ? "^Room [0-9]+ drawn$" : "^Script 10002, offset 0x[0-9a-f]+: \\[");
	for (const std::string &target : targets) {
		SCOPED_TRACE(target);
		bool stopped = false;
		const StartupTest::ChildResult r = run({"--debuglevel=1", "--debugflags=OPCODES", target}, &entered, &stopped);
		EXPECT_TRUE(stopped) << tail(r.out);
		EXPECT_EQ(r.out.find("Error running game"), std::string::npos) << tail(r.out);
	}
}

// The playable examples, each in a folder of its own below one folder, added at once: each
// target the examples' page names is that example's, as no other example is offered as its
// variant.
class PlayableExamples : public QuarnTest::UserProgram {};

TEST_F(PlayableExamples, AddedTogetherKeepTheirTargetsNames) {
	const std::string tree = _root + "/examples";
	ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
	ASSERT_EQ(TestSupport::writePlayableExamples(tree), "");
	const StartupTest::ChildResult r = run({"--add", "--recursive", "--path=" + tree});
	ASSERT_EQ(r.status, 0) << r.out;
	// Each target's path, from the configuration file's sections.
	std::map<std::string, std::string> paths;
	std::ifstream in(_root + "/config/vantrel/vantrel.ini");
	std::string section;
	for (std::string line; std::getline(in, line);) {
		if (line.size() > 2 && line.front() == '[' && line.back() == ']')
			section = line.substr(1, line.size() - 2);
		else if (line.rfind("path=", 0) == 0)
			paths[section] = line.substr(5);
	}
	for (const TestSupport::PlayableExample &e : TestSupport::playableExamples())
		EXPECT_EQ(paths[e.target], tree + "/" + e.example) << e.target;
}

// A copy indexed with HE 70's directories is offered only to the variant whose reader knows them:
// the earlier variants of its game would stop at the first such block.
class HE70Copy : public QuarnTest::UserProgram {};

TEST_F(HE70Copy, GetsOnlyTargetsThatStart) {
	const std::vector<std::string> targets = writeAndAdd(std::string(QUARN_TESTGAME_GAMES_DIR) + "/he70_room.txt");
	EXPECT_EQ(targets, std::vector<std::string>{"puttmoon-win"});
	const std::regex stop("^Script 10002, offset 0x[0-9a-f]+: \\[[0-9A-F]+\\] o6_stopObjectCode\\(\\)$");
	for (const std::string &target : targets) {
		SCOPED_TRACE(target);
		bool stopped = false;
		const StartupTest::ChildResult r = run({"--debuglevel=1", "--debugflags=OPCODES", target}, &stop, &stopped);
		EXPECT_TRUE(stopped) << tail(r.out);
		EXPECT_EQ(r.out.find("Error running game"), std::string::npos) << tail(r.out);
	}
}

// Every example of the folder has its row, but the NES ROM: the program knows no ROM's tables,
// so the engine's own start plays it (with the writer's table installed); and the Macintosh
// line, which the program plays in its window test (QuarnMacSmoothingOnX), the menu bar over it.
TEST(QuarnExampleGames, EachHasItsRowInTheProgramTest) {
	std::set<std::string> rows = {"nes_maniac.txt", "mac_v5_line.txt"};
	for (const ExampleRow &row : kExampleRows)
		rows.insert(row.example);
	for (const auto &entry : std::filesystem::directory_iterator(QUARN_TESTGAME_GAMES_DIR))
		if (entry.path().extension() == ".txt")
			EXPECT_TRUE(rows.count(entry.path().filename().string())) << entry.path().filename();
}

INSTANTIATE_TEST_SUITE_P(QuarnExampleGames, EachExampleGame, testing::ValuesIn(kExampleRows),
                         [](const testing::TestParamInfo<ExampleRow> &info) {
	                         std::string name = info.param.example;
	                         name = name.substr(0, name.find('.'));
	                         return name;
                         });

#endif

} // namespace
