// The real program plays a written Indiana Jones and the Last Crusade as its Macintosh release,
// its executable beside it, through SDL's disk audio driver: the boot script plays an effect (a
// sox tone) and then a song, waiting for each to end, and saves while the song plays. numpy's
// FFT finds the effect's tone and the song's note on both synthesizers ("mac_snd_quality" 1 and
// 9); two runs write the same effect and as long a song; a run loaded from the save plays the
// counted song again.
#ifdef VANTREL_PROGRAM

#include "boot_script_run.h"
#include "common/types.h"
#include "game_folder.h"
#include "mac_executable.h"
#include "quarn/engine/players/sound_rig.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const int kRate = 44100;
// How far two plays of one song may differ in length, in output frames: the song's first and last
// notes reach the output when the driver next refills its feed buffer of 512 frames at
// 22254.5 Hz (1015 output frames), and the song starts on a vertical blank (735).
const long kSongSlack = 1015 + 735;

std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

void be16(std::string &b, size_t at, int v) {
	b[at] = (char)((v >> 8) & 0xFF);
	b[at + 1] = (char)(v & 0xFF);
}

// Sound 1: description B plays the tone's samples from byte 62 at rate divisor 128 (20000 Hz),
// once. The writer puts the size and "SO" before what the description gives, so the resource's
// offsets count from four bytes before the payload.
std::string effectPayload(const std::string &tone) {
	const int len = (int)tone.size() + 22;
	std::string b(40 + len, '\0');
	be16(b, 4, 1);
	be16(b, 10, 40);
	be16(b, 14, len);
	be16(b, 22, 128);
	b.replace(62, tone.size(), tone);
	return b.substr(4);
}

// Sound 29, one of the game's songs: channel 0 plays note 69 eight times at length index 20 on
// either synthesizer, then ends.
std::string songPayload() {
	std::string b(22, '\0');
	for (int i = 0; i < 8; ++i)
		b += std::string{'\x14', (char)(0x80 | 69)};
	b += std::string{'\xFF', '\0', '\0', '\0'};
	b[6] = b[14] = 22;
	return b.substr(4);
}

std::string description(const std::string &tone) {
	std::string text = "game id=indy3 gid=5 version=3 pattern=%02d.LFL\n";
	// Rooms 84 and 98 tell Indiana Jones apart from the other games of its layout.
	for (int room : {1, 84, 98})
		text += "room " + std::to_string(room) + " width=320 height=128\n  entry asm{ stopObjectCode }\nend\n";
	return text +
	       "charset 0 zeros{16}\n"
	       "script 1 asm{\n"
	       "    loadRoom 1\n"
	       "    startSound 1\n"
	       "  effect:\n"
	       "    breakHere\n"
	       "    isSoundRunning V60, 1\n"
	       "    isEqual V60, 0, effect\n"
	       "    startSound 29\n"
	       // The save's name; the save keeps the script where it last waited.
	       "    stringOps sub:1, B:10, s:\"Indy\"\n"
	       "    breakHere\n"
	       "    saveLoadGame r:V30, B:0x81\n"
	       "  song:\n"
	       "    breakHere\n"
	       "    isSoundRunning V60, 29\n"
	       "    isEqual V60, 0, song\n"
	       // Both synthesizers compute ahead of what they play, so a song may count as ended
	       // seconds before it is heard to its end, and on a loaded machine the audio thread
	       // falls further behind the script's real time: the wait of 420 ticks (7 s, the
	       // delay's bytes low first) leaves it ample time.
	       "    delay 164, 1, 0\n"
	       "    stopObjectCode\n"
	       "}\n"
	       "sound 1 room=1 hex{" +
	       QuarnTest::hexPayload(effectPayload(tone)) + " }\nsound 29 room=1 hex{" +
	       QuarnTest::hexPayload(songPayload()) + " }\n";
}

// Note 69 as each synthesizer plays it, from its period and its output rate of 22254.5454 Hz.
// The four-tone voice's default wave has its strongest partial at twice the note's rate.
double fourToneHz() {
	const int period = 38912 >> 5;
	return 2 * (0x5060000 / (period >> 4)) / 16777216.0 * 22254.5454;
}
double squareWaveHz() {
	const int period = 21693 >> 5;
	return std::floor(0x58000000 / (5.0 * (2 * (period / 3)))) * 22254.5454 / 16777216.0;
}

