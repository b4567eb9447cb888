// The real program plays a written game's four-part song through the AdLib driver: rendered
// through SDL's disk audio driver, the bass, the chords, the flute and the clarinet sound at
// their notes (numpy's FFT measures them); with --dump-midi the song's notes are left in
// dump.mid, which mido reads back; a chosen device that the game has no music for is reported
// before the AdLib plays; and the MT-32 without its emulation library is refused with its reason.
#ifdef VANTREL_PROGRAM

#include "audio/softsynth/mt32/mt32emu.h"
#include "common/types.h"
#include "game_folder.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/audio/softsynth/opl/opl_render.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kRate = 44100;
const int kSegment = kRate / 2;   // a half-second note
const int kSkip = kRate * 3 / 20; // its attack and the release of the one before

double cents(double hz, int note) {
	return 1200 * std::log2(hz / (440.0 * std::pow(2.0, (note - 69) / 12.0)));
}

// A written game whose boot script plays the four-part song to its end and
// quits; the program runs in a fresh home of its own, from the folder root.
class FourPartSong : public testing::Test {
protected:
	void SetUp() override {
		const std::string description =
		    QuarnTest::songGameDescription(TestSupport::fixtureBytes("quarn/imuse/four_parts.mid"));
		ASSERT_FALSE(description.empty());
		std::string error;
		_game = QuarnTest::writeGameFolder(description, "quarn-four-parts", &error);
		ASSERT_FALSE(_game.empty()) << error;
		_root = QuarnTest::makeRunFolder("quarn-four-parts-run");
		ASSERT_FALSE(_root.empty());
	}
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	StartupTest::ChildResult play(const std::vector<std::string> &options, const std::string &audioDriver = "dummy",
	                              const std::string &game = "", const char *target = "monkey") {
		std::vector<std::string> argv = {"timeout", "150", VANTREL_PROGRAM, "--config=" + _root + "/vantrel.ini",
		                                 "--path=" + (game.empty() ? _game : game)};
		argv.insert(argv.end(), options.begin(), options.end());
		argv.push_back(target);
		const std::string root = _root;
		return StartupTest::runInChild([&] {
			if (chdir(root.c_str()) != 0)
				_exit(97);
			StartupTest::execProgram("/usr/bin/timeout", argv,
			                         QuarnTest::runEnvironment(root, audioDriver, root + "/out.raw"));
		});
	}

	// The song's notes, one line of MIDI notes a half second.
	static std::vector<std::vector<int>> songNotes() {
		std::vector<std::vector<int>> out;
		std::istringstream lines(TestSupport::fixtureBytes("quarn/imuse/four_parts.txt"));
		for (std::string line; std::getline(lines, line);) {
			std::istringstream notes(line);
			out.emplace_back();
			for (int n; notes >> n;)
				out.back().push_back(n);
		}
		return out;
	}

	std::string _game, _root;
};

TEST_F(FourPartSong, EveryPartSoundsAtItsNotesThroughTheDiskAudioDriver) {
	if (!TestSupport::requireNumpy())
		GTEST_SKIP() << "python3 with numpy not installed";
	const StartupTest::ChildResult r = play({"--music-driver=adlib", "--output-rate=44100"}, "disk");
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;

	// The left channel of the device's 16-bit stereo, from the song's first sound
	// on.
	std::ifstream in(_root + "/out.raw", std::ios::binary);
	const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::vector<int16> mono;
	for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
		const int16 left = (int16)((uint8)raw[i] | (uint8)raw[i + 1] << 8);
		if (mono.empty() && std::abs(left) < 200)
			continue;
		mono.push_back(left);
	}
	const std::vector<std::vector<int>> song = songNotes();
	ASSERT_EQ(song.size(), 10u);
	ASSERT_GE(mono.size(), song.size() * kSegment) << "the song is not heard whole";
	mono.resize(song.size() * kSegment);
	const std::string bytes((const char *)mono.data(), mono.size() * sizeof(int16));
	TestSupport::TempFile file(bytes, ".raw");
	const std::string args =
	    file.path() + " " + std::to_string(kRate) + " " + std::to_string(kSegment) + " " + std::to_string(kSkip);
	const std::vector<std::string> fundamentals = TestSupport::runOplScript("opl_partials.py", args);
	const std::vector<std::string> partials = TestSupport::runOplScript("opl_partials.py", args + " --partials");
	ASSERT_EQ(fundamentals.size(), song.size());
	ASSERT_EQ(partials.size(), song.size());

	for (size_t i = 0; i < song.size(); ++i) {
		const std::vector<int> &notes = song[i];
		std::vector<double> found;
		std::istringstream line(partials[i]);
		for (double hz; line >> hz;)
			found.push_back(hz);
		ASSERT_FALSE(found.empty()) << "half second " << i << " is silent";
		if (notes.size() == 1) {
			// A single note: its fundamental.
			const double hz = std::atof(fundamentals[i].c_str());
			EXPECT_LT(std::fabs(cents(hz, notes[0])), 50.0)
			    << "half second " << i << ", note " << notes[0] << ": " << hz << " Hz";
			continue;
		}
		// Notes together: nothing sounds below the lowest, and each of the others
		// has a partial of its own (the bass, 20 dB below the rest when all play,
		// is measured alone).
		EXPECT_GT(cents(found[0], notes[0]), -50.0) << "half second " << i << ": " << partials[i];
		const bool everyPart = notes.size() > 3;
		for (int note : notes) {
			if (everyPart && note == notes[0])
				continue;
			bool heard = false;
			for (double hz : found)
				heard = heard || std::fabs(cents(hz, note)) < 50.0;
			EXPECT_TRUE(heard) << "half second " << i << ", note " << note << ": " << partials[i];
		}
	}
}

