// The debugger: its frame countdown and console entry, words and quotes, variables and their
// checks, completion, and the built-in commands (help, md5 and md5mac against md5sum, exec,
// the debug level and channels).
#include "gui/support/gui_test_kit.h"

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "gui/console.h"
#include "gui/debugger.h"
#include "support/memory_savefile_manager.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using testing::HasSubstr;

namespace {

// Feeds command lines to a debugger and compares the exact text it prints, which DebuggerRig
// gathers from the system's log. The variables are registered by address, so a line such as "count
// 5" writes straight into a field of TestDebugger that a test can read back. onFrame counts down
// and opens the console, and preEnter records each opening. The md5 and exec tests write their
// files into a SearchFolder and add it to SearchMan before they run a command, because commands
// look files up by bare name.
class TestDebugger : public GUI::Debugger {
public:
	TestDebugger() {
		// The array is registered through the address of this pointer, together with its length,
		// so the pointer has to be set before a command uses cells.
		_array = _cells;
		registerVar("cells", &_array, 3);
		registerVar("flag", &_flag);
		registerVar("octet", &_octet);
		registerVar("title", &_title);
		registerVar("count", &_count);
		registerVar("ratio", &_ratio);
		// Registered in reverse order, so that the sorted list in help cannot come from the order
		// of registration.
		registerCmd("zz_engine", this, &TestDebugger::cmdEngine);
		registerCmd("aa_engine", this, &TestDebugger::cmdEngine);
	}
	int countdown() const { return _frameCountdown; }
	int32 _cells[3] = {10, 20, 30};
	int32 *_array;
	bool _flag = false;
	byte _octet = 0;
	Common::String _title = "plain";
	int _count = 3;
	float _ratio = 0.25f;
	int entered = 0;

protected:
	void preEnter() override { entered++; }
	void postEnter() override {}

private:
	bool cmdEngine(int, const char **) { return true; }
};

struct DebuggerRig {
	TestSupport::GuiRig rig;
	std::unique_ptr<TestDebugger> debugger;

	// Initialised before the constructor's body changes the flag. The flag is static and outlives
	// the rig, so the destructor puts this value back.
	const bool hadWindow = GUI::GuiManager::windowAvailable();

