// The example games stand for games detection knows: a real engine finds their detection file and
// takes them as the version they are written in.

#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"
#include "game.h"
#include "game_folder.h"
#include "resource_game.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
		std::set<std::string> written;
		for (const testgame::OutFile &f : out.files)
			written.insert(f.name);
		bool found = false;
		for (const Quarn::PatternEntry *p = Quarn::gameFilenamesTable; p->gameid; ++p)
			found =
			    found ||
			    (info.gameid == p->gameid &&
			     written.count(
			         Quarn::generateFilenameForDetection(p->pattern, p->genMethod, Common::kPlatformUnknown).c_str()));
		EXPECT_TRUE(found) << "no detection file among the written ones";
		++checked;
	}
	EXPECT_GE(checked, 10);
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

} // namespace
