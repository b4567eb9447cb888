// The real program, started as a user starts it: SDL's dummy drivers, a temporary home and
// XDG folders, each run under timeout.
#ifdef VANTREL_PROGRAM

#include "test/base/startup_support.h"
#include "test/support/outside_tool.h"
#include "test/support/unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using testing::HasSubstr;

class ProgramTest : public testing::Test {
protected:
	void SetUp() override {
		char tmpl[] = "/tmp/vantrel-e2e-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_root = tmpl;
		for (const char *dir : {"/home", "/config", "/config/vantrel", "/data", "/cache", "/game"})
			ASSERT_EQ(mkdir((_root + dir).c_str(), 0755), 0) << dir;
		_ini = _root + "/config/vantrel/vantrel.ini";
		writeConfig("");
		// The program's translations beside it, as installed: the global keymap's texts are
		// translated at start.
		std::ifstream dat(VANTREL_SOURCE_DIR "/dists/translations.dat", std::ios::binary);
		std::ofstream(_root + "/translations.dat", std::ios::binary) << dat.rdbuf();
	}
	void TearDown() override { ASSERT_EQ(system(("rm -rf '" + _root + "'").c_str()), 0); }

	void writeConfig(const std::string &text) { std::ofstream(_ini) << text; }
	std::string readConfig() const {
		std::ifstream in(_ini);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}

	// Runs the program under timeout in the temporary folders; stdin is /dev/null. With a
	// marker, the program gets SIGTERM once its output holds it.
	StartupTest::ChildResult program(const std::vector<std::string> &args, bool withStderr = true,
	                                 const std::string &quitMarker = std::string()) {
		const std::string root = _root;
		auto start = [&]() {
			if (!withStderr) {
				int null = open("/dev/null", O_WRONLY);
				dup2(null, STDERR_FILENO);
			}
			int in = open("/dev/null", O_RDONLY);
			dup2(in, STDIN_FILENO);
			if (chdir(root.c_str()) != 0)
				_exit(97);
			std::vector<std::string> env = {"HOME=" + root + "/home",
			                                "XDG_CONFIG_HOME=" + root + "/config",
			                                "XDG_DATA_HOME=" + root + "/data",
			                                "XDG_CACHE_HOME=" + root + "/cache",
			                                "SDL_VIDEODRIVER=dummy",
			                                "SDL_AUDIODRIVER=dummy",
			                                "PATH=/usr/bin:/bin",
			                                "ASAN_OPTIONS=detect_leaks=1"};
			for (const std::string &extra : _env) {
				// A name without a value unsets it.
				const size_t equals = extra.find('=');
				const std::string key = equals == std::string::npos ? extra + "=" : extra.substr(0, equals + 1);
				env.erase(std::remove_if(env.begin(), env.end(),
				                         [&](const std::string &e) { return e.compare(0, key.size(), key) == 0; }),
				          env.end());
				if (equals != std::string::npos)
					env.push_back(extra);
			}
			// A program deaf to the signal is killed 10 s after it.
			std::vector<std::string> argv = {"timeout", "--kill-after=10", "60", _binary};
			argv.insert(argv.end(), args.begin(), args.end());
			StartupTest::execProgram("/usr/bin/timeout", argv, env);
		};
		if (quitMarker.empty())
			return StartupTest::runInChild(start);
		return StartupTest::runInChildSignalledAt(start, quitMarker, SIGTERM);
	}

	std::string _root, _ini;
	std::vector<std::string> _env; // added to, overriding or ("NAME" alone) unsetting the program's environment
	std::string _binary = VANTREL_PROGRAM;
};

TEST_F(ProgramTest, VersionAndHelp) {
	StartupTest::ChildResult r = program({"--version"});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, testing::MatchesRegex("Vantrel 2026\\.4\\.0[^\n]* \\([^\n]*\\)\nUsing SDL backend with SDL "
	                                         "[0-9]+\\.[0-9]+\\.[0-9]+\nFeatures compiled in: RGB SDL2 OpenGL \\(with "
	                                         "shaders\\) \n"));

	r = program({"--help"});
	EXPECT_EQ(r.status, 0);
	std::ifstream in(VANTREL_TEST_DATA_DIR "/fixtures/base/help.txt");
	std::stringstream golden;
	golden << in.rdbuf();
	EXPECT_EQ(r.out, golden.str());
}

