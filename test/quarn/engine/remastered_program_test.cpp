// The real program plays the written remastered editions: each game's files packed in its PAK
// container as the release ships them, the re-recorded banks in its "audio" folder. Monkey Island
// plays a remastered effect in place of its resource, speaks a line the lookup finds by its text
// and plays a CD track from its music bank; Monkey Island 2 names its lines by its cues and plays
// a patch in place of one; Day of the Tentacle speaks a voice-file line from its MP3 bank. The
// output is compared by what is heard, not by when: the disk driver writes in real time, and the
// run's end lags on a loaded machine.
#ifdef VANTREL_PROGRAM

#include "common/types.h"
#include "game_folder.h"
#include "quarn/engine/players/sound_rig.h"
#include "support/fixture_bytes.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kRate = 44100;

// Sound 2 holds a Sound Blaster part, which the edition's effect bank replaces; the line is
// printed once the effect has ended, and the game quits when the message has.
const char kBoot[] = "    cursorCommand sub:13, B:1\n    startSound 2\n    move V100, 0\n"
                     "  wait:\n    breakHere\n    add V100, 1\n    isLess V100, 30, wait\n"
                     "    print 255, sub:15, s:\"Look behind you, a three-headed monkey.\"\n"
                     "  again:\n    breakHere\n    isEqual V3, 0, again\n    systemOps 3\n";

// v5_two_rooms.txt as the edition of game gid, its boot script replaced by boot.
std::string monkeyDescription(const char *boot, int gid = 11) {
	std::string d = QuarnTest::exampleDescription("v5_two_rooms.txt");
	const std::string oldBoot = "    move V100, 5\n  again:\n    breakHere\n    isLess V100, 10, again\n";
	const std::string game = "game id=monkey gid=11 version=5 platform=pc language=en features=xor pattern=monkey.%03d";
	const size_t at = d.find(oldBoot), g = d.find(game);
	if (at == std::string::npos || g == std::string::npos)
		return "";
	d.replace(at, oldBoot.size(), boot);
	d.replace(d.find(game), game.size(),
	          std::string(gid == 12 ? "game id=monkey2 gid=12" : "game id=monkey gid=11") +
	              " version=5 platform=pc language=en features=xor|pak");
	// The charset that messages print with; letters without a glyph print as nothing.
	const std::string charset = "charset 2 room=1 zeros{32}";
	const size_t c = d.find(charset);
	if (c == std::string::npos)
		return "";
	d.replace(c, charset.size(),
	          "charset 1 room=1 bpp=2 height=2 colors=15,24,17\n  glyph 'L' rows{\n    1.\n    11\n  }\nend");
	// After the writer's "SOUN" header: the "SOU " block and its one "SBL " part.
	d += "sound 2 room=1 hex{ 53 4F 55 20 00 00 00 10  53 42 4C 20 00 00 00 08  00 00 00 00 00 00 00 00 }\n";
	return d;
}

// Day of the Tentacle's edition, made of v6_print.txt: once in room 1 the boot script prints a
// line whose voice escapes name the line at offset 16 of "monster.sou", waits for the message
// to end and quits.
std::string tentacleDescription() {
	std::string d = QuarnTest::exampleDescription("v6_print.txt");
	const std::vector<std::pair<std::string, std::string>> edits = {
	    {"features=xor pattern=tentacle.%03d", "features=xor|pak"},
	    {"    pushByte 1\n    loadRoom\n    stopObjectCode\n}",
	     "    pushByte 1\n    loadRoom\n    printLine sub:254\n    printLine sub:255\n"
	     "    printLine sub:75, s:\"\\xFF\\x0A\\x10\\x00\\xFF\\x0A\\x00\\x00\\xFF\\x0A\\x0C\\x00\\xFF\\x0A\\x00\\x00"
	     "A shell.\"\n    wait sub:169\n    systemOps 160\n    stopObjectCode\n}"},
	};
	return QuarnTest::editedDescription(d, edits);
}

// Runs of loud samples, each at least a tenth of a second from the next.
std::vector<std::pair<size_t, size_t>> loudRuns(const std::vector<int16> &left) {
	std::vector<std::pair<size_t, size_t>> runs;
	for (size_t i = 0; i < left.size(); ++i) {
		if (std::abs(left[i]) <= 1000)
			continue;
		if (runs.empty() || i - runs.back().second > (size_t)kRate / 10)
			runs.push_back({i, i});
		runs.back().second = i;
	}
	return runs;
}

