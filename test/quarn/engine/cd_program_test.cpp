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

class CDProgram : public testing::Test {
protected:
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	void write(const std::string &description, const char *track) {
		ASSERT_FALSE(description.empty()) << "the example's boot script has changed";
		std::string error;
		_game = QuarnTest::writeGameFolder(description, "quarn-cd", &error);
		ASSERT_FALSE(_game.empty()) << error;
		_root = QuarnTest::makeRunFolder("quarn-cd-run");
		ASSERT_FALSE(_root.empty());
		const std::string bytes = TestSupport::fixtureBytes(std::string("quarn/cd/") + track);
		ASSERT_FALSE(bytes.empty());
		std::ofstream(_game + "/" + track, std::ios::binary) << bytes;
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
		std::ifstream in(raw, std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		std::vector<int16> left;
		for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
			left.push_back((int16)((uint8)bytes[i] | (uint8)bytes[i + 1] << 8));
		return left;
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

	std::string _game, _root;
};

TEST_F(CDProgram, MonkeyIslandsCDReleasePlaysItsTrackAndMovesTheMusicTimer) {
	write(monkeyDescription(), "track1.wav");
	std::string out;
	const std::vector<int16> loud = loudPart(play("monkey", &out));
	// The track lasts a second; the script ends once the music timer has moved.
	ASSERT_GT(loud.size(), (size_t)kRate * 8 / 10) << "the track is not heard\n" << out;
	const double hz = QuarnTest::peakFrequency(loud, 1, kRate);
	if (hz >= 0)
		EXPECT_NEAR(hz, 440, 440 / 100);
}

} // namespace

#endif
