// The real program plays a written HE 60 game's sounds through SDL's disk audio driver. A room's
// entry script starts a DIGI effect of sox's sine, waits while it runs and quits: the output holds
// the tone and the game quits soon after the sample has played. A boot script prints a line whose
// talkie escape names a TALK line of the speech file that outlasts the text's own delay, waits for
// the message to end and quits: the whole line is heard, so the text ended with its sample. The
// DOS release on the AdLib plays an XMIDI song through the HE player with the written Miles bank
// "MIDPAK.AD" of its "drv" container: numpy's FFT finds the note's pitch, and the game quits when
// the song has ended.
#ifdef VANTREL_PROGRAM

#include "common/types.h"
#include "game_folder.h"
#include "he70_song_game.h"
#include "he_drv.h"
#include "quarn/engine/players/sound_rig.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kRate = 44100;

void bigEndian32(std::string &b, uint32 v) {
	for (int s = 24; s >= 0; s -= 8)
		b += (char)(uint8)(v >> s);
}

// A digital sound resource of the given tag: HSHD at 11025 Hz, then SDAT with the samples.
std::string digitalSound(const char *tag, const std::string &samples) {
	std::string b(tag, 4);
	bigEndian32(b, (uint32)(8 + 24 + 8 + samples.size()));
	const uint8 hshd[24] = {'H', 'S', 'H', 'D', 0, 0, 0, 24, 0, 0, 10, 0, 0, 0, 0x11, 0x2B};
	b.append((const char *)hshd, sizeof(hshd));
	b += "SDAT";
	bigEndian32(b, (uint32)(8 + samples.size()));
	return b + samples;
}

std::string header(const char *platform = "windows") {
	return std::string("game id=puttputt gid=18 version=6 he=60 platform=") + platform +
	       " features=xor pattern=puttputt method=kGenHEPc\n";
}

std::string effectDescription() {
	return header() +
	       "room 1\n"
	       "  entry asm{\n"
	       "      pushByte 2\n      pushByte 0\n      startSound\n"
	       "    again:\n      breakHere\n      pushByte 2\n      isSoundRunning\n      if again\n"
	       "      systemOps 160\n      stopObjectCode\n"
	       "  }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "script 1 asm{\n    pushByte 1\n    loadRoom\n    stopObjectCode\n}\n"
	       "sound 2 room=1 hex{" +
	       QuarnTest::hexPayload(digitalSound("DIGI", TestSupport::fixtureBytes("quarn/he_sound/digi.u8"))) + " }\n";
}

// The line at offset 16 of the speech file, named by the four talkie escapes (the offset's and
// the length's low and high words) before the text.
std::string talkieDescription(uint32 length) {
	char escapes[160];
	snprintf(escapes, sizeof(escapes),
	         "\\xFF\\x0A\\x10\\x00\\xFF\\x0A\\x00\\x00\\xFF\\x0A\\x%02X\\x%02X\\xFF\\x0A\\x%02X\\x%02X", length & 0xFF,
	         (length >> 8) & 0xFF, (length >> 16) & 0xFF, length >> 24);
	return header() +
	       "maxs sounds=2\n"
	       "room 1\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "charset 1 room=1 bpp=2 height=2 colors=15,24,17\n  glyph 'H' rows{\n    1.1\n    111\n  }\n"
	       "  glyph 'i' rows{\n    1\n    1\n  }\nend\n"
	       "script 1 asm{\n"
	       "    pushByte 1\n    cursorCommand sub:156\n"
	       "    pushByte 1\n    loadRoom\n"
	       "    printLine sub:254\n    printLine sub:255\n"
	       "    printLine sub:75, s:\"" +
	       escapes +
	       "Hi\"\n"
	       "    wait sub:169\n"
	       "    systemOps 160\n    stopObjectCode\n"
	       "}\n";
}

// Program 73 (the flute) holds note 69 for 240 of XMIDI's 120 ticks a second, and the song ends
// when the note does; in the sound resource's form, the XMIDI file after a 40-byte header.
std::string songDescription() {
	const std::string events = std::string("\xC0\x49\xB0\x07\x7F\x90\x45\x7F\x81\x70\x7F\x71\xFF\x2F\x00", 15);
	std::string form = "FORM";
	bigEndian32(form, (uint32)(4 + 8 + events.size()));
	form += "XMIDEVNT";
	bigEndian32(form, (uint32)events.size());
	form += events;
	std::string sound = "MIDI";
	bigEndian32(sound, (uint32)(40 + form.size() - 8)); // the loader's size leaves out the block header
	sound.resize(40, '\0');
	return header("dos") +
	       "room 1\n"
	       "  entry asm{\n"
	       "      pushByte 3\n      pushByte 0\n      startSound\n"
	       "    again:\n      breakHere\n      pushByte 3\n      isSoundRunning\n      if again\n"
	       "      systemOps 160\n      stopObjectCode\n"
	       "  }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "script 1 asm{\n    pushByte 1\n    loadRoom\n    stopObjectCode\n}\n"
	       "sound 3 room=1 hex{" +
	       QuarnTest::hexPayload(sound + form) + " }\n";
}

