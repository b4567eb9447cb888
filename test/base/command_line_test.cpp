// The command-line parser: every option kind, glued and separate values, and the exact
// usage messages of the refused arguments (each parse runs in a child, as usage exits).
#include "base/commandLine.h"
#include "common/fs.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Checks the command-line parser by comparing the complete output and exit status of a child
// process with the expected ones. A refused argument ends the process inside the parser, so
// parse() runs it in a child: an accepted list prints the command and its settings, a refused one
// leaves just the usage text that usageText() rebuilds here. Most cases are rows of one table,
// whose placeholders expand() replaces with the fixture's temporary paths. The folder check at the
// end runs in the test process itself.
std::string usageText(const std::string &message) {
	return "vantrel: " + message + "\nUsage: vantrel [OPTIONS]... [GAME]\n\nTry 'vantrel --help' for more options.\n";
}

// Parses in a child; the child prints "command=..." and the sorted settings.
StartupTest::ChildResult parse(const std::vector<std::string> &args) {
	return StartupTest::runInChild([&args]() {
		// A full path, though the usage texts show only "vantrel". The vector holds pointers into
		// the strings of args, which must stay alive and unchanged until the parser is done.
		std::vector<const char *> argv = {"/usr/games/vantrel"};
		for (const std::string &a : args)
			argv.push_back(a.c_str());
		Common::StringMap settings;
		// For a refused argument this call does not return, so nothing below it is printed.
		Common::String command = Base::parseCommandLine(settings, (int)argv.size(), argv.data());
		std::vector<std::string> lines;
		for (Common::StringMap::const_iterator it = settings.begin(); it != settings.end(); ++it)
			lines.push_back(std::string(it->_key.c_str()) + "=" + it->_value.c_str());
		// The map promises no order for its entries; sorting the finished "key=value" lines gives
		// one text to compare with, such as last_window_height before last_window_width.
		std::sort(lines.begin(), lines.end());
		printf("command=%s\n", command.c_str());
		for (const std::string &line : lines)
			printf("%s\n", line.c_str());
	});
}

class CommandLineTest : public testing::Test {
protected:
	StartupTest::StartupSystem _system;
	// Members are built in the order of declaration and destroyed in reverse, so the system exists
	// before the scope takes its address and outlives it.
	StartupTest::SystemScope _scope{&_system};

	void SetUp() override {
		char tmpl[] = "/tmp/vantrel-cl-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_dir = tmpl;
		_file = _dir + "/game.dat";
		std::ofstream(_file) << "data";
		// A path that exists without being a regular file, for the options that insist on one. A
		// named pipe can be made without special rights.
		_fifo = _dir + "/fifo";
		ASSERT_EQ(mkfifo(_fifo.c_str(), 0600), 0);
	}
	// rmdir removes only an empty folder, so both entries have to go first.
	void TearDown() override {
		unlink(_file.c_str());
		unlink(_fifo.c_str());
		rmdir(_dir.c_str());
	}
	std::string expand(std::string s) const {
		// $DIRCFG must come before $DIR, which is its prefix: the other way round, "path=$DIRCFG"
		// would turn into the folder's path followed by "CFG".
		for (const auto &var : {std::make_pair("$DIRCFG", dirConfig()), std::make_pair("$DIR", _dir),
		                        std::make_pair("$FILE", _file), std::make_pair("$FIFO", _fifo)}) {
			size_t pos;
			// Searches from the start again after each replacement, so a value must never contain
			// its own placeholder, or the loop would not end.
			while ((pos = s.find(var.first)) != std::string::npos)
				s.replace(pos, strlen(var.first), var.second);
		}
		return s;
	}
	// Path settings are expected in the form toConfig() gives, so the expectation goes through the
	// same conversion instead of assuming that it equals the plain path.
	std::string dirConfig() const { return Common::FSNode(Common::Path(_dir.c_str())).getPath().toConfig().c_str(); }

	std::string _dir, _file, _fifo;
};

// With status 0, expected is the child's whole output: the command line first, then the settings
// in sorted order, each ended by a newline. With status 1 it is the bare message, without program
// name, usage lines or final newline.
struct Case {
	std::vector<std::string> args;
	int status;
	std::string expected; // the settings for status 0, the usage message for status 1
};

