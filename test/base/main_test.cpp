// The main routine run in a child process on a test system: starting a target with a test
// engine, its error paths, chained games, the commands that end the program, and the
// questions and settings of start-up.
#include "base/main.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing::Not;

// A test writes an ini file into a fresh temporary folder, and run() calls vantrel_main in a child
// process, so the system, plug-ins and engine script set up there end with that child. What the
// parent can judge is the exit status, the captured output and the files left in the folder. After
// vantrel_main returns, the child prints its records as bracketed lines, which the tests match as
// text. The configuration file stays between two runs of one test, so a second run starts from
// what the first one left unless the test writes it anew.
class MainTest : public testing::Test {
protected:
	void SetUp() override {
		// mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
		// a pointer to a literal.
		char tmpl[] = "/tmp/vantrel-main-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_dir = tmpl;
		// target() names this folder as the game's path; the plain file made next stands in where
		// a path must exist without being a directory.
		ASSERT_EQ(mkdir((_dir + "/game").c_str(), 0755), 0);
		std::ofstream(_dir + "/file") << "x";
		// Only the name is set here. A test that never calls writeConfig() starts the program
		// without a configuration file.
		_cfg = _dir + "/vantrel.ini";
	}
	void TearDown() override { ASSERT_EQ(system(("rm -rf '" + _dir + "'").c_str()), 0); }

	// The temporary stream closes at the end of the statement, so the text is on disk before a
	// child starts. Earlier contents are replaced.
	void writeConfig(const std::string &text) { std::ofstream(_cfg) << text; }
	std::string readConfig() const {
		std::ifstream in(_cfg);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
	// The result ends with a newline as long as extra is empty or ends with one, so sections can
	// be joined: target("first", "") + target("second", "") gives two complete targets.
	std::string target(const std::string &name, const std::string &extra) const {
		return "[" + name + "]\nengineid=testengine\ngameid=testgame\npath=" + _dir + "/game\n" + extra;
	}

	// Runs vantrel_main with these arguments in a child; the child reports the engine's runs.
	StartupTest::ChildResult run(const std::vector<std::string> &args,
	                             const std::function<void(StartupTest::StartupSystem &)> &prepare = nullptr) {
		const std::string cfg = _cfg;
		return StartupTest::runInChild([&]() {
			// Not deleted, as the report below still reads it after vantrel_main returns and the
			// child then ends at once.
			StartupTest::StartupSystem *system = new StartupTest::StartupSystem();
			system->configFile = cfg;
			// This comes before g_system is set and the plug-in provider is added, so a prepare
			// function must work through its argument.
			if (prepare)
				prepare(*system);
			g_system = system;
			PluginMan.addPluginProvider(new StartupTest::TestPluginProvider());
			// The pointers borrow the strings of args, which outlive the call; the first entry is
			// the program's name.
			std::vector<const char *> argv = {"vantrel"};
			for (const std::string &a : args)
				argv.push_back(a.c_str());
			// The status is held back until the report is printed, then becomes the child's exit
			// code.
			int status = vantrel_main((int)argv.size(), argv.data());
			for (const std::string &r : StartupTest::engineScript().runs)
				printf("[run %s]\n", r.c_str());
			// Events are printed after all the runs, so the order of the lines is that of the
			// report: "[run mygame:-1]" stands before "[engineInit]" whichever came first in time.
			for (const std::string &e : system->events)
				printf("[%s]\n", e.c_str());
			// Without a key mapper no such line appears; a test that looks for it must install one
			// in prepare.
			if (Common::Keymapper *keymapper = system->eventManager().keymapper)
				printf("[after: %s %s]\n", keymapper->getKeymap("test-global") ? "global" : "no-global",
				       keymapper->getKeymap("test-game") ? "game" : "no-game");
			// Printed only for a count above zero, so a missing line means that no deletion was
			// recorded.
			if (StartupTest::engineScript().deletes)
				printf("[deleted %d]\n", StartupTest::engineScript().deletes);
			if (Common::TextToSpeechManager *tts = system->getTextToSpeechManager())
				printf("[speech rate %d]\n", (int)tts->getSpeechRate());
			// _exit does not flush the stdio buffers; without this the report could be lost.
			fflush(nullptr);
			_exit(status);
		});
	}

	std::string _dir, _cfg;
};

TEST_F(MainTest, ATargetOnTheCommandLineRunsItsEngineAndEnds) {
	writeConfig(target("mygame", "description=My Game\n"));
	StartupTest::ChildResult r = run({"-c", _cfg, "mygame"});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, HasSubstr("User picked target 'mygame' (engine ID 'testengine', game ID 'testgame')...\n"));
	// The engine runs once between the backend's two calls, and is deleted.
	EXPECT_THAT(r.out, HasSubstr("[run mygame:-1]\n[engineInit]\n[engineDone]\n[deleted 1]\n"));
	EXPECT_THAT(r.out, Not(HasSubstr("launcher")));
	// The child saved these settings itself; the test's own configuration held neither.
	EXPECT_THAT(readConfig(), HasSubstr("lastselectedgame=mygame"));
	EXPECT_THAT(readConfig(), HasSubstr("versioninfo=2026.4.0"));
}

