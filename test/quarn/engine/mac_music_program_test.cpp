// The real program plays written Macintosh games' music on their sampled instruments through
// SDL's disk audio driver: Monkey Island's note score on its executable's 'snd ' instruments, and
// a mido song on Day of the Tentacle's iMUSE system, the "Instruments" in its container with the
// executable's 'INST'. The writer's instruments are tones of 441 and 882 Hz on base note 69: note
// 69 sounds at 441 Hz, note 81 an octave higher, in Day of the Tentacle on the second sample's
// note range (882 Hz an octave up). Two runs write the same sound.
#ifdef VANTREL_PROGRAM

#include "common/types.h"
#include "game_folder.h"
#include "mac_monkey_score.h"
#include "quarn/engine/players/sound_rig.h"
#include "support/fixture_bytes.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kRate = 44100;

std::string replaced(std::string text, const std::string &from, const std::string &to) {
	const size_t at = text.find(from);
	return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

// The version-5 example as the game with its executable; its boot script starts sound 9, waits
// while it runs, lets the output catch up for two seconds and quits.
std::string v5Game(const std::string &game, const std::string &pattern, const std::string &sound) {
	std::string description = QuarnTest::exampleDescription("v5_two_rooms.txt");
	description = replaced(description, "    move V100, 5\n  again:\n    breakHere\n    isLess V100, 10, again\n",
	                       "    startSound 9\n  again:\n    breakHere\n    isSoundRunning V101, 9\n"
	                       "    isNotEqual V101, 1, again\n    delay 120, 0, 0\n    systemOps 3\n");
	description = replaced(replaced(description, "id=monkey gid=11", game), "features=xor pattern=monkey.",
	                       "features=xor|mac_executable pattern=" + pattern + ".");
	return description.empty() ? description
	                           : description + "sound 9 room=1 hex{" + QuarnTest::hexPayload(sound) + " }\n";
}

std::string midiBlock(const std::string &smf) {
	const uint32_t size = (uint32_t)smf.size();
	return "MIDI" + std::string{(char)(size >> 24), (char)(size >> 16), (char)(size >> 8), (char)size} + smf;
}

// Monkey Island's score of two notes.
std::string monkey(const std::string &) {
	return v5Game("id=monkey gid=11", "monkey", QuarnTest::macMonkeyScore());
}

// Day of the Tentacle in its container: the boot script loads the room, starts the song, waits
// while it runs and quits.
std::string tentacle(const std::string &smf) {
	return "game id=tentacle gid=15 version=6 features=mac_container|mac_executable|xor\n"
	       "room 1 width=640 height=144\n  entry asm{ stopObjectCode }\nend\n"
	       "script 1 asm{\n    pushByte 1\n    loadRoom\n    pushByte 9\n    startSound\n"
	       "  again:\n    breakHere\n    pushByte 9\n    isSoundRunning\n    if again\n    systemOps 160\n"
	       "    stopObjectCode\n}\n"
	       "sound 9 room=1 hex{" +
	       QuarnTest::hexPayload(midiBlock(smf)) + " }\n";
}

struct Game {
	const char *name, *gameid;
	std::string (*description)(const std::string &);
	double firstHz, secondHz;
};
void PrintTo(const Game &game, std::ostream *os) {
	*os << game.name;
}

// The output's warnings but the start's own: these games are not in the detection tables, and
// the platform is the configuration's.
std::string warnings(const std::string &out) {
	std::istringstream in(out);
	std::string found, line;
	while (std::getline(in, line))
		if (line.find("WARNING") != std::string::npos && line.find("Engine_QUARN_create") == std::string::npos)
			found += line + "\n";
	return found;
}

const Game kGames[] = {{"monkey", "monkey", monkey, 441, 882}, {"tentacle", "tentacle", tentacle, 441, 1764}};

class MacMusicProgram : public testing::TestWithParam<Game> {
protected:
	void SetUp() override {
		const std::string smf = TestSupport::fixtureBytes("quarn/imuse/mac_song.mid");
		ASSERT_FALSE(smf.empty());
		const std::string description = GetParam().description(smf);
		ASSERT_FALSE(description.empty()) << "the song game's lines changed";
		std::string error;
		_game = QuarnTest::writeGameFolder(description, "quarn-mac-music", &error);
		ASSERT_FALSE(_game.empty()) << error;
		_root = QuarnTest::makeRunFolder("quarn-mac-music-run");
		ASSERT_FALSE(_root.empty());
		std::ofstream(_root + "/vantrel.ini")
		    << "[mac]\nengineid=quarn\ngameid=" << GetParam().gameid << "\npath=" << _game << "\nplatform=macintosh\n";
	}
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	// The 16-bit stereo frames the disk driver wrote from the first audible one to the last, once
	// the script has quit the program.
	std::vector<int16> play() {
		const std::string raw = _root + "/out.raw";
		const std::vector<std::string> argv = {"timeout",
		                                       "--kill-after=10",
		                                       "150",
		                                       VANTREL_PROGRAM,
		                                       "-d1",
		                                       "--debugflags=imuse",
		                                       "--config=" + _root + "/vantrel.ini",
		                                       "--output-rate=" + std::to_string(kRate),
		                                       "mac"};
		std::vector<std::string> env = QuarnTest::runEnvironment(_root, "disk", raw);
		const StartupTest::ChildResult r =
		    StartupTest::runInChild([&] { StartupTest::execProgram("/usr/bin/timeout", argv, env); });
		_out = r.out;
		EXPECT_EQ(r.status, 0) << "the script quits once the song is over\n" << tail();
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << tail();
		EXPECT_EQ(warnings(r.out), "");
		std::ifstream in(raw, std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		const std::string b = bytes.str();
		std::vector<int16> frames;
		size_t audible = 0;
		for (size_t i = 0; i + 4 <= b.size(); i += 4) {
			const int16 left = (int16)((uint8)b[i] | (uint8)b[i + 1] << 8);
			const int16 right = (int16)((uint8)b[i + 2] | (uint8)b[i + 3] << 8);
			const bool loud = std::abs(left) >= 64 || std::abs(right) >= 64;
			if (frames.empty() && !loud)
				continue;
			frames.push_back(left);
			frames.push_back(right);
			if (loud)
				audible = frames.size();
		}
		frames.resize(audible);
		return frames;
	}
	std::string tail() const { return _out.substr(_out.size() > 4000 ? _out.size() - 4000 : 0); }

	// The strongest frequency of the frames from second `from` for `length` seconds; -1 without
	// numpy.
	static double peak(const std::vector<int16> &frames, double from, double length) {
		const size_t a = 2 * (size_t)(from * kRate), n = 2 * (size_t)(length * kRate);
		if (a + n > frames.size())
			return 0;
		return QuarnTest::peakFrequency(std::vector<int16>(frames.begin() + a, frames.begin() + a + n), 2, kRate);
	}

	std::string _game, _root, _out;
};

TEST_P(MacMusicProgram, TheSongsNotesSoundOnTheSampledInstruments) {
	const std::vector<int16> frames = play();
	// Two notes of a second each.
	ASSERT_GT(frames.size(), 2u * kRate * 19 / 10) << tail();
	const double first = peak(frames, 0.2, 0.6), second = peak(frames, 1.2, 0.6);
	if (first < 0)
		return;
	EXPECT_NEAR(first, GetParam().firstHz, GetParam().firstHz / 100);
	EXPECT_NEAR(second, GetParam().secondHz, GetParam().secondHz / 100);
}

TEST_P(MacMusicProgram, TwoRunsWriteTheSameSound) {
	const std::vector<int16> a = play(), b = play();
	ASSERT_GT(a.size(), 2u * kRate) << tail();
	EXPECT_TRUE(a == b) << a.size() / 2 << " and " << b.size() / 2 << " frames";
}

INSTANTIATE_TEST_SUITE_P(Games, MacMusicProgram, testing::ValuesIn(kGames),
                         [](const testing::TestParamInfo<Game> &info) { return std::string(info.param.name); });

} // namespace

#endif