TEST_F(CommandLineTest, ArgumentListsGiveTheirSettingsOrTheirUsageMessage) {
	// Long options take a value after "=" only, so "--music-volume 50" is refused, while "-m 50"
	// and "-m50" both work. A short option takes the next argument even when it looks like an
	// option: "-m -f" complains about the number '-f'. Numbers are checked but stored as typed, so
	// 0x10 stays 0x10. Limits are tried from both sides, as with volume 255 and 256. "640,,480,3"
	// gives 640 and 480: the empty part is skipped and the rest ignored.
	const Case cases[] = {
	    {{}, 0, "command=\n"},
	    {{"--help"}, 0, "command=help\n"},
	    {{"-h"}, 0, "command=help\n"},
	    {{"-H"}, 0, "command=help\n"},
	    {{"-v"}, 0, "command=version\n"},
	    {{"--version=1"}, 1, "Unrecognized option '--version=1'"},
	    {{"-vx"}, 1, "Unrecognized option '-vx'"},
	    {{"-t", "-z"}, 1, "--list-games: Cannot accept more than one command (already found --list-targets)."},
	    {{"--list-games", "monkey"}, 0, "command=monkey\n"},
	    {{"monkey", "-f"}, 1, "Stray argument 'monkey'"},
	    {{"--"}, 1, "Unrecognized option '--'"},
	    {{"-"}, 1, "Unrecognized option '-'"},
	    {{"--bogus"}, 1, "Unrecognized option '--bogus'"},
	    {{"-f"}, 0, "command=\nfullscreen=true\n"},
	    {{"-F"}, 0, "command=\nfullscreen=false\n"},
	    {{"-fx"}, 1, "Unrecognized option '-fx'"},
	    {{"--fullscreen=yes"}, 1, "Unrecognized option '--fullscreen=yes'"},
	    {{"--fullscreen", "--no-fullscreen"}, 0, "command=\nfullscreen=false\n"},
	    {{"--no-dump-all-dialogs"}, 0, "command=\ndump-all-dialogs=false\n"},
	    {{"--no-debug-channels-only"}, 0, "command=\ndebug-channels-only=false\n"},
	    {{"--no-music-volume"}, 1, "Unrecognized option '--no-music-volume'"},
	    {{"--no-exit", "-t"}, 0, "command=list-targets\nexit=false\n"},
	    {{"--music-volume=200"}, 0, "command=\nmusic-volume=200\n"},
	    {{"--music-volume=0x10"}, 0, "command=\nmusic-volume=0x10\n"},
	    {{"--music-volume=255"}, 0, "command=\nmusic-volume=255\n"},
	    {{"--music-volume=256"}, 1, "--music-volume: Invalid number '256'"},
	    {{"--sfx-volume=-1"}, 1, "--sfx-volume: Invalid number '-1'"},
	    {{"--music-volume=abc"}, 1, "--music-volume: Invalid number 'abc'"},
	    {{"--music-volume=12abc"}, 1, "--music-volume: Invalid number '12abc'"},
	    {{"--music-volume"}, 1, "Option '--music-volume' requires an argument"},
	    {{"--music-volume="}, 1, "Option '--music-volume=' requires an argument"},
	    {{"--music-volume", "50"}, 1, "Option '--music-volume' requires an argument"},
	    {{"-m"}, 1, "Option '-m' requires an argument"},
	    {{"-m", "50"}, 0, "command=\nmusic-volume=50\n"},
	    {{"-m50"}, 0, "command=\nmusic-volume=50\n"},
	    {{"-m", "-f"}, 1, "--music-volume: Invalid number '-f'"},
	    {{"--boot-param=99999999999999999999"}, 1, "--boot-param: Invalid number '99999999999999999999'"},
	    {{"--output-rate=44100", "--output-channels=2"}, 0, "command=\noutput-channels=2\noutput-rate=44100\n"},
	    {{"--output-channels=6"}, 1, "--output-channels: Invalid number '6'"},
	    {{"--output-rate=0"}, 1, "--output-rate: Invalid number '0'"},
	    {{"--scale-factor=3"}, 0, "command=\nscale-factor=3\n"},
	    {{"--scale-factor=9"}, 1, "--scale-factor: Invalid number '9'"},
	    {{"-x"}, 0, "command=\nsave-slot=0\n"},
	    {{"-x", "3", "monkey"}, 0, "command=monkey\nsave-slot=3\n"},
	    {{"--save-slot"}, 0, "command=\nsave-slot=0\n"},
	    {{"-d", "abc"}, 1, "--debuglevel: Invalid number 'abc'"},
	    {{"-d5"}, 0, "command=\ndebuglevel=5\n"},
	    {{"--joystick"}, 0, "command=\njoystick_num=0\n"},
	    {{"--joystick=2"}, 0, "command=\njoystick_num=2\n"},
	    {{"--window-size=640,480"}, 0, "command=\nlast_window_height=480\nlast_window_width=640\n"},
	    {{"--window-size=640,,480,3"}, 0, "command=\nlast_window_height=480\nlast_window_width=640\n"},
	    {{"--window-size=640"}, 1, "Invalid window format specified: 640"},
	    {{"--window-size=0,480"}, 1, "Invalid window format specified: 0,480"},
	    {{"--window-size=640x,480"}, 1, "Invalid window format specified: 640x,480"},
	    {{"--window-size=16385,480"}, 1, "Invalid window format specified: 16385,480"},
	    {{"--list-debugflags"}, 0, "command=list-debugflags\nlist-debugflags=global\n"},
	    {{"--list-debugflags=quarn"}, 0, "command=list-debugflags\nlist-debugflags=quarn\n"},
	    {{"--list-debugflagsx"}, 1, "Unrecognized option '--list-debugflagsx'"},
	    {{"--language=de", "--platform=amiga"}, 0, "command=\nlanguage=de\nplatform=amiga\n"},
	    {{"--language=xx"}, 1, "Unrecognized language 'xx'"},
	    {{"--platform=zzz"}, 1, "Unrecognized platform 'zzz'"},
	    {{"--render-mode=ega"}, 0, "command=\nrender-mode=ega\n"},
	    {{"--render-mode=foo"}, 1, "Unrecognized render mode 'foo'"},
	    {{"--renderer=opengl"}, 0, "command=\nrenderer=opengl\n"},
	    {{"--renderer=software"}, 1, "Unrecognized renderer type 'software'"},
	    {{"--renderer=OpenGL"}, 1, "Unrecognized renderer type 'OpenGL'"},
	    {{"--debug-flags=a,b", "-e", "adlib"}, 0, "command=\ndebugflags=a,b\nmusic-driver=adlib\n"},
	    {{"-c", "$DIR/new.ini", "--gfx-mode=2x"}, 0, "command=\nconfig=$DIR/new.ini\ngfx-mode=2x\n"},
	    {{"--config"}, 1, "Option '--config' requires an argument"},
	    {{"--path=$DIR"}, 0, "command=\npath=$DIRCFG\n"},
	    {{"-p", "$FILE"}, 0, "command=\npath=$DIRCFG\n"},
	    {{"--path="}, 1, "Option '--path=' requires an argument"},
	    {{"--savepath=$DIR/missing"}, 1, "Non-existent path '$DIR/missing' for option --savepath"},
	    {{"-p", "$DIR/missing"}, 1, "Non-existent path '$DIR/missing' for option -p"},
	    {{"--logfile=$FIFO"}, 1, "--logfile: '$FIFO' is not a regular file"},
	    {{"--md5-path=/dev/null"}, 1, "--md5-path: '/dev/null' is not a regular file"},
	    {{"-c", "/dev/zero"}, 1, "--config: '/dev/zero' is not a regular file"},
	    {{"--md5-path=$FILE", "--md5"}, 0, "command=md5\nmd5-path=$FILE\n"},
	    {{"--soundfont=$DIR/none.sf2"}, 1, "Non-existent soundfont path '$DIR/none.sf2'"},
	};
	for (const Case &c : cases) {
		std::vector<std::string> args;
		std::string shown;
		for (const std::string &a : c.args) {
			args.push_back(expand(a));
			// Keeps the arguments with their placeholders, so a failure names the row as it is
			// written in the table.
			shown += a + " ";
		}
		// Each row gets its own child, so no setting carries over and a refused row does not stop
		// the ones after it.
		StartupTest::ChildResult result = parse(args);
		EXPECT_EQ(result.status, c.status) << shown;
		EXPECT_EQ(result.out, c.status ? usageText(expand(c.expected)) : expand(c.expected)) << shown;
	}
}