// The game's run on disk audio: its exit status and output, and the left channel it played.
struct ProgramRun {
	StartupTest::ChildResult result;
	std::vector<int16> left;
};

ProgramRun play(const std::string &game, const std::vector<std::string> &options = {},
                const char *target = "puttputt") {
	const std::string root = QuarnTest::makeRunFolder("quarn-he-sound-run");
	ProgramRun run;
	if (root.empty()) {
		run.result.status = -1;
		return run;
	}
	std::vector<std::string> argv = {"timeout",        "150",
	                                 VANTREL_PROGRAM,  "--config=" + root + "/vantrel.ini",
	                                 "--path=" + game, "--output-rate=44100"};
	argv.insert(argv.end(), options.begin(), options.end());
	argv.push_back(target);
	run.result = StartupTest::runInChild([&] {
		if (chdir(root.c_str()) != 0)
			_exit(97);
		StartupTest::execProgram("/usr/bin/timeout", argv, QuarnTest::runEnvironment(root, "disk", root + "/out.raw"));
	});
	run.left = QuarnTest::diskOutputLeft(root + "/out.raw");
	QuarnTest::removeFolders({root});
	return run;
}

// The first and last samples louder than the threshold; first is the size when none is.
void loudSpan(const std::vector<int16> &left, int threshold, size_t &first, size_t &last) {
	first = left.size();
	last = 0;
	for (size_t i = 0; i < left.size(); ++i)
		if (std::abs(left[i]) > threshold) {
			first = std::min(first, i);
			last = i;
		}
}

TEST(HESoundProgram, ADigitalEffectIsHeardAndEndsWithItsSample) {
	std::string error;
	const std::string game = QuarnTest::writeGameFolder(effectDescription(), "quarn-he-sound", &error);
	ASSERT_FALSE(game.empty()) << error;
	const ProgramRun run = play(game);
	QuarnTest::removeFolders({game});
	EXPECT_EQ(run.result.status, 0) << run.result.out;
	EXPECT_EQ(run.result.out.find("Sanitizer"), std::string::npos) << run.result.out;

	size_t first, last;
	loudSpan(run.left, 2000, first, last);
	ASSERT_LT(first, run.left.size()) << "the effect is not heard";
	// The sample lasts 0.2 s; the game quits once the channel has ended.
	EXPECT_GT(last - first, (size_t)(kRate * 15 / 100));
	EXPECT_LT(last - first, (size_t)(kRate * 30 / 100));
	EXPECT_LT(run.left.size() - last, (size_t)kRate * 2) << "the game outlasted its sound";
}

TEST(HESoundProgram, ATalkiesTextEndsWithItsSample) {
	const std::string line = digitalSound("TALK", TestSupport::fixtureBytes("quarn/he_sound/talk.u8"));
	std::string error;
	const std::string game =
	    QuarnTest::writeGameFolder(talkieDescription((uint32)line.size()), "quarn-he-talkie", &error);
	ASSERT_FALSE(game.empty()) << error;
	// The speech file of the HE PC releases, scrambled with 0x69.
	std::string speech = std::string(16, '\0') + line;
	for (char &c : speech)
		c = (char)(c ^ 0x69);
	std::ofstream(game + "/puttputt.tlk", std::ios::binary) << speech;
	const ProgramRun run = play(game);
	QuarnTest::removeFolders({game});
	EXPECT_EQ(run.result.status, 0) << run.result.out;
	EXPECT_EQ(run.result.out.find("Sanitizer"), std::string::npos) << run.result.out;
	EXPECT_EQ(run.result.out.find("playVoice"), std::string::npos) << run.result.out;

	size_t first, last;
	loudSpan(run.left, 2000, first, last);
	ASSERT_LT(first, run.left.size()) << "the line is not heard";
	// The line lasts 1.6 s, longer than the 1 s the text alone would stay: the whole line is
	// heard before the message ends and the game quits, and the quit follows the line closely.
	EXPECT_GT(last - first, (size_t)(kRate * 15 / 10)) << "the text ended before its sample";
	EXPECT_LT(last - first, (size_t)(kRate * 17 / 10));
	EXPECT_LT(run.left.size() - last, (size_t)kRate * 2) << "the message outlasted its line";
}