class RemasteredProgram : public testing::Test {
protected:
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	// Writes the game packed in its container, with each bank (fixture, then the name the game
	// knows it by) in its "audio" folder.
	void write(const std::string &description, const char *container,
	           std::initializer_list<std::pair<const char *, const char *>> banks) {
		ASSERT_FALSE(description.empty()) << "the example's boot script has changed";
		std::string error;
		_game = QuarnTest::writeGameFolder(description, "quarn-se", &error, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_FALSE(_game.empty()) << error;
		ASSERT_EQ(access((_game + "/" + container).c_str(), R_OK), 0) << "the game is packed";
		if (banks.size())
			ASSERT_EQ(mkdir((_game + "/audio").c_str(), 0755), 0);
		for (const auto &bank : banks) {
			const std::string bytes = TestSupport::fixtureBytes(std::string("quarn/remastered/") + bank.first);
			ASSERT_FALSE(bytes.empty()) << bank.first;
			std::ofstream(_game + "/audio/" + bank.second, std::ios::binary) << bytes;
			_banks.push_back(bank.second);
		}
		_root = QuarnTest::makeRunFolder("quarn-se-run");
		ASSERT_FALSE(_root.empty());
	}

	// Runs the game until it quits; the left channel the disk driver wrote.
	std::vector<int16> play(const char *target, std::string *out) {
		const std::vector<std::string> argv = {"timeout",         "150",
		                                       VANTREL_PROGRAM,   "--config=" + _root + "/vantrel.ini",
		                                       "--path=" + _game, "--output-rate=" + std::to_string(kRate),
		                                       "--no-subtitles",  target};
		const std::string root = _root;
		const StartupTest::ChildResult r = StartupTest::runInChild([&] {
			if (chdir(root.c_str()) != 0)
				_exit(97);
			StartupTest::execProgram("/usr/bin/timeout", argv,
			                         QuarnTest::runEnvironment(root, "disk", root + "/out.raw"));
		});
		*out = r.out;
		EXPECT_EQ(r.status, 0) << r.out;
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
		// The banks the test leaves out are missing, with a warning; those it gives open.
		for (const std::string &bank : _banks)
			EXPECT_EQ(r.out.find("getAudioFile: failed to open " + bank + "!"), std::string::npos) << r.out;
		return QuarnTest::diskOutputLeft(_root + "/out.raw");
	}

	// The peak of [first, first + n) of v by FFT is near hz; nothing is checked without numpy.
	static void expectPitch(const std::vector<int16> &v, size_t first, size_t n, double hz, const char *what) {
		ASSERT_LE(first + n, v.size()) << what;
		const double got =
		    QuarnTest::peakFrequency(std::vector<int16>(v.begin() + first, v.begin() + first + n), 1, kRate);
		if (got >= 0)
			EXPECT_NEAR(got, hz, hz * 0.03) << what;
	}

	// The output holds one loud run, seconds long (within tolerance) at hz; its first sample, or
	// the output's size without one.
	static size_t expectHeardOnce(const std::vector<int16> &left, double seconds, double tolerance, double hz,
	                              const std::string &out, const char *what) {
		const auto runs = loudRuns(left);
		EXPECT_EQ(runs.size(), 1u) << what << " is heard once\n" << out;
		if (runs.size() != 1)
			return left.size();
		const size_t heard = runs[0].second - runs[0].first;
		EXPECT_NEAR((double)heard, kRate * seconds, kRate * tolerance) << what;
		expectPitch(left, runs[0].first, heard, hz, what);
		return runs[0].first;
	}

	std::string _game, _root;
	std::vector<std::string> _banks;
};

TEST_F(RemasteredProgram, TheSpecialEditionPlaysItsEffectAndSpeaksALookedUpLine) {
	write(monkeyDescription(kBoot), "monkey1.pak",
	      {{"SFXOriginal.xwb", "SFXOriginal.xwb"}, {"Speech.xwb", "Speech.xwb"}, {"speech.info", "speech.info"}});
	std::string out;
	const std::vector<int16> left = play("monkey", &out);
	EXPECT_EQ(out.find("not supported yet"), std::string::npos) << out;
	// The loud runs: the effect, then the line, with the 30 frames between them quiet.
	const auto runs = loudRuns(left);
	ASSERT_GE(runs.size(), 2u) << "the effect and the line are heard apart\n" << out;
	// The effect lasts 0.1 s and the line 0.4 s.
	EXPECT_GT(runs[0].second - runs[0].first, (size_t)kRate / 20);
	expectPitch(left, runs[0].first, runs[0].second - runs[0].first, 550, "the effect");
	EXPECT_GT(runs.back().second - runs[1].first, (size_t)kRate * 3 / 10) << "the line is spoken";
}

// Sound 3 is a CD-track resource of track 1, once, from 0:00:30 (0.4 s in) to its end. The
// track, entry 1 of the music bank, holds 0.4 s at 330 Hz and then 0.6 s at 660 Hz: played from
// its start offset, 0.6 s at 660 Hz are heard; from its beginning it would open at 330 Hz and
// last a second. The boot script waits for the CD timer to move the music timer (V14) to 20, a
// third of a second, which it goes on doing after the track's end; it quits a few frames after
// the track has stopped.
TEST_F(RemasteredProgram, TheSpecialEditionPlaysItsCDTrackFromItsMusicBankFromItsStart) {
	const char boot[] = "    startSound 3\n  timer:\n    breakHere\n    isLess V14, 20, timer\n"
	                    "  wait:\n    breakHere\n    isSoundRunning V101, 3\n"
	                    "    isEqual V101, 0, wait\n    move V100, 0\n  tail:\n    breakHere\n    add V100, 1\n"
	                    "    isLess V100, 20, tail\n    systemOps 3\n";
	std::string d = monkeyDescription(boot);
	// After the writer's "SOUN" header: the block's size less 8 (32, little-endian), which makes
	// the block's first 32 bytes the resource; type 2 at byte 15 of it, then at 24 the track, the
	// loops, the start and the end as minute, second and frame.
	d += "sound 3 room=1 hex{ 20 00 00 00 00 00 00 02  00 00 00 00 00 00 00 00  01 01 00 00 1E 00 00 00"
	     "  00 00 00 00 00 00 00 00 }\n";
	write(d, "monkey1.pak", {{"MusicOriginal.xwb", "MusicOriginal.xwb"}});
	std::string out;
	const std::vector<int16> left = play("monkey", &out);
	// The bank's 22050 Hz doubled to the output's rate; a sine's loud samples end within a
	// period of its end.
	const size_t first = expectHeardOnce(left, 0.6, 0.01, 660, out, "the track from 0.4 s to its end");
	if (first < left.size())
		expectPitch(left, first, kRate / 10, 660, "the track's opening");
}

// Monkey Island 2's speech bank names no line: "speechcues.xsb" names entry 1 "g_monkey_03",
// the line the lookup finds, and "patch.xwb" holds a replacement for it, 0.3 s at 880 Hz, which
// is heard in its place (the bank's own entry is espeak-ng's voice).
TEST_F(RemasteredProgram, MonkeyIsland2NamesItsLinesByCuesAndPlaysTheirPatches) {
	write(monkeyDescription(kBoot, 12), "monkey2.pak",
	      {{"SFXOriginal.xwb", "SFXOriginal.xwb"},
	       {"mi2_Speech.xwb", "Speech.xwb"},
	       {"speechcues.xsb", "speechcues.xsb"},
	       {"mi2_patch.xwb", "patch.xwb"},
	       {"speech.info", "speech.info"}});
	std::string out;
	const std::vector<int16> left = play("monkey2", &out);
	const auto runs = loudRuns(left);
	ASSERT_GE(runs.size(), 2u) << "the effect and the line are heard apart\n" << out;
	expectPitch(left, runs[0].first, runs[0].second - runs[0].first, 550, "the effect");
	const size_t line = runs.back().second - runs[1].first;
	EXPECT_NEAR((double)line, kRate * 0.3, kRate * 0.02) << "the patch's length";
	expectPitch(left, runs[1].first, line, 880, "the patch");
}

// Day of the Tentacle's line at offset 16 of its voice file is named "vo_line" by
// "audiomapping.info"; its speech bank holds it as lame's MP3 of 0.4 s at 770 Hz, which is heard
// in place of the voice file's own line (espeak-ng's voice). The banks are members of "tenta.cle",
// the voice file lies beside it.
TEST_F(RemasteredProgram, DayOfTheTentacleSpeaksItsVoiceLineFromItsMP3Bank) {
	// Its banks are members of its container.
	std::string d = tentacleDescription();
	for (const auto &bank : {std::make_pair("iMUSEClient_VO.fsb", "iMUSEClient_VO.fsb"),
	                         std::make_pair("dott_audiomapping.info", "audiomapping.info")}) {
		const std::string bytes = TestSupport::fixtureBytes(std::string("quarn/remastered/") + bank.first);
		ASSERT_FALSE(bytes.empty()) << bank.first;
		d += std::string("file ") + bank.second + " hex{" + QuarnTest::hexPayload(bytes) + " }\n";
	}
	write(d, "tenta.cle", {});
	_banks = {"iMUSEClient_VO.fsb", "audiomapping.info"};
	std::string sou(16, '\0');
	sou += std::string("VTLK\0\0\0\0", 8) + std::string("\x00\x64\x00\xC8", 4);
	sou += TestSupport::fixtureBytes("quarn/speech/hello.voc");
	std::ofstream(_game + "/monster.sou", std::ios::binary) << sou;
	std::string out;
	expectHeardOnce(play("tentacle", &out), 0.4, 0.03, 770, out, "the bank's line");
}

} // namespace

#endif