TEST_F(ProgramTest, ListThemesNamesTheBuiltinOneFirstThenThoseOnTheThemePath) {
	const std::string themes = _root + "/data/themes";
	ASSERT_EQ(system(("mkdir -p '" + themes + "/green'").c_str()), 0);
	std::ofstream(themes + "/green/THEMERC") << "[VANTREL_STX0.9.24:Green]\n";
	std::ofstream(themes + "/green/green.stx") << "<?xml version = '1.0'?><render_info/>\n";
	// A theme of another format version is left out.
	ASSERT_EQ(system(("mkdir -p '" + themes + "/old'").c_str()), 0);
	std::ofstream(themes + "/old/THEMERC") << "[VANTREL_STX0.8:Old]\n";
	const std::string header = "Theme          Description\n"
	                           "-------------- ------------------------------------------------\n"
	                           "builtin        Vantrel Classic Theme (Builtin Version)\n";
	// The default theme the build made, found on the search path after the scanned folders.
	const std::string shipped = "zudidadidiziraz Vantrel Classic Theme\n";

	// A theme folder is listed once, whether the file or the command line names the theme path.
	writeConfig("[vantrel]\nthemepath=" + themes + "\n");
	StartupTest::ChildResult r = program({"--list-themes"}, false);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, header + "green-unpacked Green (unpacked)\n" + shipped);
	writeConfig("");
	r = program({"--themepath=" + themes, "--list-themes"}, false);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, header + "green-unpacked Green (unpacked)\n" + shipped);

	// Without a theme path nor a "gui/themes" folder, the built-in theme and the shipped one.
	r = program({"--list-themes"}, false);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, header + shipped);
}

TEST_F(ProgramTest, WithoutATargetOneLineAndStatusZero) {
	StartupTest::ChildResult r = program({});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "No game was given and the launcher needs a window: start a game with vantrel TARGET\n");
}

// SDL's video starts before the command line is read: a driver that cannot start ends every
// run, --version too.
TEST_F(ProgramTest, VideoThatCannotStartEndsTheProgramWithItsReason) {
	_env = {"SDL_VIDEODRIVER=bogus"};
	for (const std::vector<std::string> &args : {std::vector<std::string>{"--version"}, std::vector<std::string>{}}) {
		StartupTest::ChildResult r = program(args);
		EXPECT_EQ(r.status, 1) << r.out;
		EXPECT_EQ(r.out, "Could not initialize SDL: bogus not available!\n");
	}
}

// Without a display SDL falls back by itself to a driver that shows nothing: the program says
// so and ends, as with the dummy driver, instead of waiting in a window nobody sees.
TEST_F(ProgramTest, WithoutADisplayTheProgramSaysWhyAndEnds) {
	// The fallback's EGL probe leaks in the GL libraries, outside any module a suppression names,
	// and may say on stderr that it found no runtime folder.
	_env = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "ASAN_OPTIONS=detect_leaks=0"};
	StartupTest::ChildResult r = program({});
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_THAT(r.out, HasSubstr("No game was given and the launcher needs a window: start a game with vantrel "
	                             "TARGET\n"));

	// A game's error is a console line too, not a box waiting for an answer.
	writeConfig("[monkey]\nengineid=quarn\ngameid=monkey\npath=" + _root + "/game\n");
	r = program({"monkey"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.out, HasSubstr("Error running game: Game data not found"));
}

TEST_F(ProgramTest, AMissingConfigurationFolderIsMadeAndTheFileSaved) {
	ASSERT_EQ(system(("rm -rf '" + _root + "/config'").c_str()), 0);
	std::ofstream(_root + "/game/marlock.000") << "disk";
	StartupTest::ChildResult r = program({"--add", "--path=" + _root + "/game"});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, testing::Not(HasSubstr("Unable to write configuration file")));
	EXPECT_THAT(readConfig(), HasSubstr("[marlock]\n"));
	for (const char *folder : {"/config", "/config/vantrel"}) {
		struct stat st;
		ASSERT_EQ(stat((_root + folder).c_str(), &st), 0) << folder;
		EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
	}
}