// The rows go from an empty ID through an unknown engine and unusable paths to an engine that
// finds no game data. The log names the exact cause, while the dialog may be vaguer: both empty
// IDs show "Unknown error".
TEST_F(MainTest, FailedStartsShowTheirErrorAndGoBackToTheLauncher) {
	struct Row {
		std::string config;
		std::string warning;
		std::string dialog;
	} rows[] = {
	    {"[t]\ngameid=testgame\nengineid=\n", "WARNING: The engine ID is not set for target 't'!\n",
	     "Error running game: Unknown error\n"},
	    {"[t]\nengineid=testengine\ngameid=\n", "WARNING: The game ID is not set for target 't'!\n",
	     "Error running game: Unknown error\n"},
	    {"[t]\nengineid=nosuch\ngameid=x\n",
	     "WARNING: 'nosuch' is an invalid engine ID. Use the --list-engines command to list supported engine IDs!\n",
	     "Error running game: Could not find suitable engine plugin\n"},
	    {"[t]\nengineid=testengine\ngameid=testgame\npath=" + _dir + "/file\n",
	     "WARNING: testengine failed to instantiate engine: Path not a directory (target 't', path '" + _dir +
	         "/file')!\n",
	     "Error running game: Path not a directory\n"},
	    {"[t]\nengineid=testengine\ngameid=testgame\npath=" + _dir + "/missing\n",
	     "WARNING: testengine failed to instantiate engine: Path does not exist (target 't', path '" + _dir +
	         "/missing')!\n",
	     "Error running game: Path does not exist\n"},
	    {"[t]\nengineid=quarn\ngameid=monkey\npath=" + _dir + "/game\n",
	     "WARNING: quarn failed to instantiate engine: Game data not found (target 't', path '" + _dir + "/game')!\n",
	     "Error running game: Game data not found\n"},
	};
	for (const Row &row : rows) {
		writeConfig(row.config);
		StartupTest::ChildResult r = run({"-c", _cfg, "t"});
		// Without a launcher to go back to, the failure ends the program.
		EXPECT_EQ(r.status, 1);
		// The leading newline requires the message to start a line of its own, after some earlier
		// output.
		EXPECT_THAT(r.out, HasSubstr("\nUser picked target 't'"));
		EXPECT_THAT(r.out, HasSubstr(row.warning));
		EXPECT_THAT(r.out, HasSubstr(row.dialog));
		// A game was given: the error's line is the last word, not the launcher's.
		EXPECT_THAT(r.out, Not(HasSubstr("launcher needs a window"))) << row.config;
		EXPECT_THAT(r.out, Not(HasSubstr("[run")));
	}
}

// What a game changes of the speech settings stays with the game.
TEST_F(MainTest, AGameSpeaksInAStateOfItsOwn) {
	// The rate is 10 before the start, the game reads 10 and sets 99, and after its end the report
	// must read 10 again.
	writeConfig(target("mygame", ""));
	StartupTest::ChildResult r = run({"-c", _cfg, "mygame"}, [](StartupTest::StartupSystem &system) {
		Common::TextToSpeechManager &tts = system.installSpeech();
		tts.setSpeechRate(10);
		StartupTest::engineScript().duringRun = [&tts] {
			printf("[rate in the game %d]\n", (int)tts.getSpeechRate());
			tts.setSpeechRate(99);
		};
	});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, HasSubstr("[rate in the game 10]"));
	EXPECT_THAT(r.out, HasSubstr("[speech rate 10]"));
}

TEST_F(MainTest, ChainedGamesFollowWithTheirSaveSlots) {
	writeConfig(target("first", "") + target("second", "") + target("third", "") +
	            "[vantrel]\ngui_return_to_launcher_at_exit=true\n");
	StartupTest::ChildResult r = run({"-c", _cfg, "first"}, [](StartupTest::StartupSystem &) {
		// Together with the setting above, this sends the last game back to the launcher, which
		// can only print its line here and end with status 0.
		StartupTest::engineScript().returnToLauncher = true;
		StartupTest::engineScript().chain = {{"second", 4}, {"third", -1}};
	});
	EXPECT_EQ(r.status, 0);
	// The first game was started without a slot and records -1; the second gets slot 4 from the
	// chain, and the third is chained with -1.
	EXPECT_THAT(r.out, HasSubstr("[run first:-1]\n[run second:4]\n[run third:-1]\n"));
	EXPECT_THAT(r.out, HasSubstr("No game was given and the launcher needs a window"));
}

