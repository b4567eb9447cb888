// The listing, game-folder and checksum commands, run through the command processor over
// small game folders the tests make; long outputs are held against files in test/fixtures/base.
#include "backends/fs/temp_tree.h"
#include "base/commandLine.h"
#include "base/game_commands.h"
#include "common/config-manager.h"
#include "common/formats/macresman.h"
#include "common/memstream.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "support/fs_test_helpers.h"
#include "support/memory_savefile_manager.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing::Not;

// Takes the whole file in binary, so line ends reach the comparisons unchanged. A file that cannot
// be opened gives an empty string, not an error: a missing golden file then shows up as a mismatch
// against whatever the command printed.
std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// Gives the path for reading and also for writing: EXPECT_GOLDEN opens this same path for output
// when it renews a golden file.
std::string fixturePath(const std::string &name) {
	return std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/base/" + name;
}

std::string fixture(const std::string &name) {
	return readFile(fixturePath(name));
}

// With VANTREL_UPDATE_GOLDEN set the output becomes the golden file; review the diff.
#define EXPECT_GOLDEN(actual, name)                                                                                    \
	do {                                                                                                               \
		if (getenv("VANTREL_UPDATE_GOLDEN"))                                                                           \
			std::ofstream(fixturePath(name), std::ios::binary) << (actual);                                            \
		EXPECT_EQ((actual), fixture(name));                                                                            \
	} while (0)

// Replaces from left to right and goes on searching behind the inserted text, so a replacement
// that holds the searched text is not replaced again. The searched text must not be empty: an
// empty one is found at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to) {
	for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
		text.replace(at, from.size(), to);
	return text;
}

// Bytes that md5sum also hashes in regen.sh: i * 7 mod 251.
std::string patternBytes(size_t n) {
	std::string out(n, '\0');
	// The values run from 0 to 250: i = 35 gives 245, i = 36 gives 252 % 251 = 1. As 7 and 251
	// share no factor, the pattern repeats after 251 bytes. Changing the formula changes every
	// checksum in the md5 golden files.
	for (size_t i = 0; i < n; ++i)
		out[i] = (char)(i * 7 % 251);
	return out;
}

// Hands the text to Python's JSON parser through a temporary file and takes its exit status as the
// answer. It judges the syntax, not the content. False also comes back when the temporary file
// cannot be made or filled, or when python3 does not start.
bool validJson(const std::string &text) {
	// mkstemp writes the name it chose over the X's, so this has to be a writable array and not a
	// pointer to a literal.
	char tmpl[] = "/tmp/vantrel-json-XXXXXX";
	const int fd = mkstemp(tmpl);
	if (fd < 0)
		return false;
	// A short write counts as a failure too, because a cut text would be judged in place of the
	// real one.
	if (write(fd, text.data(), text.size()) != (ssize_t)text.size()) {
		close(fd);
		return false;
	}
	close(fd);
	const std::string cmd = std::string("python3 -m json.tool ") + tmpl + " >/dev/null 2>&1";
	const int status = system(cmd.c_str());
	// The parser opens the file by its name, so the name may go away no sooner than system() has
	// returned.
	unlink(tmpl);
	return status == 0;
}

class GameCommands : public testing::Test {
protected:
	// The order of these members matters: the scope takes the system's address, so the system is
	// built before it and, as members go in reverse order, outlives it.
	StartupTest::StartupSystem _system;
	StartupTest::SystemScope _scope{&_system};
	TestSupport::TempTree _tree;

	// The configuration manager goes first, so no target of an earlier test is left. The system
	// has to know its configuration file before the default one is loaded. The "games" folder is
	// made for every test, and some use it as a folder without games of its own.
	void SetUp() override {
		Common::ConfigManager::destroy();
		StartupTest::loadPluginsWithTestEngine();
		Base::registerDefaults();
		_cfg = _tree.path("vantrel.ini");
		_system.configFile = _cfg;
		ConfMan.loadDefaultConfigFile(Common::Path());
		_tree.dir("games");
	}
	// Runs before the fixture's members are destroyed, so the managers are torn down while the
	// system and the tree still exist.
	void TearDown() override {
		PluginManager::destroy();
		Common::ConfigManager::destroy();
	}

