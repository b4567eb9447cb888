// Game descriptors, detected games with their variant suffix, the unknown-variant report and
// obsolete game ids.
#include "common/config-manager.h"
#include "engines/game.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;

// Checks the data that detection hands to the launcher, and the lookups that turn old game ids
// into current ones. A DetectedGame composes its description when constructed, DetectionResults
// filters a list of such games, and the unknown-variant report merges the files and ids of several
// games into one text. The id tests share two small tables, each ended by a row of null pointers,
// and the last one applies them to a configured target.
TEST(DetectedGame, DescriptionGetsTheVariantSuffix) {
	struct Row {
		const char *extra;
		Common::Platform platform;
		Common::Language language;
		bool unsupported;
		const char *expected;
	} rows[] = {
	    {"", Common::kPlatformAmiga, Common::kLangGerman, false, "Game (Amiga/German)"},
	    {"CD", Common::kPlatformUnknown, Common::kLangUnknown, false, "Game (CD)"},
	    {"", Common::kPlatformUnknown, Common::kLangUnknown, false, "Game"},
	    {"CD", Common::kPlatformUnknown, Common::kLangGerman, false, "Game (CD/German)"},
	    {"Demo", Common::kPlatformDOS, Common::kLangEnglish, false, "Game (Demo/DOS/English)"},
	    {"Broken", Common::kPlatformUnknown, Common::kLangUnknown, true, "Game"},
	    {"Broken", Common::kPlatformAmiga, Common::kLangUnknown, true, "Game (Amiga)"},
	};
	for (const Row &r : rows) {
		DetectedGame game("engine", "game", "Game", r.language, r.platform, r.extra, r.unsupported);
		EXPECT_EQ(game.description, r.expected);
		EXPECT_EQ(game.extra, r.extra) << "the extra text is kept";
		EXPECT_EQ(game.suggestedTarget, "game");
	}
}

TEST(DetectedGame, DefaultsAndGuiOptions) {
	DetectedGame game;
	EXPECT_TRUE(game.canBeAdded);
	EXPECT_FALSE(game.hasUnknownFiles);
	EXPECT_EQ(game.language, Common::kLangUnknown);
	EXPECT_EQ(game.supportLevel, kSupportStable);
	game.appendGUIOptions("a");
	game.appendGUIOptions("b");
	EXPECT_EQ(game.guiOptions, "a b");
}

TEST(DetectionResults, RecognizedGamesAreThoseThatCanBeAdded) {
	DetectedGames games(2);
	games[0].gameId = "one";
	games[1].gameId = "two";
	// A game that cannot be added leaves the recognized list but stays in the detected one. It
	// does not count as unknown, since its hasUnknownFiles is still false.
	games[1].canBeAdded = false;
	DetectionResults results(games);
	ASSERT_EQ(results.listRecognizedGames().size(), 1u);
	EXPECT_EQ(results.listRecognizedGames()[0].gameId, "one");
	EXPECT_EQ(results.listDetectedGames().size(), 2u);
	EXPECT_FALSE(results.hasUnknownGames());
}

FileProperties props(int64 size, const char *md5, uint32 mode) {
	FileProperties p;
	p.size = size;
	p.md5 = md5;
	p.md5Mode = mode;
	return p;
}

TEST(UnknownGameReport, ListsEachFileOnceInKeyOrder) {
	DetectedGames games(3);
	games[0].engineId = "quarn";
	games[0].suggestedTarget = "monkey";
	games[0].hasUnknownFiles = true;
	games[0].displayPath = "Monkey";
	// Inserted before a.dat on purpose, as the report is expected to sort by path.
	games[0].matchedFiles[Common::Path("b.dat")] = props(10, "bbbb", kMD5ModeTail);
	games[0].matchedFiles[Common::Path("a.dat")] = props(20, "aaaa", kMD5Head);
	// The copy shares both files with the first game, and the report must list them only once
	// although two games matched them.
	games[1] = games[0];
	games[1].suggestedTarget = "monkey2";
	games[1].matchedFiles[Common::Path("fork")] = props(30, "ffff", kMD5ModeTail | kMD5ModeResourceFork);
	// The mode flags become a prefix of the checksum: none for the head of a file, "t:" for the
	// tail and "rt:" for the tail of a resource fork.
	games[2].engineId = "other";
	// This game adds no files, but its engine still gets a line of its own for the matched ids.
	games[2].suggestedTarget = "thing";
	games[2].hasUnknownFiles = true;

	const std::string report = generateUnknownGameReport(games, false, false).encode().c_str();
	EXPECT_EQ(report, "The game in 'Monkey' seems to be an unknown game variant.\n\n"
	                  "Please report the following data to the Vantrel team at " +
	                      std::string(kBugTrackerUrl) +
	                      " along with the name of the game you tried to add and its version, language, etc.:\n"
	                      "\nMatched game IDs for the quarn engine: monkey, monkey2"
	                      "\nMatched game IDs for the other engine: thing"
	                      "\n\n"
	                      "  {\"a.dat\", 0, \"aaaa\", 20},\n"
	                      "  {\"b.dat\", 0, \"t:bbbb\", 10},\n"
	                      "  {\"fork\", 0, \"rt:ffff\", 30},\n"
	                      "\n");
}