	DebuggerRig() {
		rig.system().installSaves(new TestSupport::MemorySaveFileManager());
		GUI::GuiManager::setWindowAvailable(true);
		debugger.reset(new TestDebugger());
		// Drops whatever was logged while the debugger was built.
		rig.system().clearLog();
	}
	~DebuggerRig() {
		debugger.reset();
		GUI::GuiManager::setWindowAvailable(hadWindow);
	}
	// What the debugger printed for this line.
	std::string run(const std::string &line, bool *stays = nullptr) {
		// Clearing first makes the result the output of this line alone. The answer of
		// parseCommand, true while the console stays open, goes to stays if the caller asks for
		// it.
		rig.system().clearLog();
		const bool open = debugger->parseCommand(line.c_str());
		if (stays)
			*stays = open;
		std::string out;
		// Other kinds of message, such as warnings, are left out of the text.
		for (const TestSupport::LogLine &l : rig.system().logLines())
			if (l.type == LogMessageType::kDebug)
				out += l.text;
		return out;
	}
};

std::string tempDir() {
	// mkdtemp writes the final name over the X characters, so the template has to be a writable
	// array and not a literal.
	char tmpl[] = "/tmp/vantrel-debugger-XXXXXX";
	const char *dir = mkdtemp(tmpl);
	EXPECT_NE(dir, nullptr);
	// On failure a path that is not there is returned, since a string must not be built from null.
	return dir ? dir : "/nonexistent";
}

struct SearchFolder {
	std::string path = tempDir();
	SearchFolder() {}
	~SearchFolder() {
		// The folder leaves the search manager before it is deleted, so no entry for a deleted
		// folder stays behind.
		SearchMan.remove("debugger-test");
		if (system(("rm -rf '" + path + "'").c_str()) != 0)
			ADD_FAILURE() << "cannot remove " << path;
	}
	void add() { SearchMan.addDirectory("debugger-test", Common::FSNode(Common::Path(path.c_str())), 0, 1, false); }
	// Returns the full path for use in shell commands. The stream closes on return, so the bytes
	// are written out before the caller reads the file.
	std::string file(const std::string &name, const std::string &bytes) const {
		std::ofstream out(path + "/" + name, std::ios::binary);
		out << bytes;
		return path + "/" + name;
	}
};

std::string bytesOf(size_t size, unsigned seed) {
	std::string s(size, '\0');
	for (size_t i = 0; i < size; i++) {
		// A linear congruential generator: a fixed seed gives the same bytes on each run, and
		// unsigned overflow wraps by definition. The byte is taken from bit 16 upwards because the
		// low bits of such a generator repeat after short periods.
		seed = seed * 1103515245u + 12345u;
		s[i] = (char)(seed >> 16);
	}
	return s;
}

std::string md5sum(const std::string &command) {
	std::string out;
	TestSupport::runTool(command + " | md5sum", &out);
	// md5sum prints 32 hexadecimal digits and then a name, which is cut off.
	return out.substr(0, 32);
}

TEST(DebuggerTest, CountdownEntryAndTheWindowRule) {
	DebuggerRig r;
	TestDebugger &d = *r.debugger;
	EXPECT_EQ(r.run("debug_countdown"), "(int)debug_countdown = 0\n");
	EXPECT_EQ(r.run("debug_countdown 3"), "(int)debug_countdown = 3\n");
	// From 3 the first two frames count down to 1 without opening anything.
	d.onFrame();
	d.onFrame();
	EXPECT_EQ(d.entered, 0);
	// The third frame opens the console; the empty script then ends its loop.
	d.onFrame();
	EXPECT_EQ(d.entered, 1);
	EXPECT_FALSE(d.isActive());

	// attach asks for the very next frame, whatever the countdown was.
	EXPECT_EQ(r.run("debug_countdown 3"), "(int)debug_countdown = 3\n");
	d.attach("something broke");
	// The 3 set above is replaced, not counted down.
	EXPECT_EQ(d.countdown(), 1);
	r.rig.system().clearLog();
	d.onFrame();
	EXPECT_EQ(d.entered, 2);
	bool sawError = false;
	for (const TestSupport::LogLine &l : r.rig.system().logLines())
		sawError |= l.text == "ERROR: something broke\n\n";
	EXPECT_TRUE(sawError);

	// Without a window the request is dropped: no modal loop nothing could answer.
	GUI::GuiManager::setWindowAvailable(false);
	d.attach();
	d.onFrame();
	EXPECT_EQ(d.entered, 2);
	// The countdown has run out and not stayed at 1, so the dropped request does not open the
	// console later, when there is a window again.
	EXPECT_EQ(d.countdown(), 0);
}

TEST(DebuggerTest, WordsVariablesAndCommandNames) {
	DebuggerRig r;
	// Some rows sit at limits. 300 does not fit a byte and leaves 300 - 256 = 44. 4294967297 is
	// 2^32 + 1, which would turn into index 1 if it were cut to 32 bits, and the index of twenty
	// nines does not fit 64 bits either. A number followed by letters keeps its leading digits, so
	// 7x stores 7.
	struct Case {
		const char *line, *output;
	} cases[] = {
	    {"HELP", "Commands are:\n"}, // commands ignore case: checked by prefix below
	    {"DEBUG_COUNTDOWN", "Unknown command or variable\n"},
	    {"   ", ""},
	    {"cells[1]", "(int)cells[1] = 20\n"},
	    {"cells[-1]", "cells[-1] is out of range (array is 3 elements big)\n"},
	    {"cells[3] 5", "cells[3] is out of range (array is 3 elements big)\n"},
	    {"cells[99999999999999999999] 5", "cells[99999999999999999999] is out of range (array is 3 elements big)\n"},
	    {"cells[4294967297]", "cells[4294967297] is out of range (array is 3 elements big)\n"},
	    {"cells", "You must access this array as cells[element]\n"},
	    {"cells[2] 7x", "(int)cells[2] = 7\n"},
	    {"flag maybe", "Invalid value for boolean variable. Valid values are \"true\", \"false\", \"1\", \"0\", "
	                   "\"yes\", \"no\"\n"},
	    {"flag yes", "(bool)flag = true\n"},
	    {"octet 300", "byteoctet = 44\n"},
	    {"octet", "(byte)octet = 44\n"},
	    {"count", "(int)count = 3\n"},
	    {"count -12x", "(int)count = -12\n"},
	    {"ratio", "(float)ratio = 0.250000\n"},
	    {"ratio 1.5", "(float)ratio = 1.500000\n"},
	    {"flag", "(bool)flag = true\n"},
	    {"title", "(string)title = plain\n"},
	    {"title other", "Failed to set variable title to other - unknown type\n"},
	};
	// The rows share one debugger and run in order, so a later row sees what an earlier one
	// stored: octet reads 44 after "octet 300", and the last flag row reads the true set by "flag
	// yes".
	for (const Case &c : cases) {
		bool stays = false;
		const std::string out = r.run(c.line, &stays);
		// The text of help goes on after its heading, so just the start is compared; rfind with
		// position 0 matches nowhere else.
		if (std::string(c.line) == "HELP")
			EXPECT_EQ(out.rfind(c.output, 0), 0u) << out;
		else
			EXPECT_EQ(out, c.output) << c.line;
		EXPECT_TRUE(stays) << c.line;
	}
	EXPECT_EQ(r.debugger->_cells[2], 7);
	// Still the first value, so none of the refused indexes wrote into the array.
	EXPECT_EQ(r.debugger->_cells[1], 20);
	EXPECT_EQ(r.debugger->_count, -12);
	EXPECT_EQ(r.debugger->_ratio, 1.5f);
}

TEST(DebuggerTest, SplittingWords) {
	// A quote groups words only where a word begins, so in"side keeps its quote as a letter, and a
	// quote that is never closed runs to the end of the line.
	struct Case {
		const char *line;
		std::vector<std::string> words;
	} cases[] = {
	    {"md5 \"a b.txt\"", {"md5", "a b.txt"}},
	    {"md5 a b.txt", {"md5", "a", "b.txt"}},
	    {"say \"open ended", {"say", "open ended"}},
	    {"in\"side x", {"in\"side", "x"}},
	    {"\t a \n", {"a"}},
	    {"", {}},
	};
	for (const Case &c : cases) {
		std::vector<std::string> got;
		for (const Common::String &w : GUI::Debugger::splitWords(c.line))
			got.push_back(w.c_str());
		EXPECT_EQ(got, c.words) << c.line;
	}

	// Words past the 256th are dropped, and the user is told.
	std::string line = "debug_countdown 4";
	// Two words and 298 more make 300, so the last 44 are dropped. The command and its argument
	// come first, and the line still runs after the notice.
	for (int i = 0; i < 298; i++)
		line += " w";
	bool dropped = false;
	EXPECT_EQ(GUI::Debugger::splitWords(line.c_str(), &dropped).size(), 256u);
	EXPECT_TRUE(dropped);
	DebuggerRig r;
	EXPECT_EQ(r.run(line), "Only the first 256 words are used\n(int)debug_countdown = 4\n");
}

TEST(DebuggerTest, TabCompletesTheFirstWordOnly) {
	DebuggerRig r;
	// "debugf" fits several commands and is extended as far as they agree, to debugflag_. "md5m"
	// fits md5mac alone. "help" is already whole, and the blank in "help " puts the input past the
	// first word.
	struct Case {
		const char *input;
		bool completes;
		const char *completion;
	} cases[] = {
	    {"debugf", true, "lag_"}, {"help", false, ""},  {"ex", false, ""},
	    {"help ", false, ""},     {"md5m", true, "ac"}, {"nothing", false, ""},
	};
	for (const Case &c : cases) {
		Common::String completion;
		EXPECT_EQ(r.debugger->tabComplete(c.input, completion), c.completes) << c.input;
		// The text is compared just when something was completed.
		if (c.completes)
			EXPECT_EQ(completion, c.completion) << c.input;
	}
}

TEST(DebuggerTest, HelpListsEngineCommandsAmongTheBuiltInOnes) {
	DebuggerRig r;
	const std::string out = r.run("help");
	std::istringstream in(out);
	std::string line;
	std::vector<std::string> names;
	std::getline(in, line);
	EXPECT_EQ(line, "Commands are:");
	const int perLine = r.debugger->getCharsPerLine();
	// An empty line ends the commands; the variables come after it.
	while (std::getline(in, line) && !line.empty()) {
		// Strictly shorter than the console's width, so a line of names does not wrap.
		EXPECT_LT((int)line.size(), perLine) << line;
		std::istringstream words(line);
		std::string w;
		while (words >> w)
			names.push_back(w);
	}
	std::vector<std::string> sorted = names;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(names, sorted);
	EXPECT_EQ(names.front(), "aa_engine");
	EXPECT_EQ(names.back(), "zz_engine");
	// The two engine commands and thirteen built-in ones.
	EXPECT_EQ(names.size(), 15u);
	// Unlike the commands, the variables keep the order in which they were registered, with
	// debug_countdown in front.
	EXPECT_THAT(out, HasSubstr("\nVariables are:\ndebug_countdown cells flag octet title count ratio \n"));
}

TEST(DebuggerTest, Md5OfFilesAndPatterns) {
	if (!TestSupport::requireTool("md5sum") || !TestSupport::requireTool("tail"))
		GTEST_SKIP() << "md5sum or tail not installed";
	DebuggerRig r;
	SearchFolder folder;
	const std::string big = folder.file("big.dat", bytesOf(5000, 1));
	const std::string exact = folder.file("exact.dat", bytesOf(1000, 2));
	folder.file("Beta.dat", "b");
	folder.file("alpha.dat", "a");
	folder.file("with blank.dat", "blank");
	folder.add();

	// A negative length counts from the end of the file, as tail does, and a positive one from its
	// start, as head does. The size printed last is that of the whole file in both cases.
	EXPECT_EQ(r.run("md5 -n -1000 big.dat"),
	          "big.dat: " + md5sum("tail -c 1000 '" + big + "'") + " (last 1000 bytes), 5000 bytes\n");
	EXPECT_EQ(r.run("md5 -n 1000 big.dat"),
	          "big.dat: " + md5sum("head -c 1000 '" + big + "'") + " (first 1000 bytes), 5000 bytes\n");
	// A file of at most the length is summed whole, without a suffix.
	EXPECT_EQ(r.run("md5 -n -1000 exact.dat"), "exact.dat: " + md5sum("cat '" + exact + "'") + ", 1000 bytes\n");
	// The pattern matches two of the five files. They are listed without regard to case; in byte
	// order Beta.dat would come first.
	EXPECT_EQ(r.run("md5 *a.dat"),
	          "alpha.dat: " + md5sum("printf a") + ", 1 bytes\nBeta.dat: " + md5sum("printf b") + ", 1 bytes\n");
	EXPECT_EQ(r.run("md5 \"with blank.dat\""), "with blank.dat: " + md5sum("printf blank") + ", 5 bytes\n");
	// Without quotes the name arrives as two words, which are joined again with a blank.
	EXPECT_EQ(r.run("md5 with blank.dat"), "with blank.dat: " + md5sum("printf blank") + ", 5 bytes\n");

	struct Case {
		const char *line, *output;
	} cases[] = {
	    {"md5", "md5 [-n length] <filename | pattern>\n"},
	    {"md5 -n 5", "md5 [-n length] <filename | pattern>\n"},
	    {"md5 missing.dat", "File 'missing.dat' not found\n"},
	    {"md5mac", "md5mac [-n length] <base filename>\n"},
	    {"md5mac missing", "Resource file 'missing' not found\n"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(r.run(c.line), c.output) << c.line;
}

TEST(DebuggerTest, Md5MacOfDataOnlyAndAppleDoubleFiles) {
	if (!TestSupport::requireTool("md5sum"))
		GTEST_SKIP() << "md5sum not installed";
	DebuggerRig r;
	SearchFolder folder;
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/formats/macres/._test", std::ios::binary);
	std::stringstream appleDouble;
	appleDouble << in.rdbuf();
	folder.file("forked", "data fork bytes");
	// An AppleDouble file has the name of its partner with ._ in front and carries the resource
	// fork, while the data fork stays in the plain file. So forked gives two lines, the resource
	// first, and plain, which has no partner, gives one.
	folder.file("._forked", appleDouble.str());
	const std::string plain = folder.file("plain", "only data");
	folder.add();

	EXPECT_EQ(r.run("md5mac plain"), "plain (data): " + md5sum("cat '" + plain + "'") + ", 9 bytes\n");
	const std::string both = r.run("md5mac forked");
	std::istringstream lines(both);
	std::string first, second;
	std::getline(lines, first);
	std::getline(lines, second);
	// The sum of the resource fork is checked by its form alone; the data fork is compared with
	// md5sum.
	EXPECT_THAT(first, testing::MatchesRegex("forked \\(resource\\): [0-9a-f]{32}, [0-9]+ bytes"));
	EXPECT_EQ(second, "forked (data): " + md5sum("printf 'data fork bytes'") + ", 15 bytes");
}

TEST(DebuggerTest, ExecDebugLevelAndChannels) {
	DebuggerRig r;
	SearchFolder folder;
	// The empty third line ends the script, so cells[0] keeps 1 and the final command never runs.
	folder.file("script.txt", "debug_countdown 5\ncells[0] 1\n\ncells[0] 2\n");
	folder.file("self.txt", "exec self.txt\n");
	// The first line is longer than the limit of 4096 bytes. It is skipped whole and the next line
	// still runs.
	folder.file("long.txt", std::string(5000, 'x') + "\ncells[1] 9\n");
	folder.add();

	bool stays = false;
	EXPECT_EQ(r.run("exec script.txt", &stays), "(int)debug_countdown = 5\n(int)cells[0] = 1\n");
	EXPECT_TRUE(stays);
	EXPECT_EQ(r.debugger->_cells[0], 1);
	// A missing name and a file that cannot be opened both answer false, which closes the console,
	// whereas the nesting limit below answers true.
	EXPECT_EQ(r.run("exec", &stays), "Expected to get the file with debug commands\n");
	EXPECT_FALSE(stays);
	EXPECT_EQ(r.run("exec nowhere.txt", &stays), "Can't open file nowhere.txt\n");
	EXPECT_FALSE(stays);
	// A file that runs itself stops at the nesting limit.
	EXPECT_EQ(r.run("exec self.txt", &stays), "exec: 'self.txt' nests too deeply\n");
	EXPECT_TRUE(stays);
	EXPECT_EQ(r.run("exec long.txt"), "exec: a line of 'long.txt' over 4096 bytes is skipped\n(int)cells[1] = 9\n");

	const char *usage = "Usage: debuglevel <n> where n is 0 to 10 or -1 to disable debugging\n";
	EXPECT_EQ(r.run("debuglevel 11"), std::string("Invalid debug level value\n") + usage);
	EXPECT_EQ(g_debugLevel, 11);
	// Text that is not a number reads as 0, which is a valid level.
	EXPECT_EQ(r.run("debuglevel abc"), "Debug level set to level 0\n");
	EXPECT_EQ(g_debugLevel, 0);
	EXPECT_EQ(r.run("debuglevel -1"), "Debugging is now disabled\n");
	EXPECT_EQ(r.run("debuglevel"), std::string("Debugging is currently disabled (set at level -1)\n") + usage);

	DebugMan.addDebugChannel(1 << 20, "walker", "Walking boxes");
	EXPECT_EQ(r.run("debugflag_enable ALL"), "Enabled all debug flags\n");
	// The plus sign marks an enabled channel; a disabled one has a blank in its place.
	EXPECT_THAT(r.run("debugflag_list"), HasSubstr("+walker - Walking boxes (enabled)\n"));
	EXPECT_EQ(r.run("debugflag_disable walker"), "Disabled debug flag 'walker'\n");
	EXPECT_THAT(r.run("debugflag_list"), HasSubstr(" walker - Walking boxes (disabled)\n"));
	EXPECT_EQ(r.run("debugflag_enable nosuch"), "Failed to enable debug flag 'nosuch'\n");
	// The channels belong to the shared manager and not to the rig, so the test removes its own
	// before it ends.
	DebugMan.disableAllDebugChannels();
	DebugMan.clearEngineDebugChannels();

	EXPECT_EQ(r.run("quit", &stays), "");
	// quit prints nothing; its answer alone closes the console.
	EXPECT_FALSE(stays);
}

} // namespace