	void put(const std::string &rel, const std::string &bytes) { TestSupport::writeTree(_tree, rel, bytes); }

	// Runs the command with the options; the standard output, with the tree's folder as
	// "@DIR@", is in _out.
	bool run(const char *commandName, const std::vector<std::pair<const char *, std::string>> &options = {}) {
		// A copy that the processor may change: auto-detect puts the found game in place of the
		// command. What is left in it afterwards is kept in _command.
		Common::String command(commandName);
		Common::StringMap settings;
		for (const auto &o : options)
			settings[o.first] = o.second.c_str();
		// Takes standard output alone; warnings go to the system's log and are read with
		// warningsOf. The capture has to end before the output can be compared, and the tree's
		// random folder name is then replaced so that golden files can hold fixed text.
		testing::internal::CaptureStdout();
		const bool end = Base::processSettings(command, settings, _err);
		_out = replaceAll(testing::internal::GetCapturedStdout(), _tree.root(), "@DIR@");
		_command = command.c_str();
		// True means the command has done its work and the program would end; false means that
		// startup goes on, as with auto-detect when it finds a game.
		return end;
	}

	// Reads the file on disk, not the manager's memory, so a check on it also proves that the
	// command saved its changes.
	std::string config() { return replaceAll(readFile(_cfg), _tree.root(), "@DIR@"); }

	std::string _cfg;
	std::string _out;
	std::string _command;
	// run() does not clear this between calls, so after several runs in one test it may still hold
	// what an earlier command set.
	Common::Error _err;
};

TEST_F(GameCommands, DetectListsTheGamesOfAFolder) {
	put("games/marlock/marlock.000", "disk");
	// Lies a level below marlock.000 and gives the recursive scans a second game, which the game
	// option further down has to leave out.
	put("games/marlock/extra/puttputt.he0", "he");
	EXPECT_TRUE(run("detect", {{"path", _tree.path("games/marlock")}}));
	EXPECT_GOLDEN(_out, "detect.txt");

	EXPECT_TRUE(run("detect", {{"path", _tree.path("games")}, {"recursive", "true"}}));
	EXPECT_GOLDEN(_out, "detect-recursive.txt");

	// With a game option, sub-folders give only that game.
	EXPECT_TRUE(run("detect", {{"path", _tree.path("games")}, {"recursive", "true"}, {"game", "quarn:marlock"}}));
	EXPECT_THAT(_out, HasSubstr("quarn:marlock"));
	EXPECT_THAT(_out, Not(HasSubstr("puttputt")));

	// The folder itself holds nothing but a sub-folder, so a scan without "recursive" finds no
	// game. For detect that is a warning and not an error, unlike auto-detect.
	EXPECT_TRUE(run("detect", {{"path", _tree.path("games")}}));
	EXPECT_EQ(_out, "WARNING: Vantrel could not find any game in @DIR@/games\n"
	                "WARNING: Consider using --recursive to search inside subdirectories\n");
	EXPECT_EQ(_err.getCode(), Common::kNoError);
}

// "loop" points back to the folder above it and "b" is a second way to reach "a". Following either
// would list marlock again or go round without end, so the count of lines shows that the game was
// reached once.
TEST_F(GameCommands, RecursiveScansEndOnLoopsAndSkipSymlinkedFolders) {
	put("games/a/marlock.000", "disk");
	_tree.link(_tree.path("games"), "games/a/loop");
	_tree.link(_tree.path("games/a"), "games/b");
	// The name fits a game's index file, but opening a FIFO for reading waits for a writer. A scan
	// that opened it would hang the test instead of failing it.
	ASSERT_EQ(mkfifo(_tree.path("games/a/monkey2.000").c_str(), 0644), 0);
	EXPECT_TRUE(run("detect", {{"path", _tree.path("games")}, {"recursive", "true"}}));
	EXPECT_EQ(std::count(_out.begin(), _out.end(), '\n'), 3) << _out;
	EXPECT_THAT(_out, HasSubstr("quarn:marlock"));
	EXPECT_THAT(_out, Not(HasSubstr("monkey2")));
}

