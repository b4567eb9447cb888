// The detection and checksum commands of the real program, against the same golden outputs
// as the in-process tests.
#ifdef VANTREL_PROGRAM

#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;

// Runs the built program through the shell in a temporary home and checks its exit status, output
// and configuration file. ProgramCommands makes a folder tree for a test and removes it
// afterwards; program() sends both output streams to files there and reads them back into _out and
// _err. Runs within a test share state only through files, so a target that --add saves in
// vantrel.ini is there for the next command. readAll gives an empty string for a file it cannot
// open, so missing output looks the same as no output.
std::string readAll(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

class ProgramCommands : public testing::Test {
protected:
	void SetUp() override {
		char tmpl[] = "/tmp/vantrel-cmd-e2e-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_root = tmpl;
		ASSERT_EQ(
		    system(
		        ("mkdir -p '" + _root + "/home' '" + _root + "/config/vantrel' '" + _root + "/games/marlock'").c_str()),
		    0);
		// Four bytes under this name are enough for the detection commands; the game is not
		// started from them.
		std::ofstream(_root + "/games/marlock/marlock.000") << "disk";
		std::ofstream(_root + "/config/vantrel/vantrel.ini") << "";
	}
	void TearDown() override { ASSERT_EQ(system(("rm -rf '" + _root + "'").c_str()), 0); }

	// Runs the program in the temporary home; _out holds its standard output with the folder
	// as "@DIR@". Returns the exit status.
	int program(const std::string &args) {
		// env -i clears the caller's environment, so a developer's own settings cannot change the
		// output. The cd lets arguments name files relative to the root, and input from /dev/null
		// keeps a prompt from waiting. The arguments pass through the shell unquoted.
		const std::string cmd = "cd '" + _root + "' && env -i HOME='" + _root + "/home' XDG_CONFIG_HOME='" + _root +
		                        "/config' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PATH=/usr/bin:/bin "
		                        "ASAN_OPTIONS=detect_leaks=1 timeout 60 " VANTREL_PROGRAM " " +
		                        args + " >out.txt 2>err.txt </dev/null";
		// A run that exceeds the 60 seconds comes back as status 124, the exit code of timeout.
		const int status = system(cmd.c_str());
		_out = readAll(_root + "/out.txt");
		_err = readAll(_root + "/err.txt");
		// The root has a random name, so it is replaced before _out is compared with fixed text.
		// The mark does not contain the root, so searching again from the same position ends. _err
		// keeps the real path.
		for (size_t at = _out.find(_root); at != std::string::npos; at = _out.find(_root, at))
			_out.replace(at, _root.size(), "@DIR@");
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	static std::string fixture(const std::string &name) {
		return readAll(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/base/" + name);
	}

	// _out and _err hold the latest run only; the next call of program() overwrites them.
	std::string _root, _out, _err;
};

TEST_F(ProgramCommands, DetectAddAndListTargets) {
	EXPECT_EQ(program("--detect --path=" + _root + "/games/marlock"), 0);
	EXPECT_EQ(_out, fixture("detect.txt"));
	EXPECT_EQ(program("--add --path=" + _root + "/games/marlock"), 0);
	EXPECT_THAT(_out, HasSubstr("  Target:   marlock\n"));
	EXPECT_THAT(readAll(_root + "/config/vantrel/vantrel.ini"), HasSubstr("[marlock]\n"));
	EXPECT_EQ(program("-t"), 0);
	EXPECT_EQ(_out, "Target               Description                                           \n"
	                "-------------------- ------------------------------------------------------\n"
	                "marlock              The Secret of Marlock Island\n");
	EXPECT_EQ(program("--list-games-json"), 0);
	std::ofstream(_root + "/games.json") << _out;
	// json.tool fails on malformed input, so this checks the syntax of the list and not its
	// content.
	EXPECT_EQ(system(("python3 -m json.tool '" + _root + "/games.json' >/dev/null").c_str()), 0);
}

TEST_F(ProgramCommands, AddMakesATargetOfEveryCandidate) {
	for (const char *game : {"v1_maniac", "v5_two_rooms"}) {
		const std::string write = std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/" + game +
		                          ".txt '" + _root + "/games/" + game + "' >/dev/null";
		ASSERT_EQ(system(write.c_str()), 0) << game;
	}
	EXPECT_EQ(program("--add --path=" + _root + "/games/v1_maniac"), 0);
	EXPECT_THAT(_out, HasSubstr("Added 1 games\n"));
	// The files of this one game fit three variants, and each becomes a target. The configuration
	// is read after both runs, so the second --add must also have kept the section of the first.
	EXPECT_EQ(program("--add --path=" + _root + "/games/v5_two_rooms"), 0);
	EXPECT_THAT(_out, HasSubstr("Added 3 games\n"));
	const std::string ini = readAll(_root + "/config/vantrel/vantrel.ini");
	for (const char *target : {"maniac-v1", "monkey", "monkey-fm", "monkey-sega"})
		EXPECT_THAT(ini, HasSubstr(std::string("[") + target + "]\n"));
	EXPECT_THAT(ini,
	            HasSubstr("[maniac-v1]\nplatform=pc\ngameid=maniac\ndescription=Maniac Mansion (V1/DOS)\nextra=V1\n"));
}

// A command works with the options given with it: the save folder of the command line is the
// one listed, as the same folder set in the file is.
TEST_F(ProgramCommands, ListSavesReadsTheSaveFolderOfTheCommandLine) {
	ASSERT_EQ(system(("mkdir -p '" + _root + "/saves'").c_str()), 0);
	// The number in the file name is the slot: ".s01" is listed as slot 1. The description comes
	// from the save itself.
	std::ofstream(_root + "/saves/monkey.s01", std::ios::binary) << StartupTest::quarnSave("on the beach");
	const std::string target = "[monkey]\nengineid=quarn\ngameid=monkey\n";
	const std::string listed = "Save states for target 'monkey' (gameid 'quarn:monkey'):\n"
	                           "  Slot Description                                           \n"
	                           "  ---- ------------------------------------------------------\n"
	                           "  1    on the beach\n";
	std::ofstream(_root + "/config/vantrel/vantrel.ini") << "[vantrel]\nsavepath=" + _root + "/saves\n" + target;
	EXPECT_EQ(program("--list-saves --game=monkey"), 0);
	EXPECT_EQ(_out, listed);
	// The file is rewritten without savepath, so the second run can learn the folder only from its
	// command line.
	std::ofstream(_root + "/config/vantrel/vantrel.ini") << target;
	EXPECT_EQ(program("--savepath=" + _root + "/saves --list-saves --game=monkey"), 0);
	EXPECT_EQ(_out, listed);
}

// A first start as the README gives it: fresh folders, and a working folder that holds none of
// the program's own data files.
TEST_F(ProgramCommands, AFreshStartFindsTheProgramsOwnFiles) {
	ASSERT_EQ(0, unlink((_root + "/config/vantrel/vantrel.ini").c_str()));
	program("");
	// The message may come on either stream, so the two are searched together.
	EXPECT_THAT(_out + _err, HasSubstr("launcher")) << _err;
	EXPECT_THAT(_err, testing::Not(HasSubstr("WARNING"))) << _err;
}

TEST_F(ProgramCommands, Md5) {
	// A made-up pattern gives the same bytes on each run, for example 36 * 7 % 251 = 1 at index
	// 36. The stored result depends on both the length and the formula.
	std::string bytes(12000, '\0');
	for (size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = (char)(i * 7 % 251);
	std::ofstream(_root + "/data.bin", std::ios::binary) << bytes;
	EXPECT_EQ(program("--md5 --md5-path=data.bin"), 0);
	EXPECT_EQ(_out, fixture("md5.txt"));
	// An unknown engine ends with status 1 although the file exists, just as a missing file does
	// below.
	EXPECT_EQ(program("--md5 --md5-path=data.bin --md5-engine=nosuchengine"), 1);
	EXPECT_EQ(program("--md5 --md5-path=missing.bin"), 1);
}

} // namespace

#endif
