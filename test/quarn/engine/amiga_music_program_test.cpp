// The real program on a written Monkey Island 2 started with --platform=amiga: its song plays
// through the Amiga iMUSE driver on the instrument banks devtools/make-amiga-ims.py writes, the
// same samples in two runs; without "amiga2.ims" the program names that file and ends.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "song_part_set_up.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Prepares one game folder with its Amiga instrument banks in the constructor, so that run() can
// start the program on it more than once. The constructor reports no failure directly: it returns
// early with the reason in _error and _root still empty, so callers check ok() before run(). The
// destructor removes both folders.
class AmigaSongProgram {
public:
	explicit AmigaSongProgram(const std::vector<std::string> &writerOptions = {}) {
		const std::string description = QuarnTest::amigaSongGameDescription();
		if (description.empty()) {
			_error = "the song game's header has changed";
			return;
		}
		_game = QuarnTest::writeGameFolder(description, "quarn-amiga-song", &_error);
		if (_game.empty())
			return;
		std::string command = "python3 " +
		                      TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/make-amiga-ims.py") +
		                      " " + TestSupport::shellQuote(_game);
		// The options enter the shell command unquoted, so each must be a plain word such as
		// --without or 2.
		for (const std::string &o : writerOptions)
			command += " " + o;
		std::string out;
		if (TestSupport::runTool(command + " 2>&1", &out) != 0) {
			_error = "make-amiga-ims.py: " + out;
			return;
		}
		// Set last, since ok() looks at _root alone: a folder name here means the game and its
		// banks were written.
		_root = QuarnTest::makeRunFolder("quarn-amiga-run");
	}
	~AmigaSongProgram() { QuarnTest::removeFolders({_root, _game}); }
	bool ok() const { return !_root.empty(); }
	const std::string &error() const { return _error; }
	const std::string &root() const { return _root; }

	StartupTest::ChildResult run(const std::string &diskFile) const {
		// The first element is the argv[0] of timeout, which kills a program that hangs after 150
		// seconds and then exits with a nonzero status.
		const std::vector<std::string> args = {"timeout",
		                                       "150",
		                                       VANTREL_PROGRAM,
		                                       "-d1",
		                                       "--debugflags=imuse",
		                                       "--config=" + _root + "/vantrel.ini",
		                                       "--path=" + _game,
		                                       "--platform=amiga",
		                                       "monkey2"};
		// With no file named, the run uses the dummy audio driver and leaves no samples.
		const std::vector<std::string> env =
		    QuarnTest::runEnvironment(_root, diskFile.empty() ? "dummy" : "disk", diskFile);
		return StartupTest::runInChild([&] { StartupTest::execProgram("/usr/bin/timeout", args, env); });
	}

private:
	std::string _game, _root, _error;
};

// A file that cannot be opened gives an empty string, which the length check in the song test then
// rejects.
std::string fileBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// The samples from the first audible one on; empty when none is.
std::string fromFirstAudible(const std::string &raw) {
	// Samples are 16-bit and a stereo frame is 4 bytes, so the cut is moved back to the start of
	// its frame. A loud right sample at byte 6 cuts at 4, which keeps left and right in place.
	for (size_t i = 0; i + 1 < raw.size(); i += 2) {
		int16_t s;
		memcpy(&s, raw.data() + i, 2);
		if (s > 64 || s < -64)
			return raw.substr(i - i % 4);
	}
	return std::string();
}

TEST(QuarnAmigaMusicProgram, TheSongPlaysOnTheAmigaDriverTheSameInTwoRuns) {
	if (!TestSupport::checkAvailable(TestSupport::runTool("python3 -c 1") == 0, "python3"))
		return;
	AmigaSongProgram program;
	ASSERT_TRUE(program.ok()) << program.error();
	std::string heard[2];
	for (int i = 0; i < 2; ++i) {
		const std::string out = program.root() + "/sound" + std::to_string(i) + ".raw";
		const StartupTest::ChildResult r = program.run(out);
		ASSERT_EQ(r.status, 0) << "the script quits once the song is over\n" << r.out;
		EXPECT_NE(r.out.find("Starting music 9"), std::string::npos) << r.out;
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
		const std::string raw = fileBytes(out);
		heard[i] = fromFirstAudible(raw);
		// Half a second is 88200 bytes. This must stop the test on failure, because the
		// subtraction of 44100 bytes below would wrap around on a shorter recording.
		ASSERT_GT(heard[i].size(), 44100u * 4 / 2) << "half a second of the song is heard\n" << r.out;
	}
	// The disk driver writes what the mixer made, so the runs differ only in how long the
	// program lingered after the song.
	const size_t n = std::min(heard[0].size(), heard[1].size()) - 44100 * 4 / 4;
	// Comparing hashes keeps a mismatch from printing the whole recordings.
	EXPECT_EQ(std::hash<std::string>()(heard[0].substr(0, n)), std::hash<std::string>()(heard[1].substr(0, n)));
	// The first note, 60, is program 5's sine of 32 bytes at its base period 428.
	const std::string python = TestSupport::pythonWithModule("numpy");
	if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
		return;
	// 4410 frames are a tenth of a second, taken from the start so that the first note is
	// measured.
	TestSupport::TempFile first(heard[0].substr(0, 4410 * 4), ".raw");
	std::string out;
	ASSERT_EQ(TestSupport::runTool(python + " " +
	                                   TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) +
	                                                           "/test/quarn/engine/players/peak_frequency.py") +
	                                   " " + TestSupport::shellQuote(first.path()) + " 2 44100",
	                               &out),
	          0);
	// 3546895 / 428 gives about 8287 sample bytes a second, and 32 bytes a cycle make that about
	// 259 Hz. A tenth of a second separates frequencies about 10 Hz apart, hence the tolerance of
	// 12.
	EXPECT_NEAR(atof(out.c_str()), 3546895.0 / 428 / 32, 12);
}

TEST(QuarnAmigaMusicProgram, AMissingBankIsNamedAndEndsTheProgram) {
	if (!TestSupport::checkAvailable(TestSupport::runTool("python3 -c 1") == 0, "python3"))
		return;
	AmigaSongProgram program({"--without", "2"});
	ASSERT_TRUE(program.ok()) << program.error();
	const StartupTest::ChildResult r = program.run("");
	EXPECT_NE(r.out.find("This AMIGA version is missing (at least) the following file(s):"), std::string::npos)
	    << r.out;
	EXPECT_NE(r.out.find("AMIGA2.IMS"), std::string::npos) << r.out;
	// The first bank was written, so naming it too would be wrong.
	EXPECT_EQ(r.out.find("AMIGA1.IMS"), std::string::npos) << r.out;
	// A run cut off by timeout ends nonzero as well, so this message shows that the music set-up
	// was what failed.
	EXPECT_NE(r.out.find("IMuse initialization - Device not available"), std::string::npos) << r.out;
	EXPECT_NE(r.status, 0);
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
}

} // namespace

#endif
