// The real program on written Amiga releases started with --platform=amiga and SDL's disk audio
// driver: Maniac Mansion's version-2 sample player, music sequencer and a special effect, Loom's
// version-3 effects and song, and Monkey Island's TFMX song and effect, each on data
// devtools/make-amiga-sounds.py writes from sox's tones.
// Each sound is heard at the pitch of its sample's rate (the chip clock over the period) by
// numpy's FFT, and two runs write the same samples.
#ifdef VANTREL_PROGRAM

#include "boot_script_run.h"
#include "common/types.h"
#include "game_folder.h"
#include "quarn/engine/players/sound_rig.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kRate = 44100;
const double kNtscClock = 3579545.0; // Player_MOD's rates of the version-2 player
const double kPalClock = 3546895.0;  // Paula's, under the version-3 and TFMX players

// The writer's output for one kind; empty (with *error) when it failed.
std::string amigaSound(const std::string &args, std::string *error) {
	std::string out;
	const std::string command =
	    "python3 " + TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/make-amiga-sounds.py") + " " +
	    args + " 2>&1";
	if (TestSupport::runTool(command, &out) != 0) {
		*error = "make-amiga-sounds.py " + args + ": " + out;
		return std::string();
	}
	while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
		out.pop_back();
	return out;
}

// A sound the boot script plays: waited on while it runs, or for a number of frames (a TFMX
// effect has no running status).
struct Cue {
	Cue(int n, int f = 0) : sound(n), frames(f) {}
	int sound, frames;
};

// A boot script that plays each sound in turn, waiting while it runs and a little after.
std::string playInTurn(const std::string &before, std::initializer_list<Cue> sounds) {
	std::string s = "script 1 asm{\n" + before;
	// The first sound once the start-up's frames are over.
	for (int i = 0; i < 30; ++i)
		s += "    breakHere\n";
	for (const Cue &cue : sounds) {
		const std::string n = std::to_string(cue.sound);
		s += "    startSound " + n + "\n";
		if (cue.frames) {
			for (int i = 0; i < cue.frames; ++i)
				s += "    breakHere\n";
		} else {
			s += "  wait" + n + ":\n    breakHere\n    isSoundRunning V60, " + n + "\n    isEqual V60, 0, wait" + n +
			     "\n";
		}
		// A TFMX song's end leaves its last note sounding: the script stops it, as a game does.
		s += "    stopSound " + n + "\n";
		// A sound's status can end with its last pass still to be heard: frames of quiet after
		// it keep the next one apart.
		for (int i = 0; i < 12; ++i)
			s += "    breakHere\n";
	}
	return s + "    stopObjectCode\n}\n";
}

// Maniac Mansion's room, scripts and sounds.
std::string maniacWith(const std::string &roomSounds, const std::string &boot, const std::string &sounds) {
	return "game id=maniac gid=8 version=2 pattern=%02d.LFL\n"
	       "room 1 width=320 height=128\n"
	       "  boxes hex{ 01  00 00 27 27 00 0f 00 00 }\n"
	       "  boxmatrix hex{ 00 00 }\n" +
	       roomSounds +
	       "  scripts 1\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n" +
	       boot + "script 5 asm{ stopObjectCode }\n" + sounds;
}

// Maniac Mansion: the one-shot row 92F0BBB6 (12936 bytes from 118 at period 302, volume 63).
std::string maniacGame(const std::string &, std::string *error) {
	const std::string sound = amigaSound("v2a 92F0BBB6 118 12936", error);
	if (sound.empty())
		return std::string();
	return maniacWith("  sounds 1\n", playInTurn("    loadRoom 1\n", {1}), "sound 1 room=1 hex{ " + sound + " }\n");
}