TEST_F(ProgramTest, UsageErrorsEndWithStatusOne) {
	StartupTest::ChildResult r = program({"--bogus"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "vantrel: Unrecognized option '--bogus'\nUsage: vantrel [OPTIONS]... [GAME]\n\n"
	                 "Try 'vantrel --help' for more options.\n");
	r = program({"--logfile=/dev/null"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.out, HasSubstr("--logfile: '/dev/null' is not a regular file"));
}

TEST_F(ProgramTest, AnAdventureTargetWithoutItsDataSaysSoAndTheProgramEnds) {
	writeConfig("[monkey]\nengineid=quarn\ngameid=monkey\npath=" + _root + "/game\n");
	StartupTest::ChildResult r = program({"monkey"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.out, HasSubstr("User picked target 'monkey' (engine ID 'quarn', game ID 'monkey')...\n"));
	EXPECT_THAT(r.out, HasSubstr("Error running game: Game data not found"));
	EXPECT_THAT(r.out, testing::Not(HasSubstr("launcher needs a window")));
	EXPECT_THAT(readConfig(), HasSubstr("lastselectedgame=monkey"));
}

TEST_F(ProgramTest, ASyntheticGameStartsHeadlessAndEndsWhenTheUserQuits) {
	const std::string game = _root + "/game";
	const std::string write = std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/v5_two_rooms.txt '" +
	                          game + "/v5' > /dev/null";
	ASSERT_EQ(system(write.c_str()), 0);
	StartupTest::ChildResult r = program({"--path=" + game + "/v5", "monkey"}, true, "QUARN gameid 'monkey'");
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_THAT(r.out, HasSubstr("User picked target 'monkey' (engine ID 'quarn', game ID 'monkey')"));
	EXPECT_THAT(r.out, testing::Not(HasSubstr("Error running game")));
}

// Installed into a prefix of its own, with no source or build tree beside it and nothing beside
// it in the folder it runs from, the program finds its data files and helpers below that prefix.
TEST_F(ProgramTest, TheInstalledProgramRunsFromItsPrefixAlone) {
	const std::string prefix = _root + "/prefix";
	const std::string install =
	    std::string("'" VANTREL_CMAKE_COMMAND "' --install '" VANTREL_BUILD_DIR "' --prefix '") + prefix +
	    "' > /dev/null";
	ASSERT_EQ(system(install.c_str()), 0);
	for (const char *file : {"/bin/vantrel", "/libexec/vantrel/vantrel-svg", "/share/vantrel/translations.dat",
	                         "/share/vantrel/classicmacfonts.dat", "/share/vantrel/zudidadidiziraz.zip",
	                         "/share/applications/vantrel.desktop", "/share/icons/hicolor/scalable/apps/vantrel.svg"}) {
		struct stat st;
		EXPECT_EQ(stat((prefix + file).c_str(), &st), 0) << file;
	}
	if (TestSupport::requireTool("desktop-file-validate")) {
		std::string out;
		EXPECT_EQ(TestSupport::runTool("desktop-file-validate '" + prefix + "/share/applications/vantrel.desktop' 2>&1",
		                               &out),
		          0)
		    << out;
	}
	ASSERT_EQ(unlink((_root + "/translations.dat").c_str()), 0);
	_binary = prefix + "/bin/vantrel";

	StartupTest::ChildResult r = program({"--version"});
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_THAT(r.out, HasSubstr("Vantrel 2026"));
	r = program({"--list-themes"}, false);
	EXPECT_THAT(r.out, HasSubstr("zudidadidiziraz Vantrel Classic Theme\n")) << "the default theme is installed";

	const std::string game = _root + "/game";
	const std::string write = std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/v5_two_rooms.txt '" +
	                          game + "/v5' > /dev/null";
	ASSERT_EQ(system(write.c_str()), 0);
	r = program({"--path=" + game + "/v5", "monkey"}, true, "QUARN gameid 'monkey'");
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_THAT(r.out, testing::Not(HasSubstr("Error running game")));
	EXPECT_THAT(r.out, testing::Not(HasSubstr("translations.dat"))) << "the translations are found";

	// The same program with its share folder gone misses them: the lookup above was its own.
	ASSERT_EQ(system(("rm -rf '" + prefix + "/share/vantrel'").c_str()), 0);
	r = program({"--path=" + game + "/v5", "monkey"}, true, "QUARN gameid 'monkey'");
	EXPECT_THAT(r.out, HasSubstr("You are missing a valid 'translations.dat' file")) << r.out;
}

// A hand-edited number that is no number: the game starts, one warning names the key and the
// file, and the default is taken.
TEST_F(ProgramTest, AMalformedNumberInTheFileIsWarnedAboutOnceAndTheGameRuns) {
	const std::string game = _root + "/game";
	const std::string write = std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/v5_two_rooms.txt '" +
	                          game + "/v5' > /dev/null";
	ASSERT_EQ(system(write.c_str()), 0);
	writeConfig("[vantrel]\nmusic_volume=loud\nsubtitles=often\n");
	StartupTest::ChildResult r = program({"--path=" + game + "/v5", "monkey"}, true, "QUARN gameid 'monkey'");
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_THAT(r.out, testing::Not(HasSubstr("Error running game")));
	for (const std::string key : {"music_volume=loud", "subtitles=often"}) {
		const std::string warning = "The setting " + key + " in " + _ini + " is not a valid ";
		const size_t first = r.out.find(warning);
		EXPECT_NE(first, std::string::npos) << key << "\n" << r.out;
		EXPECT_EQ(r.out.find(warning, first + 1), std::string::npos) << "warned once\n" << r.out;
	}
}

TEST_F(ProgramTest, AFifoInPlaceOfADataFileIsRefusedNotWaitedOn) {
	const std::string game = _root + "/game/v5";
	const std::string write =
	    std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/v5_two_rooms.txt '" + game + "' > /dev/null";
	ASSERT_EQ(system(write.c_str()), 0);
	ASSERT_EQ(unlink((game + "/monkey.001").c_str()), 0);
	ASSERT_EQ(mkfifo((game + "/monkey.001").c_str(), 0600), 0);
	// Nobody writes to the FIFO: a program that opened it would wait until the timeout.
	StartupTest::ChildResult r = program({"--path=" + game, "monkey"});
	EXPECT_EQ(r.status, 1) << r.out;
	EXPECT_THAT(r.out, HasSubstr("'" + game + "/monkey.001' is not a regular file"));
	EXPECT_THAT(r.out, HasSubstr("Cannot find file: 'monkey.001'"));
}

TEST_F(ProgramTest, AGameWhoseScriptNeverYieldsStillEndsOnASignal) {
	const std::string game = _root + "/game";
	const std::string write = std::string(QUARN_TESTGAME_PATH) +
	                          " " QUARN_TESTGAME_GAMES_DIR "/v5_spinning_boot.txt '" + game + "/v5' > /dev/null";
	ASSERT_EQ(system(write.c_str()), 0);
	// Ended by the signal, not by timeout's kill (status -1, or 124 and 137 from timeout).
	StartupTest::ChildResult r = program({"--path=" + game + "/v5", "monkey"}, true, "QUARN gameid 'monkey'");
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_THAT(r.out, testing::Not(HasSubstr("Error running game")));
}

// With the game's own interface a quit request goes to the game's prompt, which nobody can
// answer yet: a termination signal must still end the game, in a room and in a script that
// never yields alike.
TEST_F(ProgramTest, WithTheGamesOwnInterfaceASignalStillEndsTheGame) {
	for (const char *example : {"v5_two_rooms.txt", "v5_spinning_boot.txt"}) {
		SCOPED_TRACE(example);
		const std::string game = _root + "/game/" + example;
		const std::string write = std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/" + example + " '" +
		                          game + "' > /dev/null";
		ASSERT_EQ(system(write.c_str()), 0);
		writeConfig("[monkey]\nengineid=quarn\ngameid=monkey\npath=" + game + "\noriginal_gui=true\n");
		// Ended by the signal, not by timeout's kill (status -1, or 124 and 137 from timeout).
		StartupTest::ChildResult r = program({"monkey"}, true, "QUARN gameid 'monkey'");
		EXPECT_EQ(r.status, 0) << r.out;
		EXPECT_THAT(r.out, testing::Not(HasSubstr("Error running game")));
		EXPECT_THAT(readConfig(), HasSubstr("original_gui=true"));
	}
}

// SDL's disk audio driver starts a real device thread, which reads SDL's hints as it starts; the
// first graphics set-up makes the renderer, which changes them. ThreadSanitizer judges.
TEST_F(ProgramTest, AGameStartsOnTheDiskAudioDriverWithoutARace) {
	const std::string game = _root + "/game";
	const std::string write = std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/v5_two_rooms.txt '" +
	                          game + "/v5' > /dev/null";
	ASSERT_EQ(system(write.c_str()), 0);
	_env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + _root + "/audio.raw",
	        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1"};
	for (int round = 0; round < 3 && !HasFailure(); ++round) {
		StartupTest::ChildResult r = program({"--path=" + game + "/v5", "monkey"}, true, "QUARN gameid 'monkey'");
		EXPECT_EQ(r.status, 0) << r.out;
		EXPECT_THAT(r.out, testing::Not(HasSubstr("ThreadSanitizer"))) << r.out;
		EXPECT_THAT(r.out, HasSubstr("You are using the SDL disk i/o audio driver!"));
		struct stat st;
		EXPECT_EQ(stat((_root + "/audio.raw").c_str(), &st), 0) << "the device was opened";
	}
}

TEST_F(ProgramTest, ABadConfigurationFileIsLeftAloneWithoutAConsole) {
	const std::string bad = "[vantrel\nnot a setting\n";
	writeConfig(bad);
	StartupTest::ChildResult r = program({});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.out, HasSubstr("Bad config file format. overwrite?"));
	EXPECT_EQ(readConfig(), bad);
}

TEST_F(ProgramTest, AGameWhoseFilesCannotBeReadSaysWhyAndTheProgramEnds) {
	// A ROM of the NES release's name that is no ROM the program knows.
	std::ofstream(_root + "/game/Maniac Mansion (U).prg", std::ios::binary) << std::string(4000, 'x');
	StartupTest::ChildResult r = program({"--path=" + _root + "/game", "maniac"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.out, HasSubstr("Error running game: Game data not found (the NES ROM image '" + _root +
	                             "/game/Maniac Mansion (U).prg' cannot be read)\n"));
	EXPECT_THAT(r.out, testing::Not(HasSubstr("launcher needs a window")));
}

TEST_F(ProgramTest, DetectingATreeSaysWhichFolderCannotBeRead) {
	const std::string tree = _root + "/game/tree";
	ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
	ASSERT_EQ(mkdir((tree + "/locked").c_str(), 0), 0);
	// Everything but the locked folder is the unprivileged user's to read and write.
	ASSERT_EQ(
	    system(("chmod -R a+rwX '" + _root + "/home' '" + _root + "/config' '" + _root + "/data' '" + _root + "/cache'")
	               .c_str()),
	    0);
	TestSupport::openToEveryone(_root);
	TestSupport::openToEveryone(_root + "/game");
	TestSupport::openToEveryone(tree);
	const bool ran = TestSupport::runUnprivileged([&] {
		StartupTest::ChildResult r = program({"--detect", "--recursive", "--path=" + tree}, false);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.out, "Path " + tree + "/locked cannot be read.\nWARNING: Vantrel could not find any game in " +
		                     tree + "\n");
	});
	chmod((tree + "/locked").c_str(), 0755);
	if (!ran)
		GTEST_SKIP() << "cannot drop root here";
}

} // namespace

#endif