// One byte of the buffer goes to the terminating zero, which leaves 1023 characters. "Stray
// argument '" takes 16 of them, so 1007 of the 3000 letters remain and the closing quote is lost.
// The "vantrel: " in front is not part of the count.
TEST_F(CommandLineTest, LongUsageMessagesAreCutAtTheBuffer) {
	std::string longTarget(3000, 'x');
	// The -f makes the name a stray argument; as the last argument it would be taken as the
	// target.
	StartupTest::ChildResult result = parse({longTarget, "-f"});
	EXPECT_EQ(result.status, 1);
	// The message is held in 1024 bytes; the usage lines still follow it.
	std::string expected = usageText(("Stray argument '" + longTarget).substr(0, 1023));
	EXPECT_EQ(result.out, expected);
}

TEST_F(CommandLineTest, ProgramNameIsTheFirstArgumentAfterItsLastSlash) {
	StartupTest::ChildResult result = StartupTest::runInChild([]() {
		const char *argv[] = {"./build/my-vantrel", "--bogus"};
		Common::StringMap settings;
		// The result can be dropped, as the unknown option ends the child here; if the call
		// returned, the output would be empty and the test would fail.
		Base::parseCommandLine(settings, 2, argv);
	});
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(result.out, "my-vantrel: Unrecognized option '--bogus'\nUsage: my-vantrel [OPTIONS]... [GAME]\n\n"
	                      "Try 'my-vantrel --help' for more options.\n");
}

TEST_F(CommandLineTest, FolderTestTakesTheParentOfAFileOnce) {
	char tmpl[] = "/tmp/vantrel-uf-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	std::string dir = tmpl, file = dir + "/f";
	std::ofstream(file) << "x";

	Common::FSNode node((Common::Path(file.c_str())));
	// Has to come before the next call, which changes the node: with the last argument false, a
	// file is simply refused.
	EXPECT_FALSE(Base::isUsableFolder(node, false, true, false));
	EXPECT_TRUE(Base::isUsableFolder(node, false, true, true));
	// The node was passed by reference and now stands for the folder that holds the file.
	EXPECT_TRUE(node.isDirectory());
	Common::FSNode folder((Common::Path(dir.c_str())));
	// With the second and third arguments both false, even an existing folder is refused.
	EXPECT_FALSE(Base::isUsableFolder(folder, false, false, false)) << "neither asked";
	EXPECT_TRUE(Base::isUsableFolder(folder, true, true, false));

	unlink(file.c_str());
	rmdir(dir.c_str());
}

} // namespace