// The version-2 music sequencer and a special effect, which both games' player knows: the song
// row BDA01BB6 holds note A (period 428) for 30 ticks from its start and note B (period 214)
// for 30 ticks from tick 40, and ends at tick 80; the fading effect row 642723AA (the one Zak
// calls 37) loops a 5890-byte sample of 10 bytes a cycle at period 500 from volume 252 down by
// one a tick.
std::string maniacMusicGame(const std::string &, std::string *error) {
	const std::string song = amigaSound(
	    "v2a-music BDA01BB6 1656 1720 1112 1608 1624 1640 3768 --note 0:428:30 --note 40:214:30 --end 80", error);
	const std::string effect = song.empty() ? "" : amigaSound("v2a 642723AA 162 5890 --cycle 10", error);
	if (effect.empty())
		return std::string();
	return maniacWith("  sounds 1 2\n", playInTurn("    loadRoom 1\n", {1, 2}),
	                  "sound 1 room=1 hex{ " + song + " }\nsound 2 room=1 hex{ " + effect + " }\n");
}

// Loom: an effect of a 200-byte sample at period 400 played 40 times, then a song holding note
// 60 of instrument 0 for 120 ticks, from octave 2 of the period table: period 428.
std::string loomGame(const std::string &, std::string *error) {
	const std::string effect = amigaSound("v3a-effect 400 200 40", error);
	const std::string song = effect.empty() ? "" : amigaSound("v3a-song 60 120", error);
	const std::string bank = song.empty() ? "" : amigaSound("v3a-bank loom", error);
	if (bank.empty())
		return std::string();
	return "game id=loom gid=7 version=3 pattern=%02d.LFL\n"
	       "room 1 width=320 height=128\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "room 84 width=320 height=128\n  entry asm{ stopObjectCode }\nend\n"
	       "charset 0 zeros{16}\n" +
	       playInTurn("    loadRoom 1\n", {2, 1}) + "sound 1 room=1 hex{ " + song + " }\nsound 2 room=1 hex{ " +
	       effect + " }\nsound 79 room=1 hex{ " + bank + " }\n";
}

// Monkey Island (VGA): sound 1 names entry 35 of the player's song table, subsong 0, which
// plays note 0x18 (period 428) of the module's looped 32-byte sample; sound 2 names entry 0,
// effect 0, which plays note 0x0C (period 856) of it for 50 ticks of the effects' own song.
std::string monkeyGame(const std::string &folder, std::string *error) {
	if (!folder.empty() && amigaSound("tfmx " + TestSupport::shellQuote(folder) + " --wait 100", error).empty() &&
	    !error->empty())
		return std::string();
	return "game id=monkey gid=10 version=4 features=xor pattern=%03d.LFL\n"
	       "room 1 name=kitchen\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "room 2 name=dock disk=2\n"
	       "  entry asm{ stopObjectCode }\n"
	       "end\n" +
	       playInTurn("    loadRoom 1\n", {1, Cue(2, 120)}) +
	       "charset 1 zeros{20}\n"
	       "sound 1 room=1 hex{ 7f 00 00 23 00 00 }\n"
	       "sound 2 room=1 hex{ 7f 00 00 00 00 00 }\n";
}

// Both players tick every 735 output frames (60 Hz at 44100 Hz), counted from the program's
// start rather than from a sound's.
const int kTick = 735;

struct Piece {
	double hz; // the pitch: the sample's rate over its bytes a cycle
	// The frames heard lie in [least, most] (0, 0: not checked, and the two runs' are equal).
	double least, most;
	// The two runs write the same frames up to the shorter's end, or from its start (true).
	bool sameTail;
	// A volume envelope stepping on the player's ticks: the sound starts between ticks, so at a
	// frame the two runs' volumes differ by up to one step. Each frame may then differ by the
	// first tick's level over this (its volume in steps) and a unit of each run's truncation;
	// the lengths by a tick and a sine cycle (the last loud peak). 0: frames equal.
	int envelopeSteps = 0;
	double cycleFrames = 0;
};

struct AmigaSoundRow {
	const char *name;
	// The description; given the game's folder once it is written (for files beside it).
	std::string (*game)(const std::string &folder, std::string *error);
	const char *target;
	std::vector<Piece> pieces;
};

void PrintTo(const AmigaSoundRow &row, std::ostream *os) {
	*os << row.name;
}