TEST_F(GameCommands, AddWritesTargetsOnceAndListsThem) {
	put("games/marlock/marlock.000", "disk");
	EXPECT_TRUE(run("add", {{"path", _tree.path("games/marlock")}}));
	EXPECT_GOLDEN(_out, "add.txt");
	EXPECT_GOLDEN(config(), "add.ini");

	// The same folder again: nothing is added and the file is left alone.
	std::ofstream(_cfg, std::ios::app) << "; kept\n";
	EXPECT_TRUE(run("add", {{"path", _tree.path("games/marlock")}}));
	EXPECT_EQ(_out, "Found quarn:marlock, but has already been added, skipping\nAdded 0 games\n"
	                "Consider using --recursive to search inside subdirectories\n");
	EXPECT_THAT(readFile(_cfg), HasSubstr("; kept\n"));

	// Another copy suggests the same name, so it is taken for the one added.
	put("games/copy/marlock.000", "disk");
	EXPECT_TRUE(run("add", {{"path", _tree.path("games/copy")}}));
	EXPECT_THAT(_out, HasSubstr("Found quarn:marlock, but has already been added, skipping\nAdded 0 games\n"));

	// A game from a different index file has a name of its own, so this one is added and the
	// listings below have two targets to show.
	put("games/putt/puttputt.he0", "he");
	EXPECT_TRUE(run("add", {{"path", _tree.path("games/putt")}}));
	EXPECT_THAT(_out, HasSubstr("  Target:   puttputt\n"));

	EXPECT_TRUE(run("list-targets"));
	EXPECT_GOLDEN(_out, "list-targets.txt");
	EXPECT_TRUE(run("list-targets-json"));
	EXPECT_GOLDEN(_out, "list-targets.json");
	// When the golden file is being renewed, the comparison above holds the output against itself;
	// this check still catches broken JSON then.
	EXPECT_TRUE(validJson(_out));
}