// The notes mido reads from a MIDI file's note-ons, in order, one line.
const char kMidoNotes[] = R"(
import sys, mido
print(' '.join(str(m.note) for m in mido.MidiFile(sys.argv[1]) if m.type == 'note_on' and m.velocity))
)";

TEST_F(FourPartSong, DumpMidiLeavesTheSongsNotesInDumpMid) {
	const std::string python = TestSupport::pythonWithModule("mido");
	if (!TestSupport::checkAvailable(!python.empty(), "python3 with mido"))
		GTEST_SKIP() << "mido not installed";
	const StartupTest::ChildResult r = play({"--music-driver=adlib", "--dump-midi"});
	ASSERT_EQ(r.status, 0) << r.out;

	std::string notes;
	TestSupport::TempFile script(kMidoNotes, ".py");
	ASSERT_EQ(TestSupport::runTool(python + " " + TestSupport::shellQuote(script.path()) + " " +
	                                   TestSupport::shellQuote(_root + "/dump.mid"),
	                               &notes),
	          0)
	    << notes;
	std::string expected;
	for (const std::vector<int> &line : songNotes())
		for (int note : line)
			expected += (expected.empty() ? "" : " ") + std::to_string(note);
	EXPECT_EQ(TestSupport::splitLines(notes), std::vector<std::string>{expected});
}

// A device chosen for a game that has no music for it: the user is told, on the console, and
// the song plays on the AdLib, the game's own kind.
TEST_F(FourPartSong, AChosenDeviceTheGameCannotPlayIsReportedAndTheAdLibPlays) {
	const struct {
		const char *option, *name;
	} devices[] = {{"--music-driver=mt32", "MT-32 emulator"}, {"--music-driver=pcspk", "PC Speaker emulator"}};
	for (const auto &d : devices) {
		const StartupTest::ChildResult r = play({d.option}, "disk");
		ASSERT_EQ(r.status, 0) << r.out;
		EXPECT_NE(r.out.find(std::string("The selected audio device '") + d.name +
		                     "' cannot be used. See log file for more information. Attempting to fall back to the "
		                     "next available device..."),
		          std::string::npos)
		    << r.out;
		std::ifstream in(_root + "/out.raw", std::ios::binary);
		const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		int loud = 0;
		for (size_t i = 0; i + 2 <= raw.size(); i += 2)
			loud += std::abs((int16)((uint8)raw[i] | (uint8)raw[i + 1] << 8)) > 1000;
		EXPECT_GT(loud, kRate) << d.option << ": the song is heard";
	}
}

// Monkey Island 2 can play on the MT-32, but without the emulation library the device is
// refused with its reason and the next device is taken; the game runs to its end. (The written
// game's raw song is no sound of Monkey Island 2's form, so nothing is heard here.)
TEST_F(FourPartSong, TheMt32WithoutItsLibraryIsRefusedWithItsReason) {
	Common::String why;
	if (MT32Emu::Library *real = MT32Emu::loadLibrary(MT32Emu::kLibraryFileName, why)) {
		delete real;
		GTEST_SKIP() << "the emulation library is installed";
	}
	std::string description = QuarnTest::songGameDescription(TestSupport::fixtureBytes("quarn/imuse/four_parts.mid"));
	const std::string pc = "game id=monkey gid=11 ";
	const size_t at = description.find(pc), pattern = description.find("pattern=monkey.%03d");
	ASSERT_NE(at, std::string::npos) << "the song game has changed";
	ASSERT_NE(pattern, std::string::npos) << "the song game has changed";
	description.replace(pattern, 19, "pattern=monkey2.%03d");
	description.replace(at, pc.size(), "game id=monkey2 gid=12 ");
	std::string error;
	const std::string game = QuarnTest::writeGameFolder(description, "quarn-four-parts-mi2", &error);
	ASSERT_FALSE(game.empty()) << error;

	const StartupTest::ChildResult r = play({"--music-driver=mt32"}, "dummy", game, "monkey2");
	QuarnTest::removeFolders({game});
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_NE(r.out.find("WARNING: The MT-32 emulator needs the library libmt32emu.so.2, which could not be loaded: "),
	          std::string::npos)
	    << r.out;
	EXPECT_NE(r.out.find("The selected audio device 'MT-32 emulator' cannot be used. See log file for more "
	                     "information. Attempting to fall back to the next available device..."),
	          std::string::npos)
	    << r.out;
}

} // namespace

#endif