const AmigaSoundRow kRows[] = {
    // 11852 samples a second (the integer rate of period 302): the sample's 12936 bytes, unless
    // the sound's count of 12936 * 302 * 60 / 3579545 + 1 = 66 ticks ends it first: the first
    // tick falls anywhere in the first 735 frames, so it lasts at least 65 ticks.
    {"ManiacV2",
     maniacGame,
     "maniac",
     {{(int)(kNtscClock / 302) / 16.0, 65.0 * kTick, 12936.0 * kRate / (int)(kNtscClock / 302), false}}},
    // The effect's 40 passes of 200 bytes, heard from its first frame (a few frames' slack for
    // the quiet edges of the sine); then the song's note, held and cut at the song's end.
    {"LoomV3",
     loomGame,
     "loom",
     {{kPalClock / 400 / 10, 40 * 200 * 400 / kPalClock *kRate - 8, 40 * 200 * 400 / kPalClock *kRate, false},
      {kPalClock / 428 / 16, 0, 0, false}}},
    // The song's note A starts when the script starts the song, between two ticks, and stops on
    // its 30th tick: 29 to 30 ticks, less the sine's quiet first and last samples (under a cycle
    // of 16 bytes at 8363 Hz). Note B starts and stops on ticks: 30 ticks, the same in both
    // runs. The effect's 251 ticks of volumes 251..1 (its last still heard: gain 1 gives peaks of
    // 101), after the part of a tick before the first.
    {"ManiacV2MusicAndEffect",
     maniacMusicGame,
     "maniac",
     {{(int)(kNtscClock / 428) / 16.0, 29.0 * kTick - 2 * 16 * kRate / (int)(kNtscClock / 428), 30.0 * kTick, false},
      {(int)(kNtscClock / 214) / 16.0, 30.0 * kTick - 2 * 16 * kRate / (int)(kNtscClock / 214), 30.0 * kTick, false},
      {(int)(kNtscClock / 500) / 10.0, 251.0 * kTick - 10.0 * kRate / (int)(kNtscClock / 500), 252.0 * kTick, false,
       252, 10.0 * kRate / (int)(kNtscClock / 500)}}},
    // The effect starts on the effects' song's first tick and ends on a tick of it: the same in
    // both runs.
    {"MonkeyV4", monkeyGame, "monkey", {{kPalClock / 428 / 16, 0, 0, false}, {kPalClock / 856 / 16, 0, 0, false}}},
};

// The stretches of the output that are heard: frames of 16-bit stereo, split where both sides
// stay quiet for 20 ms (a tone's zero crossings are a sample or two).
std::vector<std::vector<int16>> heardPieces(const std::string &bytes) {
	std::vector<std::vector<int16>> pieces;
	std::vector<int16> cur;
	size_t quiet = 0;
	for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
		const int16 left = (int16)((uint8)bytes[i] | (uint8)bytes[i + 1] << 8);
		const int16 right = (int16)((uint8)bytes[i + 2] | (uint8)bytes[i + 3] << 8);
		const bool loud = std::abs(left) >= 64 || std::abs(right) >= 64;
		if (!loud && cur.empty())
			continue;
		if (loud) {
			quiet = 0;
		} else if (++quiet >= (size_t)kRate / 50) {
			cur.resize(cur.size() - 2 * (quiet - 1));
			pieces.push_back(cur);
			cur.clear();
			quiet = 0;
			continue;
		}
		cur.push_back(left);
		cur.push_back(right);
	}
	if (!cur.empty()) {
		cur.resize(cur.size() - 2 * quiet);
		pieces.push_back(cur);
	}
	return pieces;
}