TEST_F(GameCommands, AddMakesATargetOfEveryCandidateUnderItsSuggestedName) {
	struct Case {
		const char *file;
		std::string bytes;
		std::vector<std::string> targets; // in the order they are added
		int skipped;                      // candidates whose name was taken by an earlier one
	};
	const Case cases[] = {
	    // The Commodore 64 index, its fixed lists: the version-0 variants of the game, whose reader
	    // takes its magic number.
	    {"00.LFL",
	     std::string("\xCD\xFE", 2) + std::string(2000, '\0'),
	     {"maniac-2gs", "maniac-c64", "maniac-demo-c64"},
	     0},
	    // The CD, SE, Mac and SE Talkie variants all suggest the game id.
	    {"monkey.000", "index", {"monkey", "monkey-fm", "monkey-sega"}, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		// Each case has a folder of its own, so a scan sees one index file and the path check
		// below can tell the targets of the two cases apart.
		const std::string folder = std::string("games/") + c.file;
		put(folder + "/" + c.file, c.bytes);
		EXPECT_TRUE(run("add", {{"path", _tree.path(folder)}}));
		std::vector<std::string> added;
		// The label "  Target:   " is 12 characters long and the name runs from there to the
		// line's end. In "  Target:   monkey" at position 0 the line end is at 18, which leaves 18
		// - 0 - 12 = 6 characters.
		for (size_t at = _out.find("  Target:   "); at != std::string::npos; at = _out.find("  Target:   ", at + 1))
			added.push_back(_out.substr(at + 12, _out.find('\n', at) - at - 12));
		EXPECT_EQ(added, c.targets);
		const std::string skip = "but has already been added, skipping\n";
		size_t skips = 0;
		for (size_t at = _out.find(skip); at != std::string::npos; at = _out.find(skip, at + 1))
			++skips;
		EXPECT_EQ(skips, (size_t)c.skipped);
		// Looks in both places: the section must have reached the file, and the manager in memory
		// must hold the folder's path.
		for (const std::string &t : c.targets) {
			EXPECT_THAT(config(), HasSubstr("[" + t + "]\n"));
			EXPECT_EQ(ConfMan.getPath("path", t.c_str()), Common::Path(_tree.path(folder).c_str()));
		}

		// A second run finds every name taken.
		EXPECT_TRUE(run("add", {{"path", _tree.path(folder)}}));
		EXPECT_THAT(_out, HasSubstr("Added 0 games\n"));
	}
	// The targets of the first case are still there after the loop, as the configuration is not
	// reset between cases.
	EXPECT_EQ(ConfMan.get("extra", "maniac-c64"), "C64");
	EXPECT_EQ(ConfMan.get("platform", "maniac-c64"), "c64");
}

// The folder does hold a game, but not the one asked for: the output names both, and no target may
// be made for the found one.
TEST_F(GameCommands, AddWithAGameOptionOnlyAddsThatGame) {
	put("games/marlock/marlock.000", "disk");
	EXPECT_TRUE(run("add", {{"path", _tree.path("games/marlock")}, {"game", "quarn:monkey"}}));
	EXPECT_EQ(_out, "Found quarn:marlock, only adding quarn:monkey per --game option, ignoring...\nAdded 0 games\n"
	                "Consider using --recursive to search inside subdirectories\n");
	EXPECT_FALSE(ConfMan.hasGameDomain("marlock"));
}

// "zeta" is added before "alpha", yet "alpha" is listed first, so the listing sorts by name. The
// table turns the tab into "?" to keep its columns, while the JSON keeps it as an escape. "alpha"
// has a game id no engine knows and is still listed.
TEST_F(GameCommands, ListingsEscapeTheirTexts) {
	ConfMan.addGameDomain("zeta");
	ConfMan.set("description", "Quote \" and \\ and\ttab", "zeta");
	ConfMan.set("engineid", "quarn", "zeta");
	ConfMan.set("gameid", "monkey", "zeta");
	ConfMan.addGameDomain("alpha");
	ConfMan.set("gameid", "nosuchgame", "alpha");
	EXPECT_TRUE(run("list-targets"));
	EXPECT_EQ(_out, "Target               Description                                           \n"
	                "-------------------- ------------------------------------------------------\n"
	                "alpha                <Unknown game>\n"
	                "zeta                 Quote \" and \\ and?tab\n");
	EXPECT_TRUE(run("list-targets-json"));
	EXPECT_TRUE(validJson(_out)) << _out;
	EXPECT_THAT(_out, HasSubstr("\"description\": \"Quote \\\" and \\\\ and\\ttab\""));

	// No target belongs to this engine, so the two heading lines are what remains.
	EXPECT_TRUE(run("list-targets", {{"engine", "testengine"}}));
	EXPECT_EQ(std::count(_out.begin(), _out.end(), '\n'), 2);
}

TEST_F(GameCommands, GameAndEngineListings) {
	EXPECT_TRUE(run("list-games", {{"engine", "quarn"}}));
	EXPECT_GOLDEN(_out, "list-games.txt");
	EXPECT_TRUE(run("list-games-json"));
	EXPECT_TRUE(validJson(_out));
	// Checks the end of the list: a comma after the entry before, none after the last one.
	EXPECT_THAT(_out, HasSubstr(",\n  \"testengine:othergame\": \"Other Game\"\n}\n"));
	// An unknown engine is no error here; the table just has its two heading lines and no rows.
	EXPECT_TRUE(run("list-games", {{"engine", "nosuchengine"}}));
	EXPECT_EQ(std::count(_out.begin(), _out.end(), '\n'), 2);

	EXPECT_TRUE(run("list-engines"));
	EXPECT_EQ(_out, "Engine ID       Engine Name                                           \n"
	                "--------------- ------------------------------------------------------\n"
	                "quarn           QUARN [v0-v6 games]\n"
	                "testengine      Test engine\n");
	EXPECT_TRUE(run("list-engines-json"));
	EXPECT_EQ(_out, "{\n  \"quarn\": \"QUARN [v0-v6 games]\",\n  \"testengine\": \"Test engine\"\n}\n");

	// The engine is given as the value of a setting with the command's own name. "global" asks for
	// the flags that belong to no engine.
	EXPECT_TRUE(run("list-debugflags", {{"list-debugflags", "quarn"}}));
	EXPECT_GOLDEN(_out, "list-debugflags-quarn.txt");
	EXPECT_TRUE(run("list-debugflags", {{"list-debugflags", "global"}}));
	EXPECT_EQ(std::count(_out.begin(), _out.end(), '\n'), 9);
	EXPECT_THAT(_out, HasSubstr("detection       debug messages for advancedDetector\n"));
	EXPECT_TRUE(run("list-debugflags", {{"list-debugflags", "nope"}}));
	EXPECT_EQ(_out, "Cannot find engine nope\n");
	EXPECT_EQ(_err.getCode(), Common::kNoError);
}

// The total of 77 games is the 75 of quarn and 2 of the test engine, which adds no variants: 182
// is the count in both tables. A game or variant added to quarn's tables changes these figures and
// the golden file.
TEST_F(GameCommands, Stats) {
	ConfMan.addGameDomain("mi");
	ConfMan.set("engineid", "quarn", "mi");
	ConfMan.set("gameid", "monkey", "mi");
	EXPECT_TRUE(run("stats"));
	EXPECT_EQ(_out, "Engines         Games         Variants      Added targets\n"
	                "--------------- ------------- ------------- -------------\n"
	                "              2            77           182             1\n");
	EXPECT_TRUE(run("stats", {{"engine", "all"}}));
	EXPECT_GOLDEN(_out, "stats-all.txt");
	EXPECT_TRUE(run("stats", {{"engine", "quarn"}}));
	EXPECT_EQ(_out, "Engines         Games         Variants      Added targets\n"
	                "--------------- ------------- ------------- -------------\n"
	                "quarn                      75           182             1\n");
}

// Each target stands for one outcome: "mi2" has files that fit several variants, "nopath" has no
// path and "gone" has a path that does not exist. The skipped ones must stay in the configuration.
TEST_F(GameCommands, UpgradeTargetsFillsWhatIsUnknown) {
	put("games/mi2/monkey2.000", "index");
	ConfMan.addGameDomain("mi2");
	ConfMan.set("gameid", "monkey2", "mi2");
	ConfMan.set("path", _tree.path("games/mi2").c_str(), "mi2");
	// No "language", "platform" or "description": read as unknown.
	ConfMan.addGameDomain("nopath");
	ConfMan.set("gameid", "monkey", "nopath");
	ConfMan.addGameDomain("gone");
	ConfMan.set("gameid", "monkey", "gone");
	ConfMan.set("path", _tree.path("nonexistent").c_str(), "gone");
	EXPECT_TRUE(run("upgrade-targets"));
	EXPECT_THAT(_out, HasSubstr("Looking at target 'nopath', gameid 'monkey' ...\n ... no path specified, skipping\n"));
	EXPECT_THAT(_out, HasSubstr("Looking at target 'gone', gameid 'monkey' ...\n ... invalid path, skipping\n"));
	// monkey2.000 fits several monkey2 variants and none is the target's.
	EXPECT_THAT(_out,
	            HasSubstr("Looking at target 'mi2', gameid 'monkey2' ...\n ... detected multiple games, could not "
	                      "establish unique match, skipping\n"));
	EXPECT_THAT(config(), HasSubstr("[nopath]"));

	put("games/marlock/marlock.000", "disk");
	// This target has one match, and its game id is in capitals with no engine id. The upgrade
	// must find the game all the same, then write the id in its usual form and fill in the engine.
	ConfMan.addGameDomain("ml");
	ConfMan.set("gameid", "MARLOCK", "ml");
	ConfMan.set("path", _tree.path("games/marlock").c_str(), "ml");
	EXPECT_TRUE(run("upgrade-targets"));
	EXPECT_THAT(_out, HasSubstr("Looking at target 'ml', gameid 'MARLOCK' ...\n"
	                            "  -> update guioptions to 'midiPCSpk midiAdLib midiGM midiMt32 vga'\n"));
	EXPECT_EQ(ConfMan.get("engineid", "ml"), "quarn");
	EXPECT_EQ(ConfMan.get("gameid", "ml"), "marlock");
}

TEST_F(GameCommands, DetectorTest) {
	// With no targets configured the summary still comes, with every count at zero.
	EXPECT_TRUE(run("test-detector"));
	EXPECT_EQ(_out, "Detector test run: 0 fail, 0 success, 0 skipped, out of 0\n");

	put("games/marlock/marlock.000", "disk");
	ConfMan.addGameDomain("ml");
	ConfMan.set("gameid", "marlock", "ml");
	ConfMan.set("path", _tree.path("games/marlock").c_str(), "ml");
	// Points at marlock's files but claims to be another game, next to one target that is right
	// and one with no path.
	ConfMan.addGameDomain("wrong");
	ConfMan.set("gameid", "monkey", "wrong");
	ConfMan.set("path", _tree.path("games/marlock").c_str(), "wrong");
	ConfMan.addGameDomain("nopath");
	EXPECT_TRUE(run("test-detector"));
	EXPECT_GOLDEN(_out, "test-detector.txt");
}

// A found game replaces the command, so startup goes on as if the user had named it; its game id
// can then be read without naming a target.
TEST_F(GameCommands, AutoDetectStartsTheFirstGame) {
	put("games/marlock/marlock.000", "disk");
	EXPECT_FALSE(run("auto-detect", {{"path", _tree.path("games/marlock")}}));
	EXPECT_EQ(_command, "quarn:marlock");
	EXPECT_EQ(ConfMan.get("gameid"), "marlock");

	// The game lies one level further down, so this finds nothing and ends with the error for
	// missing game data.
	EXPECT_TRUE(run("auto-detect", {{"path", _tree.path("games")}}));
	EXPECT_EQ(_err.getCode(), Common::kNoGameDataFoundError);
	// Adding "recursive" does not make it start the game below: the command ends with a different
	// error.
	EXPECT_TRUE(run("auto-detect", {{"path", _tree.path("games")}, {"recursive", "true"}}));
	EXPECT_EQ(_err.getCode(), Common::kUnknownError);
}

TEST_F(GameCommands, Md5OfAFile) {
	put("data.bin", patternBytes(12000));
	EXPECT_TRUE(run("md5", {{"md5-path", _tree.path("data.bin")}}));
	EXPECT_GOLDEN(_out, "md5.txt");

	// The same number forms as the parser; a tail longer than the file hashes all of it.
	put("small.bin", patternBytes(100));
	// 0x10 is read as hexadecimal, so the first 16 of the 100 bytes are hashed.
	EXPECT_TRUE(run("md5", {{"md5-path", _tree.path("small.bin")}, {"md5-length", "0x10"}}));
	EXPECT_GOLDEN(_out, "md5-first16.txt");
	// A negative length counts from the end of the file; 5000 is more than the 100 bytes there
	// are.
	EXPECT_TRUE(run("md5", {{"md5-path", _tree.path("small.bin")}, {"md5-length", "-5000"}}));
	EXPECT_GOLDEN(_out, "md5-tail.txt");
	// The engine's length wins over md5-length.
	EXPECT_TRUE(run("md5", {{"md5-path", _tree.path("small.bin")}, {"md5-length", "7"}, {"md5-engine", "testengine"}}));
	// The 5000 comes from the test engine, not from the 7 given. The text tells the length asked
	// for, although the file has 100 bytes.
	EXPECT_THAT(_out, HasSubstr(" (first 5000 bytes)\n"));
}

TEST_F(GameCommands, Md5FailuresEndWithStatusOne) {
	EXPECT_TRUE(run("md5", {{"md5-path", _tree.path("games")}, {"md5-engine", "nosuchengine"}}));
	EXPECT_EQ(_err.getCode(), 1);
	// This message goes to the system's log, so it is looked for there and not in _out.
	EXPECT_THAT(StartupTest::warningsOf(_system),
	            testing::Contains("'nosuchengine' is an invalid engine ID. Use the --list-engines command to list "
	                              "supported engine IDs"));
	// A folder or a FIFO cannot be hashed.
	ASSERT_EQ(mkfifo(_tree.path("fifo").c_str(), 0644), 0);
	for (const char *name : {"games", "fifo"}) {
		EXPECT_TRUE(run("md5", {{"md5-path", _tree.path(name)}, {"exit", "false"}}));
		EXPECT_EQ(_out, "Usage : --md5 --md5-path=<PATH> [--md5-length=NUM]\n");
		EXPECT_EQ(_err.getCode(), 1);
	}
	const std::string missing = _tree.path("missing.bin");
	// A missing file makes the command end the whole process with status 1. It runs in a child so
	// that the test program survives, and the child's status and output are checked instead.
	StartupTest::ChildResult r = StartupTest::runInChild([&] {
		Common::String command("md5");
		Common::StringMap settings;
		settings["md5-path"] = missing.c_str();
		Common::Error err;
		Base::processSettings(command, settings, err);
	});
	EXPECT_EQ(r.status, 1);
	// The message gives the file's name without its folder, so no "@DIR@" is needed here.
	EXPECT_THAT(r.out, HasSubstr("File 'missing.bin' does not exist"));
}

// Wraps 3000 bytes as the data fork of a MacBinary file that has no resource fork.
TEST_F(GameCommands, Md5macOfAMacBinaryFile) {
	const std::string data = patternBytes(3000);
	Common::MemoryReadStream dataFork((const byte *)data.data(), data.size());
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::FinderInfo info;
	Common::MacResManager::writeMacBinary(&out, &dataFork, nullptr, "Game Data", info, nullptr, nullptr);
	put("Game Data.bin", std::string((const char *)out.getData(), out.size()));
	// The path is given without ".bin", although the file on disk has it: finding the wrapped form
	// is the command's task.
	EXPECT_TRUE(run("md5mac", {{"md5-path", _tree.path("Game Data")}, {"md5-length", "0"}}));
	EXPECT_GOLDEN(_out, "md5mac.txt");
	EXPECT_TRUE(run("md5mac", {{"md5-path", _tree.path("Nothing Here")}, {"md5-length", "0"}}));
	EXPECT_EQ(_out, "Mac resource file '@DIR@/Nothing Here' not found or could not be open\n");
}

} // namespace