TEST(HESoundProgram, TheDOSReleasePlaysItsSongOnTheAdLib) {
	std::string error;
	const std::string game = QuarnTest::writeGameFolder(songDescription(), "quarn-he-adlib", &error);
	ASSERT_FALSE(game.empty()) << error;
	const std::string bank = TestSupport::fixtureBytes("quarn/he_sound/MIDPAK.AD");
	const std::vector<uint8> drv =
	    QuarnTest::drvContainer({{"FAT.AD", {1, 2, 3}}, {"MIDPAK.AD", std::vector<uint8>(bank.begin(), bank.end())}});
	std::ofstream(game + "/puttputt.drv", std::ios::binary)
	    .write((const char *)drv.data(), (std::streamsize)drv.size());
	// A written game is not in the detection tables, so its platform is unknown until the user
	// names it; only a DOS game takes the HE player, any other plays its song through iMUSE.
	const ProgramRun run = play(game, {"--music-driver=adlib", "--platform=dos"});
	QuarnTest::removeFolders({game});
	EXPECT_EQ(run.result.status, 0) << run.result.out;
	EXPECT_EQ(run.result.out.find("Sanitizer"), std::string::npos) << run.result.out;
	EXPECT_EQ(run.result.out.find("MILES-ADLIB"), std::string::npos) << run.result.out;

	size_t first, last;
	loudSpan(run.left, 50, first, last);
	ASSERT_LT(first, run.left.size()) << "the song is not heard";
	// The Miles bank's flute fades to below 200 within about a second but still sounds when its
	// 2 s are over; the game quits once the song has ended.
	EXPECT_GT(last - first, (size_t)(kRate * 19 / 10)) << "the song ended early";
	EXPECT_LT(last - first, (size_t)(kRate * 26 / 10));
	EXPECT_LT(run.left.size() - last, (size_t)kRate * 2) << "the game outlasted its song";
	// The note at the Miles driver's tuning: F-number 0x244 in block 4 is 440.0 Hz on the chip's
	// 49716 Hz clock. iMUSE's AdLib driver sounds this song 24 cents flat, so a song that missed
	// the HE player is caught, as is a bank a semitone or an octave out.
	const std::vector<int16> heard(run.left.begin() + (long)first, run.left.begin() + (long)last);
	const double hz = QuarnTest::peakFrequency(heard, 1, kRate, kRate / 10);
	if (hz >= 0)
		EXPECT_NEAR(1200 * std::log2(hz / 440.0), 0, 10) << hz << " Hz";
}

TEST(HESoundProgram, AnHE70GamePlaysItsSong) {
	std::string error;
	const std::string game = QuarnTest::writeGameFolder(QuarnTest::he70SongGame(true), "quarn-he70-song", &error);
	ASSERT_FALSE(game.empty()) << error;
	ASSERT_TRUE(QuarnTest::writeHE70Extras(game));
	const ProgramRun run = play(game, {"-d1", "--platform=windows"}, "puttmoon");
	QuarnTest::removeFolders({game});
	EXPECT_EQ(run.result.status, 0) << run.result.out;
	EXPECT_EQ(run.result.out.find("Sanitizer"), std::string::npos) << run.result.out;

	size_t first, last;
	loudSpan(run.left, 2000, first, last);
	ASSERT_LT(first, run.left.size()) << "the song is not heard\n" << run.result.out;
	// The song's 1.5 s are spooled in two chunks of 8192 samples and one of 38; the game quits
	// when the channel reports its end.
	EXPECT_GT(last - first, (size_t)(kRate * 14 / 10));
	EXPECT_LT(last - first, (size_t)(kRate * 16 / 10));
	EXPECT_LT(run.left.size() - last, (size_t)kRate * 2) << "the game outlasted its song";
	const std::vector<int16> heard(run.left.begin() + (long)first, run.left.begin() + (long)last);
	const double hz = QuarnTest::peakFrequency(heard, 1, kRate);
	if (hz >= 0)
		EXPECT_NEAR(hz, 700.0, 7.0) << "the song's samples at 11025 Hz";
}

} // namespace

#endif