TEST_F(MainTest, AGameThatCannotReturnToTheLauncherEndsTheProgram) {
	// The setting asks for the launcher, but the engine lacks the feature.
	writeConfig(target("first", "") + "[vantrel]\ngui_return_to_launcher_at_exit=true\n");
	// Three endings of one game under the same settings: a normal end gives 0 and no launcher
	// line, a cancel gives 0 with that line, and a read error gives 1 with the error's text.
	StartupTest::ChildResult r = run({"-c", _cfg, "first"});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, Not(HasSubstr("launcher needs a window")));

	// A user cancel shows no error and returns to the launcher.
	r = run({"-c", _cfg, "first"},
	        [](StartupTest::StartupSystem &) { StartupTest::engineScript().result = Common::kUserCanceled; });
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, Not(HasSubstr("Error running game")));
	EXPECT_THAT(r.out, HasSubstr("launcher needs a window"));

	// A game that ends with an error is a failure like one that does not start.
	r = run({"-c", _cfg, "first"},
	        [](StartupTest::StartupSystem &) { StartupTest::engineScript().result = Common::kReadingFailed; });
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.out, HasSubstr("[run first:-1]\n"));
	EXPECT_THAT(r.out, HasSubstr("Error running game: "));
	EXPECT_THAT(r.out, Not(HasSubstr("launcher needs a window")));
}

TEST_F(MainTest, WithoutATargetOneLineSaysTheLauncherIsMissing) {
	StartupTest::ChildResult r = run({"-c", _cfg});
	EXPECT_EQ(r.status, 0);
	// The whole output is compared, so any further warning at start-up fails this test. The first
	// line appears because no configuration was written.
	EXPECT_EQ(r.out, "Creating configuration file: " + _cfg +
	                     "\nNo game was given and the launcher needs a window: start a game with vantrel "
	                     "TARGET\n");
}

TEST_F(MainTest, DumpingAllDialogsRunsNoGame) {
	writeConfig(target("mygame", ""));
	// The pictures go into "snapshots" in the current folder.
	const std::string dir = _dir;
	StartupTest::ChildResult r = run({"-c", _cfg, "--dump-all-dialogs", "mygame"}, [&](StartupTest::StartupSystem &) {
		// The folder changes in the child only. Status 99 tells a failed preparation from a result
		// of the program.
		if (chdir(dir.c_str()) != 0)
			_exit(99);
	});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, Not(HasSubstr("[run")));
	EXPECT_THAT(r.out, Not(HasSubstr("launcher")));
	EXPECT_THAT(r.out, HasSubstr("ALL DIALOGS DUMPED"));
	struct stat st;
	EXPECT_EQ(stat((_dir + "/snapshots").c_str(), &st), 0);
	// The global options too, on a backend without a key mapper.
	int options = 0;
	if (DIR *d = opendir((_dir + "/snapshots").c_str())) {
		// A search from position 0 backwards can match only at the start of the name, so a file
		// adds one when it begins with the prefix, and "." adds nothing.
		while (dirent *e = readdir(d))
			options += std::string(e->d_name).rfind("GlobalOptionDialog-", 0) == 0;
		closedir(d);
	}
	// If the folder cannot be opened the count stays 0 and this check fails too.
	EXPECT_GT(options, 0);
	// "--no-dump-all-dialogs" is a switch that is off.
	r = run({"-c", _cfg, "--no-dump-all-dialogs", "mygame"});
	EXPECT_THAT(r.out, HasSubstr("[run mygame"));
}

TEST_F(MainTest, ACommandEndsTheProgramWithItsCode) {
	StartupTest::ChildResult r = run({"-c", _cfg, "--auto-detect", "--recursive"});
	EXPECT_EQ(r.status, 17);
	EXPECT_THAT(r.out, HasSubstr("ERROR: Autodetection not supported with --recursive"));
	r = run({"-c", _cfg, "--version"});
	EXPECT_EQ(r.status, 0);
}

