// The real program plays the music of a written CD game through SDL's disk audio driver: Monkey
// Island's CD release starts a CD-track sound whose ripped track1.wav is sox's 440 Hz tone, and
// its boot script waits for the music timer to move before it ends. At the boot script's end the
// program gets SIGTERM; numpy's FFT finds the track's pitch in the output.
#ifdef VANTREL_PROGRAM

#include "boot_script_run.h"
#include "common/types.h"
#include "game_folder.h"
#include "quarn/engine/players/sound_rig.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const int kRate = 44100;

// Monkey Island's CD release: sound 3 is a CD-track resource of track 1 from its start to its
// end; the boot script waits until the music timer (V14) has passed 75.
std::string monkeyDescription() {
	std::string d = QuarnTest::exampleDescription("v5_two_rooms.txt");
	const std::string boot = "    move V100, 5\n  again:\n    breakHere\n    isLess V100, 10, again\n";
	const size_t at = d.find(boot);
	if (at == std::string::npos)
		return "";
	d.replace(at, boot.size(), "    startSound 3\n  again:\n    breakHere\n    isLess V14, 75, again\n");
	// After the writer's "SOUN" header: the block's size less 8 (32, little-endian), which makes
	// the block's first 32 bytes the resource; type 2 at byte 15 of it, track 1 and one loop at
	// 24, start and end 0.
	d += "sound 3 room=1 hex{ 20 00 00 00 00 00 00 02  00 00 00 00 00 00 00 00  01 01 00 00 00 00 00 00"
	     "  00 00 00 00 00 00 00 00 }\n";
	return d;
}

// Floppy Loom with the Loom CD's ripped track 3 beside it: sound 26 plays that track while the
// boot script waits 40 frames.
std::string
floppyLoomDescription(const char *wait = "move V100, 0; again: breakHere; add V100, 1; isLess V100, 40, again") {
	std::string d = QuarnTest::exampleDescription("v3_old.txt");
	const std::string boot = "script 1 asm{ loadRoom 1; stopObjectCode }";
	const size_t at = d.find(boot);
	if (at == std::string::npos)
		return "";
	d.replace(at, boot.size(), std::string("script 1 asm{ loadRoom 1; startSound 26; ") + wait + "; stopObjectCode }");
	return d;
}

// Loom's CD release, made of the minimal version-4 game: one disk and its charset 903, as
// detection tells Loom by, in 256 colours. Its speech instruction plays track 1 from its start
// for 80 frames, and the boot script waits until the CD timer has moved the music timer to 60.
std::string loomCDDescription() {
	std::string d = QuarnTest::exampleDescription("v4_minimal.txt");
	const std::vector<std::pair<std::string, std::string>> edits = {
	    {"game id=monkey gid=9 version=4 features=xor|16colors", "game id=loom gid=7 version=4 features=xor"},
	    {"  image picture=room\n", "  image picture=room codecs=24\n"}, // 256 colours: strips in a codec
	    {"  image picture=room\n", "  image picture=room codecs=24\n"}, // and the dock's
	    {"      oldRoomEffect sub:0x23 W:0x0102\n", ""},
	    {"room 2 name=dock disk=2", "room 2 name=dock"},
	    {"script 1 asm{ loadRoom 1; stopObjectCode }",
	     "script 1 asm{ loadRoom 1; print 255, sub:8, W:3020, W:10, B:0xFF; again: breakHere; isLess V14, 60, again; "
	     "stopObjectCode }\ncharset 3 zeros{20}"},
	};
	return QuarnTest::editedDescription(d, edits);
}

class CDProgram : public testing::Test {
protected:
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	// The fixture track is put beside the game as name (the fixture's own name without one).
	void write(const std::string &description, const char *track, const char *name = nullptr) {
		ASSERT_FALSE(description.empty()) << "the example's boot script has changed";
		std::string error;
		_game = QuarnTest::writeGameFolder(description, "quarn-cd", &error);
		ASSERT_FALSE(_game.empty()) << error;
		_root = QuarnTest::makeRunFolder("quarn-cd-run");
		ASSERT_FALSE(_root.empty());
		const std::string bytes = TestSupport::fixtureBytes(std::string("quarn/cd/") + track);
		ASSERT_FALSE(bytes.empty());
		std::ofstream(_game + "/" + (name ? name : track), std::ios::binary) << bytes;
	}

	// Runs the game until its boot script ends; the left channel the disk driver wrote.
	std::vector<int16> play(const char *target, std::string *out) {
		const std::string raw = _root + "/out.raw";
		bool sent = false;
		const StartupTest::ChildResult r = QuarnTest::runUntilBootScriptEnds(
		    {VANTREL_PROGRAM, "--debuglevel=1", "--debugflags=OPCODES", "--config=" + _root + "/vantrel.ini",
		     "--path=" + _game, "--output-rate=" + std::to_string(kRate), target},
		    _root, raw, &sent);
		*out = r.out;
		EXPECT_TRUE(sent) << "the boot script ran to its end\n"
		                  << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
		return QuarnTest::diskOutputLeft(raw);
	}

	// The loud part of the output, where the track plays.
	static std::vector<int16> loudPart(const std::vector<int16> &v) {
		size_t first = v.size(), last = 0;
		for (size_t i = 0; i < v.size(); ++i)
			if (std::abs(v[i]) > 1000) {
				first = std::min(first, i);
				last = i;
			}
		return first < last ? std::vector<int16>(v.begin() + first, v.begin() + last) : std::vector<int16>();
	}

	// Writes the game with the track beside it and runs it: over samples of the output are loud,
	// at the track's pitch.
	void expectHeard(const std::string &description, const char *track, const char *target, size_t samples,
	                 double pitch, const char *name = nullptr) {
		write(description, track, name);
		std::string out;
		const std::vector<int16> loud = loudPart(play(target, &out));
		ASSERT_GT(loud.size(), samples) << "the track is not heard\n" << out;
		const double hz = QuarnTest::peakFrequency(loud, 1, kRate);
		if (hz >= 0)
			EXPECT_NEAR(hz, pitch, pitch / 100);
	}

	std::string _game, _root;
};

TEST_F(CDProgram, MonkeyIslandsCDReleasePlaysItsTrackAndMovesTheMusicTimer) {
	// The track lasts a second; the script ends once the music timer has moved.
	expectHeard(monkeyDescription(), "track1.wav", "monkey", kRate * 8 / 10, 440);
}

// Its room is drawn a few frames in, so the run also holds that the old bundle's room picture
// and z-plane draw.
TEST_F(CDProgram, FloppyLoomPlaysTheRippedTrackOfItsSound) {
	expectHeard(floppyLoomDescription(), "track3.wav", "loom", kRate / 10, 660);
}

// The replacement clock: while the ripped track plays, the music timer (V14) follows the game's
// own timer rather than a CD's; the boot script ends once it has reached 3, about 1.2 s of game
// time into the six-second track (the game's frames may lag the audio on a loaded machine), so a
// clock that stands still keeps the run from ending.
TEST_F(CDProgram, FloppyLoomsMusicTimerFollowsTheReplacementTrack) {
	expectHeard(floppyLoomDescription("again: breakHere; isLess V14, 3, again"), "loom_track3.wav", "loom", kRate / 2,
	            660, "track3.wav");
}

TEST_F(CDProgram, LoomsCDReleaseSpeaksFromTrackOneAndMovesTheMusicTimer) {
	expectHeard(loomCDDescription(), "track1.wav", "loom", kRate / 2, 440);
}

} // namespace

#endif
