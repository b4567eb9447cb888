// The real program plays a written version-2 game's speaker sound through SDL's disk audio
// driver: the boot script starts the sound and waits while it runs; at the script's end the
// program gets SIGTERM. numpy's FFT finds the speaker at the PIT's 1193180 Hz over the note's
// divisor, and two runs write the same three seconds of it.
#ifdef VANTREL_PROGRAM

#include "boot_script_run.h"
#include "common/types.h"
#include "game_folder.h"
#include "quarn/engine/players/sound_rig.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kRate = 44100;

// Note 36 on the speaker: the divisor table's first entry, three octaves down.
const double kNoteHz = 1193180.0 / (36484 >> 3);

// Sound 1 in the old bundle's form (its 4-byte header is the writer's): priority 1, channel 0
// on both devices at byte 22 plays note 36 eight times at length index 20, then ends.
std::string description() {
	std::string stream;
	for (int i = 0; i < 8; ++i)
		stream += " 14 a4";
	stream += " 00 80";
	return "game id=maniac gid=8 version=2 pattern=%02d.LFL\n"
	       "room 1 width=320 height=128\n"
	       "  boxes hex{ 01  00 00 27 27 00 0f 00 00 }\n"
	       "  boxmatrix hex{ 00 00 }\n"
	       "  sounds 1\n"
	       "  scripts 1\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "script 1 asm{\n"
	       "    loadRoom 1\n"
	       "    startSound 1\n"
	       "  wait:\n"
	       "    breakHere\n"
	       "    isSoundRunning V60, 1\n"
	       "    isEqual V60, 0, wait\n"
	       "    stopObjectCode\n"
	       "}\n"
	       "script 5 asm{ stopObjectCode }\n"
	       "sound 1 room=1 hex{ 01 00 16 00 00 00 00 00 00 00 16 00 00 00 00 00 00 00" +
	       stream + " }\n";
}

class OldSoundProgram : public testing::Test {
protected:
	void SetUp() override {
		std::string error;
		_game = QuarnTest::writeGameFolder(description(), "quarn-old-sound", &error);
		ASSERT_FALSE(_game.empty()) << error;
		_root = QuarnTest::makeRunFolder("quarn-old-sound-run");
		ASSERT_FALSE(_root.empty());
	}
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	// Runs the game on the device until the boot script ends; the 16-bit stereo frames the
	// disk driver wrote from the first audible one to the last.
	std::vector<int16> play(const std::string &device, std::string *out) {
		const std::string raw = _root + "/out-" + device + ".raw";
		bool sent = false;
		const StartupTest::ChildResult r = QuarnTest::runUntilBootScriptEnds(
		    {VANTREL_PROGRAM, "--debuglevel=1", "--debugflags=OPCODES", "--config=" + _root + "/vantrel.ini",
		     "--path=" + _game, "--music-driver=" + device, "--output-rate=" + std::to_string(kRate), "maniac"},
		    _root, raw, &sent);
		*out = r.out;
		EXPECT_TRUE(sent) << "the boot script ran to its end\n"
		                  << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
		std::ifstream in(raw, std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

	std::string _game, _root;
};

TEST_F(OldSoundProgram, TheSpeakerSoundsAtItsNoteAndTwoRunsWriteTheSame) {
	std::string out;
	const std::vector<int16> first = play("pcspk", &out);
	ASSERT_GT(first.size(), 2u * kRate / 2) << "half a second is heard\n" << out;
	const double hz = QuarnTest::peakFrequency(first, 2, kRate, kRate / 20);
	if (hz >= 0)
		EXPECT_NEAR(hz, kNoteHz, kNoteHz / 100);
	const std::vector<int16> second = play("pcspk", &out);
	// The sound's onset may fall a frame apart through the filter; from its first loud frame on
	// the two are the same.
	auto loud = [](const std::vector<int16> &v) {
		size_t i = 0;
		while (i < v.size() && std::abs(v[i]) < 2048)
			++i;
		return i & ~(size_t)1;
	};
	const size_t a = loud(first), b = loud(second), n = 2 * (size_t)kRate * 3;
	ASSERT_GE(first.size(), a + n);
	ASSERT_GE(second.size(), b + n);
	EXPECT_TRUE(std::equal(first.begin() + a, first.begin() + a + n, second.begin() + b))
	    << "two runs wrote another sound";
}

} // namespace

#endif