namespace {

using StartupTest::quarnSave;

// The base's save file manager and "saves" are the same object, so what a test puts into "saves"
// is what the commands find. The second pointer keeps the full type, with its put().
class SavesSystem : public StartupTest::StartupSystem {
public:
	SavesSystem() { _savefileManager = saves = new TestSupport::MemorySaveFileManager(); }
	TestSupport::MemorySaveFileManager *saves;
};

using StartupTest::engineScript;

// The base class's members are built first, so this second scope is set up after the first and
// makes _savesSystem the current system. It is also the first to end, before the base's scope and
// system go.
class ListSaves : public GameCommands {
protected:
	SavesSystem _savesSystem;
	StartupTest::SystemScope _savesScope{&_savesSystem};

	// The base's SetUp gives the file name to _system, which is not the current system here.
	// _savesSystem therefore needs the same name before the base loads the configuration.
	void SetUp() override {
		_savesSystem.configFile = _tree.path("vantrel.ini");
		GameCommands::SetUp();
	}

	// Sets no path: these listings are made from the save files and the target's ids, without any
	// game files.
	void addTarget(const char *name, const char *engineId, const char *gameId) {
		ConfMan.addGameDomain(name);
		ConfMan.set("engineid", engineId, name);
		ConfMan.set("gameid", gameId, name);
	}
};

TEST_F(ListSaves, EveryTargetWithSavesIsListedInSlotOrder) {
	EXPECT_TRUE(run("list-saves"));
	EXPECT_EQ(_out, "No save states could be found.\n");
	EXPECT_EQ(_err.getCode(), Common::kNoError);
	EXPECT_GE(_savesSystem.initCount, 1) << "the backend brings the save files";

	addTarget("monkey", "quarn", "monkey");
	addTarget("tentacle", "quarn", "tentacle");
	addTarget("test", "testengine", "testgame"); // its engine lists no saves: skipped
	// Slot 3 is stored before slot 1, so the order expected below cannot come from the order of
	// storing.
	_savesSystem.saves->put("monkey.s03", quarnSave("three"));
	_savesSystem.saves->put("monkey.s01", quarnSave("one"));
	// The escape ends at the "t", which is no hexadecimal digit, so the text holds the single
	// control character 1. The table shows it as "?".
	_savesSystem.saves->put("tentacle.s02", quarnSave("bell\x01tower"));
	ConfMan.setActiveDomain("test");
	// The script is shared by the whole process, so the flag is put back right after the run; left
	// on, it would change later tests.
	engineScript().listsNoSaves = true;
	EXPECT_TRUE(run("list-saves"));
	engineScript().listsNoSaves = false;
	const std::string monkey = "Save states for target 'monkey' (gameid 'quarn:monkey'):\n"
	                           "  Slot Description                                           \n"
	                           "  ---- ------------------------------------------------------\n"
	                           "  1    one\n"
	                           "  3    three\n";
	const std::string tentacle = "Save states for target 'tentacle' (gameid 'quarn:tentacle'):\n"
	                             "  Slot Description                                           \n"
	                             "  ---- ------------------------------------------------------\n"
	                             "  2    bell?tower\n";
	// Targets come in the configuration's order, a blank line between them.
	EXPECT_TRUE(_out == monkey + "\n" + tentacle || _out == tentacle + "\n" + monkey) << _out;
	// The listing has to make each target active in turn to ask its engine, so the one active
	// before must be restored.
	EXPECT_EQ(ConfMan.getActiveDomainName(), "test") << "the active target comes back";
}

TEST_F(ListSaves, ASaveTheEngineWroteIsListed) {
	addTarget("monkey", "quarn", "monkey");
	ConfMan.setActiveDomain("monkey");
	{
		// Filled in by hand with just what saving needs, in place of a detection run over real
		// files.
		Quarn::DetectorResult record;
		record.game.gameid = "monkey";
		record.game.id = Quarn::GID_MONKEY;
		record.game.version = 5;
		record.game.platform = Common::kPlatformDOS;
		record.fp.pattern = "monkey.%03d";
		record.fp.genMethod = Quarn::kGenDiskNumber;
		// The engine gets the same system as the commands, so its save lands in the store that
		// list-saves reads. The block ends the engine's life before the listing runs.
		Quarn::QuarnEngine_v5 vm(&_savesSystem, record);
		vm._saveLoadDescription = "Written by the engine";
		Common::String fileName;
		ASSERT_TRUE(vm.saveState(4, false, fileName));
		// Slot 4 becomes ".s04", with two digits, behind the target's name; the listing has to
		// turn that back into 4.
		EXPECT_EQ(fileName, "monkey.s04");
	}
	EXPECT_TRUE(run("list-saves", {{"game", "monkey"}}));
	EXPECT_EQ(_out, "Save states for target 'monkey' (gameid 'quarn:monkey'):\n"
	                "  Slot Description                                           \n"
	                "  ---- ------------------------------------------------------\n"
	                "  4    Written by the engine\n");
}

// A named target without saves is an answer and no error, while an engine that cannot list saves
// is an error.
TEST_F(ListSaves, ANamedGameIsListedOrRefused) {
	addTarget("monkey", "quarn", "monkey");
	EXPECT_TRUE(run("list-saves", {{"game", "monkey"}}));
	EXPECT_EQ(_out, "There are no save states for target 'monkey' (gameid 'quarn:monkey'):\n");
	EXPECT_EQ(_err.getCode(), Common::kNoError);

	// No target of that name: a temporary one is made for the game, whose engine lists no saves.
	engineScript().listsNoSaves = true;
	EXPECT_TRUE(run("list-saves", {{"game", "testgame"}}));
	engineScript().listsNoSaves = false;
	EXPECT_EQ(_err.getCode(), Common::kEnginePluginNotSupportSaves);
	// The reason is carried by the error and nothing is printed; the temporary target has the
	// game's name.
	EXPECT_EQ(_err.getDesc(), "Engine plugin does not support saved games (target 'testgame', gameid "
	                          "'testengine:testgame')");
	EXPECT_EQ(_out, "");
}

} // namespace