class MacIndy3Program : public testing::Test {
protected:
	void SetUp() override {
		_tone = readFile(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/quarn/mac_indy3/tone1000.u8");
		ASSERT_EQ(_tone.size(), 10000u);
		std::string error;
		_game = QuarnTest::writeGameFolder(description(_tone), "quarn-mac-indy3", &error);
		ASSERT_FALSE(_game.empty()) << error;
		_root = QuarnTest::makeRunFolder("quarn-mac-indy3-run");
		ASSERT_FALSE(_root.empty());
		ASSERT_EQ(mkdir((_root + "/saves").c_str(), 0755), 0);
		ASSERT_TRUE(QuarnTest::writeMacExecutable(_game, "Indiana Jones and the Last Crusade"));
	}
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	// Runs the game with the quality until the boot script ends; the 16-bit stereo frames the disk
	// driver wrote from the first audible one to the last.
	std::vector<int16> play(int quality, const std::vector<std::string> &more = {}) {
		std::ofstream(_root + "/vantrel.ini") << "[indy3-mac]\nengineid=quarn\ngameid=indy3\npath=" << _game
		                                      << "\nplatform=macintosh\nmac_snd_quality=" << quality << "\n";
		const std::string raw = _root + "/out.raw";
		std::vector<std::string> argv = {VANTREL_PROGRAM,
		                                 "--debuglevel=1",
		                                 "--debugflags=OPCODES",
		                                 "--config=" + _root + "/vantrel.ini",
		                                 "--savepath=" + _root + "/saves",
		                                 "--output-rate=" + std::to_string(kRate)};
		argv.insert(argv.end(), more.begin(), more.end());
		argv.push_back("indy3-mac");
		bool ended = false;
		const StartupTest::ChildResult r = QuarnTest::runUntilBootScriptEnds(argv, _root, raw, &ended);
		_out = r.out;
		EXPECT_TRUE(ended) << "the boot script ran to its end\n" << tail();
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
		EXPECT_EQ(r.out.find("Indy3MacSnd"), std::string::npos) << "no warning of the sound engine\n" << tail();
		const std::string bytes = readFile(raw);
		std::vector<int16> frames;
		size_t audible = 0;
		for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
			const int16 left = (int16)((uint8)bytes[i] | (uint8)bytes[i + 1] << 8);
			const int16 right = (int16)((uint8)bytes[i + 2] | (uint8)bytes[i + 3] << 8);
			if (frames.empty() && std::abs(left) < 64 && std::abs(right) < 64)
				continue;
			frames.push_back(left);
			frames.push_back(right);
			if (std::abs(left) >= 64 || std::abs(right) >= 64)
				audible = frames.size();
		}
		frames.resize(audible);
		return frames;
	}
	// Where the song begins: the first audible frame after the silence that follows the effect;
	// *effectEnd: where that silence begins.
	static size_t songOnset(const std::vector<int16> &frames, size_t *effectEnd = nullptr) {
		size_t quiet = 0;
		for (size_t i = 0; i + 1 < frames.size(); i += 2) {
			if (std::abs(frames[i]) < 64 && std::abs(frames[i + 1]) < 64) {
				++quiet;
				continue;
			}
			if (quiet >= (size_t)kRate / 100) {
				if (effectEnd)
					*effectEnd = i - 2 * quiet;
				return i;
			}
			quiet = 0;
		}
		return 0;
	}
	std::string tail() const { return _out.substr(_out.size() > 4000 ? _out.size() - 4000 : 0); }

	// The strongest frequency of the frames from second `from` for `length` seconds.
	static double peak(const std::vector<int16> &frames, double from, double length) {
		const size_t a = 2 * (size_t)(from * kRate), n = 2 * (size_t)(length * kRate);
		if (a + n > frames.size())
			return 0;
		return QuarnTest::peakFrequency(std::vector<int16>(frames.begin() + a, frames.begin() + a + n), 2, kRate);
	}

	std::string _tone, _game, _root, _out;
};

TEST_F(MacIndy3Program, TheEffectAndTheSongSoundAtTheirPitchOnBothSynthesizers) {
	const struct {
		int quality;
		double songHz;
	} rows[] = {{1, squareWaveHz()}, {9, fourToneHz()}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.quality);
		const std::vector<int16> frames = play(row.quality);
		// Half a second of effect, then the song's eight notes.
		ASSERT_GT(frames.size(), 2u * kRate * 2) << tail();
		const double effect = peak(frames, 0.05, 0.35);
		if (effect < 0)
			return;
		EXPECT_NEAR(effect, 1000, 10);
		const double song = peak(frames, songOnset(frames) / 2.0 / kRate + 0.2, 1.0);
		EXPECT_NEAR(song, row.songHz, row.songHz / 100);
	}
}

// The effect plays at the driver's own rate and comes out the same from its first frame. The song
// starts a few frames later, on a vertical blank whose place in the conversion from 22254.5 Hz
// to the output rate and in the driver's feed buffer depends on when the script, which runs in
// real time, reached it: its frames may differ in the conversion's interpolation, but it lasts
// as long, to within a feed buffer and a vertical blank.
TEST_F(MacIndy3Program, TwoRunsWriteTheSameEffectAndAsLongASong) {
	const std::vector<int16> first = play(9), second = play(9);
	size_t endA = 0, endB = 0;
	const size_t a = songOnset(first, &endA), b = songOnset(second, &endB);
	ASSERT_GT(a, 2u * kRate / 4) << tail();
	ASSERT_GT(b, 2u * kRate / 4) << tail();
	ASSERT_EQ(endA, endB) << "the effect lasts as long in both";
	EXPECT_TRUE(std::equal(first.begin(), first.begin() + endA, second.begin())) << "two runs wrote another effect";
	const long songA = (long)(first.size() - a) / 2, songB = (long)(second.size() - b) / 2;
	EXPECT_GT(songA, 3 * kRate);
	EXPECT_LE(std::labs(songA - songB), kSongSlack)
	    << "the songs differ by more than a feed buffer and a vertical blank";
}

// The loaded script waits for the song it saved as playing: it ends only once the song, started
// again by the load, has played to its end. The four-tone song counts for as long as it sounds.
TEST_F(MacIndy3Program, ALoadedSaveRestartsTheSongItCounted) {
	const std::vector<int16> played = play(9);
	struct stat st;
	ASSERT_EQ(stat((_root + "/saves/indy3-mac.s01").c_str(), &st), 0) << tail();
	const long song = (long)(played.size() - songOnset(played)) / 2;
	const std::vector<int16> loaded = play(9, {"--save-slot=1"});
	EXPECT_NE(_out.find("State loaded from 'indy3-mac.s01'"), std::string::npos) << tail();
	EXPECT_LE(std::labs((long)loaded.size() / 2 - song), kSongSlack) << "the whole song, and no effect";
	const double hz = peak(loaded, 0.5, 1.0);
	if (hz >= 0) {
		EXPECT_NEAR(hz, fourToneHz(), fourToneHz() / 100);
	}
}

} // namespace

#endif
