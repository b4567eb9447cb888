// Plain-file games of versions 1 to 4, one per version and layout, as a user gives them to the
// program: each is added with --add, which makes a target of every variant its files allow, and
// every one of those targets starts and runs its boot script to its end.

#include "user_program.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#ifdef VANTREL_PROGRAM

namespace {

struct OldGameRow {
	const char *name;
	const char *game;  // the description's game line
	const char *rooms; // the rooms whose files tell the game apart, "N" or "N:DISK"
	const char *more;  // the charsets the start loads
	std::vector<std::string> targets;
};

void PrintTo(const OldGameRow &row, std::ostream *os) {
	*os << row.name;
}

const char kOldCharset[] = "charset 0 zeros{16}\n";
const char kCharset1[] = "charset 1 zeros{16}\n";

// Room 58 is Zak McKracken's; 84 and 86 Loom's and Indiana Jones's, 98 Indiana Jones's alone;
// the 256-colour Indiana Jones has 48, 60, 93 and 98 where the others lack one of them. Monkey
// Island comes on several disks, Loom's VGA release with its charset 903.
const OldGameRow kOldGameRows[] = {
    {"ManiacV1", "id=maniac gid=8 version=1", "1", "", {"maniac-v1"}},
    {"ZakV1", "id=zak gid=16 version=1", "1 58", "", {"zak-v1"}},
    {"ManiacV2", "id=maniac gid=8 version=2", "1", "", {"maniac-v2", "maniac-v2-demo"}},
    {"ZakV2", "id=zak gid=16 version=2", "1 58", "", {"zak-v2"}},
    {"LoomV3Old", "id=loom gid=7 version=3", "1 84", kOldCharset, {"loom-ega", "loom-ega-demo"}},
    {"Indy3V3Old", "id=indy3 gid=5 version=3", "1 84 98", kOldCharset, {"indy3-ega"}},
    {"Indy3V3In256Colours",
     "id=indy3 gid=5 version=3 features=v3_256colors",
     "1 48 60 93 98",
     kCharset1,
     // The FM-Towns release's object block is longer than the index says: this index is not its.
     {"indy3-vga", "indy3-steam"}},
    {"LoomV4",
     "id=loom gid=7 version=4 pattern=%03d.LFL",
     "1",
     "charset 1 zeros{16}\ncharset 3 zeros{16}\n",
     // A version-4 folder with 000.LFL offers Monkey Island's releases beside its own game, those
     // of the colours its first room's image has.
     {"loom-vga", "monkey-vga", "monkey-vga-demo"}},
    {"MonkeyV4OnTwoDisks",
     "id=monkey gid=9 version=4 features=16colors pattern=%03d.LFL",
     "1 2:2",
     kCharset1,
     {"monkey-vga", "monkey-vga-demo", "monkey-ega", "monkey-ega-st", "monkey-ega-demo"}},
    {"PassV4",
     "id=pass gid=13 version=4 features=16colors pattern=%03d.LFL",
     "1",
     kCharset1,
     {"pass", "monkey-vga", "monkey-vga-demo", "monkey-ega", "monkey-ega-st", "monkey-ega-demo"}},
};

// The description: the rooms, the charsets; the boot script (script 9 in the demos) ends at once.
std::string describe(const OldGameRow &row) {
	std::string game = std::string("game ") + row.game;
	if (game.find("pattern=") == std::string::npos)
		game += " pattern=%02d.LFL";
	std::string text = game + "\n";
	const std::string rooms = row.rooms;
	for (size_t at = 0; at < rooms.size();) {
		size_t end = rooms.find(' ', at);
		if (end == std::string::npos)
			end = rooms.size();
		const std::string room = rooms.substr(at, end - at);
		const size_t colon = room.find(':');
		text += "room " + room.substr(0, colon) + " width=320 height=128";
		if (colon != std::string::npos)
			text += " disk=" + room.substr(colon + 1);
		text += "\n  entry asm{ stopObjectCode }\nend\n";
		at = end + 1;
	}
	return text + row.more + "script 1 asm{ stopObjectCode }\nscript 9 asm{ stopObjectCode }\n";
}

class EachOldGame : public QuarnTest::UserProgram, public testing::WithParamInterface<OldGameRow> {};

TEST_P(EachOldGame, IsAddedAsItsVariantsAndEachStartsItsBootScript) {
	const OldGameRow &row = GetParam();
	EXPECT_EQ(writeTextAndAdd(describe(row)), row.targets);
	const std::regex end("^Script [19], offset 0x[0-9a-f]+: \\[0\\] o5_stopObjectCode\\(\\)$");
	for (const std::string &target : row.targets) {
		SCOPED_TRACE(target);
		bool stopped = false;
		const StartupTest::ChildResult r = run({"--debuglevel=1", "--debugflags=OPCODES", target}, &end, &stopped);
		EXPECT_TRUE(stopped) << tail(r.out);
		EXPECT_EQ(r.out.find("Error running game"), std::string::npos);
	}
}

INSTANTIATE_TEST_SUITE_P(QuarnOldGames, EachOldGame, testing::ValuesIn(kOldGameRows),
                         [](const testing::TestParamInfo<OldGameRow> &info) { return std::string(info.param.name); });

using OldGameSaves = QuarnTest::UserProgram;

// A version-2 game whose save room saves at its entry, from its own script, as a user starts
// it: the save appears in the save folder, and the user's SIGTERM then ends the program cleanly.
TEST_F(OldGameSaves, AVersionTwoEntrySavesIntoTheSaveFolder) {
	const std::vector<std::string> targets =
	    writeTextAndAdd("game id=maniac gid=8 version=2 pattern=%02d.LFL\n"
	                    "room 1 width=320 height=128\n  entry asm{ stopObjectCode }\nend\n"
	                    "room 50 width=320 height=128\n"
	                    "  entry asm{ saveLoadGame r:V30, B:0x81; isEqual V30, 0, failed; move V31, 1; failed: "
	                    "stopObjectCode }\nend\n"
	                    "script 1 asm{ loadRoom 50; stopObjectCode }\nscript 5 asm{ stopObjectCode }\n");
	ASSERT_FALSE(targets.empty());
	const std::string saves = _root + "/saves";
	ASSERT_EQ(mkdir(saves.c_str(), 0755), 0);
	const std::regex end("^Script 10002, offset 0x[0-9a-f]+: \\[0\\] o5_stopObjectCode\\(\\)$");
	bool stopped = false;
	const StartupTest::ChildResult r =
	    run({"--debuglevel=1", "--debugflags=OPCODES", "--savepath=" + saves, targets[0]}, &end, &stopped);
	EXPECT_TRUE(stopped) << tail(r.out);
	EXPECT_EQ(r.status, 0) << tail(r.out);
	EXPECT_NE(r.out.find("[1A] o5_move()"), std::string::npos) << "the save succeeded: " << tail(r.out);
	struct stat st;
	EXPECT_EQ(stat((saves + "/" + targets[0] + ".s02").c_str(), &st), 0) << tail(r.out);
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << tail(r.out);
}

} // namespace

#endif