TEST_F(MainTest, TheRealCommandLineWinsOverTheSystemsStartArguments) {
	// The command line holds an option but no command, so the system's "--version" still takes
	// effect; the backend line is the sign that it ran.
	StartupTest::ChildResult r = run({"-c", _cfg}, [](StartupTest::StartupSystem &s) { s.startArgs = {"--version"}; });
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, HasSubstr("Using SDL backend"));
	r = run({"-c", _cfg, "--auto-detect", "--recursive"},
	        [](StartupTest::StartupSystem &s) { s.startArgs = {"--version"}; });
	// Now the command line has a command of its own, and its code 17 comes back instead of the
	// version text.
	EXPECT_EQ(r.status, 17);
	EXPECT_THAT(r.out, Not(HasSubstr("Using SDL backend")));
	// A bad start argument is a usage error like one typed.
	r = run({"-c", _cfg}, [](StartupTest::StartupSystem &s) { s.startArgs = {"--bogus"}; });
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.out, HasSubstr("vantrel: Unrecognized option '--bogus'"));
}

TEST_F(MainTest, GlobalKeymapsAtStartAndGameKeymapsOnlyWhileTheGameRuns) {
	writeConfig(target("mygame", ""));
	StartupTest::ChildResult r = run({"-c", _cfg, "mygame"}, [](StartupTest::StartupSystem &s) {
		// Set before the start so that the program finds it when it adds the global keymap; the
		// report reads it again after the game.
		s.eventManager().keymapper = new Common::Keymapper(&s.eventManager());
		s.withGlobalKeymap = true;
		StartupTest::engineScript().withGameKeymap = true;
	});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, HasSubstr("[run mygame:-1 game-keymap]"));
	EXPECT_THAT(r.out, HasSubstr("[after: global no-game]"));
}

TEST_F(MainTest, ABadConfigurationIsKeptUnlessTheUserAgreesAndThenBackedUp) {
	const std::string bad = "[vantrel\nthis is not a setting\n";
	writeConfig(bad);
	StartupTest::ChildResult r = run({"-c", _cfg});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.out, HasSubstr("Bad config file format. overwrite? No console to answer on"));
	// Without an answer the broken file must stay exactly as it was.
	EXPECT_EQ(readConfig(), bad);

	// A console answers "yes": the old file is saved beside it first.
	std::ofstream(_cfg + ".bak") << "an older backup";
	r = run({"-c", _cfg, "-x"}, [](StartupTest::StartupSystem &) {
		// A pseudo-terminal gives the child a console to be asked on, even when the tests run
		// without one.
		int master, slave;
		if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
			_exit(99);
		// The answer is written before the question is asked; the terminal keeps the line until
		// the program reads it.
		if (write(master, "yes\n", 4) != 4)
			_exit(98);
		// The master side stays open, as closing it would hang up the terminal.
		dup2(slave, STDIN_FILENO);
	});
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_THAT(r.out, HasSubstr("The old configuration file was saved as '" + _cfg + ".bak-1'"));
	// The name ".bak" is already taken by the older backup, so the copy goes to the next free
	// name.
	std::ifstream saved(_cfg + ".bak-1");
	std::stringstream s;
	s << saved.rdbuf();
	EXPECT_EQ(s.str(), bad);
	// The broken text has "[vantrel" without its closing bracket, so this match can come only from
	// a newly written file.
	EXPECT_THAT(readConfig(), HasSubstr("[vantrel]"));
}

TEST_F(MainTest, StartUpSettingsFromTheCommandLine) {
	// The session values are reported from inside the engine run.
	writeConfig(target("mygame", ""));
	StartupTest::ChildResult r =
	    run({"-c", _cfg, "-d3", "-g", "2x", "-e", "nodevice", "--no-dump-midi", "mygame"},
	        [](StartupTest::StartupSystem &) {
		        // The run's line lists these keys with their values in this order, as seen while
		        // the game runs.
		        StartupTest::engineScript().probe = {"gfx_mode", "scaler", "scale_factor", "music_driver", "dump_midi"};
	        });
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, HasSubstr("Debuglevel (from command line): 3\n"));
	EXPECT_THAT(r.out, HasSubstr("WARNING: Unrecognized music driver 'nodevice'. Switching to default device!\n"));
	EXPECT_THAT(r.out, Not(HasSubstr("Unrecognized graphics mode")));
	// The level given with -d3 holds for this session and must not reach the saved file.
	EXPECT_THAT(readConfig(), Not(HasSubstr("debuglevel")));
	// The legacy mode names a scaler and factor for the session; the graphics mode stays "default".
	EXPECT_THAT(r.out, HasSubstr("[run mygame:-1 gfx_mode=default scaler=normal scale_factor=2 music_driver=auto "
	                             "dump_midi=false]"));

	r = run({"-c", _cfg, "-g", "fancy"});
	EXPECT_THAT(r.out, HasSubstr("WARNING: Unrecognized graphics mode 'fancy'. Switching to default mode!\n"));
}

} // namespace