class AmigaSoundProgram : public testing::TestWithParam<AmigaSoundRow> {
protected:
	void SetUp() override {
		if (!TestSupport::checkAvailable(TestSupport::runTool("sox --version") == 0, "sox"))
			GTEST_SKIP();
		std::string error;
		const std::string description = GetParam().game("", &error);
		ASSERT_FALSE(description.empty()) << error;
		_game = QuarnTest::writeGameFolder(description, "quarn-amiga-sound", &error);
		ASSERT_FALSE(_game.empty()) << error;
		GetParam().game(_game, &error);
		ASSERT_TRUE(error.empty()) << error;
		_root = QuarnTest::makeRunFolder("quarn-amiga-sound-run");
		ASSERT_FALSE(_root.empty());
	}
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	std::vector<std::vector<int16>> play(int run) {
		const std::string raw = _root + "/out" + std::to_string(run) + ".raw";
		bool ended = false;
		const std::vector<std::string> program = {VANTREL_PROGRAM,        "--debuglevel=1",
		                                          "--debugflags=OPCODES", "--config=" + _root + "/vantrel.ini",
		                                          "--path=" + _game,      "--output-rate=" + std::to_string(kRate),
		                                          "--platform=amiga",     GetParam().target};
		const StartupTest::ChildResult r = QuarnTest::runUntilBootScriptEnds(program, _root, raw, &ended);
		const std::string tail = r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
		EXPECT_TRUE(ended) << "the boot script ran to its end\n" << tail;
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
		EXPECT_EQ(r.out.find("player_v"), std::string::npos) << "no player warned\n" << tail;
		std::ifstream in(raw, std::ios::binary);
		return heardPieces(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
	}

	std::string _game, _root;
};

TEST_P(AmigaSoundProgram, EachSoundIsHeardAtItsPitchAndTwoRunsWriteTheSame) {
	const AmigaSoundRow &row = GetParam();
	std::vector<std::vector<int16>> runs[2];
	for (int run = 0; run < 2; ++run) {
		runs[run] = play(run);
		std::string sizes;
		for (const std::vector<int16> &piece : runs[run])
			sizes += " " + std::to_string(piece.size() / 2);
		ASSERT_EQ(runs[run].size(), row.pieces.size()) << "run " << run << ", frames of each:" << sizes;
	}
	for (size_t p = 0; p < row.pieces.size(); ++p) {
		const std::vector<int16> &heard = runs[0][p];
		ASSERT_GT(heard.size(), 2u * kRate / 4) << "a quarter of a second of piece " << p;
		// The voices sit on either side: both summed.
		std::vector<int16> mono(heard.size() / 2);
		for (size_t i = 0; i < mono.size(); ++i)
			mono[i] = (int16)((heard[2 * i] + heard[2 * i + 1]) / 2);
		const double hz = QuarnTest::peakFrequency(mono, 1, kRate, (int)mono.size() / 10);
		if (hz >= 0)
			EXPECT_NEAR(hz, row.pieces[p].hz, row.pieces[p].hz / 200) << "piece " << p;
		const Piece &want = row.pieces[p];
		const std::vector<int16> &a = runs[0][p], &b = runs[1][p];
		if (want.most > 0) {
			for (const std::vector<int16> *run : {&a, &b}) {
				EXPECT_GE(run->size() / 2 + 1, want.least) << "piece " << p;
				EXPECT_LE(run->size() / 2, want.most + 1) << "piece " << p;
			}
		} else {
			EXPECT_EQ(a.size(), b.size()) << "piece " << p;
		}
		const size_t n = std::min(a.size(), b.size());
		if (want.envelopeSteps) {
			const double frames = std::abs((double)a.size() - (double)b.size()) / 2;
			EXPECT_LE(frames, kTick + want.cycleFrames) << "piece " << p;
			int first = 0;
			for (size_t i = 0; i < std::min(n, (size_t)2 * kTick); ++i)
				first = std::max(first, std::abs((int)a[i]));
			const int bound = first / want.envelopeSteps + 2;
			int most = 0;
			for (size_t i = 0; i < n; ++i)
				most = std::max(most, std::abs(a[i] - b[i]));
			EXPECT_LE(most, bound) << "piece " << p << ": the runs differ by more than a step of the envelope";
			continue;
		}
		// Each sample is played from its first byte and on the player's ticks, so the two runs
		// write the same frames where both are heard.
		const bool same = want.sameTail ? std::equal(a.end() - n, a.end(), b.end() - n)
		                                : std::equal(a.begin(), a.begin() + n, b.begin());
		EXPECT_TRUE(same) << "two runs wrote another piece " << p;
	}
}

INSTANTIATE_TEST_SUITE_P(QuarnAmigaSounds, AmigaSoundProgram, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<AmigaSoundRow> &info) {
	                         return std::string(info.param.name);
                         });

} // namespace

#endif