TEST(UnknownGameReport, AskingForAnEmptyListIsAProgrammingError) {
	EXPECT_DEATH(generateUnknownGameReport(DetectedGames(), false, false), "empty");
}

// The second game has no description, which is one of the two ways to reach the "Obsolete game ID"
// text below.
const PlainGameDescriptor kGames[] = {{"monkey", "The Secret"}, {"tentacle", nullptr}, {nullptr, nullptr}};
// "ghost" leads to an id that kGames does not contain, which is the other way to reach that text.
const ObsoleteGameIdEntry kObsolete[] = {{"monkeyvga", "monkey", Common::kPlatformUnknown},
                                         {"tentaclecd", "tentacle", Common::kPlatformDOS},
                                         {"ghost", "nowhere", Common::kPlatformUnknown},
                                         {nullptr, nullptr, Common::kPlatformUnknown}};

TEST(GameIds, ObsoleteIdsFindTheirSuccessorsDescription) {
	EXPECT_STREQ(findGameID("MONKEY", kGames, kObsolete).description, "The Secret");
	PlainGameDescriptor old = findGameID("monkeyvga", kGames, kObsolete);
	// The result keeps the id that was asked for and borrows only the description from the
	// successor.
	EXPECT_STREQ(old.gameId, "monkeyvga");
	EXPECT_STREQ(old.description, "The Secret");
	EXPECT_STREQ(findGameID("ghost", kGames, kObsolete).description, "Obsolete game ID");
	EXPECT_STREQ(findGameID("tentaclecd", kGames, kObsolete).description, "Obsolete game ID");
	// A null gameId means not found. The next line gets the same for "monkeyvga", because the
	// obsolete ids are known only when their table is passed.
	EXPECT_EQ(findGameID("nothing", kGames, kObsolete).gameId, nullptr);
	EXPECT_EQ(findGameID("monkeyvga", kGames).gameId, nullptr);
	// The result points into the table itself, and the comparison ignores case.
	EXPECT_EQ(findPlainGameDescriptor("Tentacle", kGames), &kGames[1]);
}

TEST(GameIds, ATargetWithAnObsoleteIdIsUpgraded) {
	Common::ConfigManager::destroy();
	ConfMan.addGameDomain("t");
	// Written in mixed case to show that the lookup ignores it. The warning repeats the id as it
	// was configured.
	ConfMan.set("gameid", "TentacleCD", "t");
	ConfMan.set("platform", "amiga", "t");
	// With this key the upgrade changes the target only in memory and skips saving, so the test
	// needs no settings file.
	ConfMan.set("id_came_from_command_line", "1", "t");
	ConfMan.setActiveDomain("t");
	TestSupport::LogCapture log;
	Engines::upgradeObsoleteGameId(kObsolete);
	EXPECT_EQ(ConfMan.get("gameid", "t"), "tentacle");
	// The row names DOS, whose code is "pc", and that replaces the configured "amiga".
	EXPECT_EQ(ConfMan.get("platform", "t"), "pc");
	EXPECT_THAT(log.warnings(), ElementsAre("Target upgraded from TentacleCD to tentacle",
	                                        "Target came from command line. Skipping save"));

	// The platform is still "pc" from the first upgrade, so an unchanged value shows that this row
	// did not touch it.
	ConfMan.set("gameid", "monkeyvga", "t");
	Engines::upgradeObsoleteGameId(kObsolete);
	EXPECT_EQ(ConfMan.get("platform", "t"), "pc") << "a row without platform leaves it";
	Common::ConfigManager::destroy();
}

} // namespace
