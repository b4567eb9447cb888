// The real program plays a written Monkey Island special edition: the game's files packed in
// "monkey1.pak" as the remastered release ships them, the re-recorded banks in its "audio"
// folder. The boot script starts an effect, whose remastered sample (sox's 550 Hz ADPCM tone)
// plays in place of its resource, then prints a line that names no sample: the lookup finds it
// in "speech.info" and the speech bank speaks it. The output is compared by what is heard, not by
// when: the disk driver writes in real time, and the run's end lags on a loaded machine.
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

std::string description() {
	std::string d = QuarnTest::exampleDescription("v5_two_rooms.txt");
	const std::string boot = "    move V100, 5\n  again:\n    breakHere\n    isLess V100, 10, again\n";
	const std::string game = "features=xor pattern=monkey.%03d";
	const size_t at = d.find(boot), g = d.find(game);
	if (at == std::string::npos || g == std::string::npos)
		return "";
	d.replace(at, boot.size(), kBoot);
	d.replace(d.find(game), game.size(), "features=xor|pak");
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

class RemasteredProgram : public testing::Test {
protected:
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	std::string _game, _root;
};

TEST_F(RemasteredProgram, TheSpecialEditionPlaysItsEffectAndSpeaksALookedUpLine) {
	const std::string d = description();
	ASSERT_FALSE(d.empty()) << "the example's boot script has changed";
	std::string error;
	_game = QuarnTest::writeGameFolder(d, "quarn-se", &error);
	ASSERT_FALSE(_game.empty()) << error;
	ASSERT_EQ(access((_game + "/monkey1.pak").c_str(), R_OK), 0) << "the game is packed";
	ASSERT_EQ(mkdir((_game + "/audio").c_str(), 0755), 0);
	for (const char *bank : {"SFXOriginal.xwb", "Speech.xwb", "speech.info"}) {
		const std::string bytes = TestSupport::fixtureBytes(std::string("quarn/remastered/") + bank);
		ASSERT_FALSE(bytes.empty()) << bank;
		std::ofstream(_game + "/audio/" + bank, std::ios::binary) << bytes;
	}
	_root = QuarnTest::makeRunFolder("quarn-se-run");
	ASSERT_FALSE(_root.empty());

	const std::vector<std::string> argv = {"timeout",         "150",
	                                       VANTREL_PROGRAM,   "--config=" + _root + "/vantrel.ini",
	                                       "--path=" + _game, "--output-rate=" + std::to_string(kRate),
	                                       "--no-subtitles",  "monkey"};
	const std::string root = _root;
	const StartupTest::ChildResult r = StartupTest::runInChild([&] {
		if (chdir(root.c_str()) != 0)
			_exit(97);
		StartupTest::execProgram("/usr/bin/timeout", argv, QuarnTest::runEnvironment(root, "disk", root + "/out.raw"));
	});
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("not supported yet"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("getAudioFile: failed to open SFXOriginal.xwb"), std::string::npos) << r.out;

	std::ifstream in(_root + "/out.raw", std::ios::binary);
	const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::vector<int16> left;
	for (size_t i = 0; i + 4 <= raw.size(); i += 4)
		left.push_back((int16)((uint8)raw[i] | (uint8)raw[i + 1] << 8));
	// The loud runs: the effect, then the line, with the 30 frames between them quiet.
	std::vector<std::pair<size_t, size_t>> runs;
	for (size_t i = 0; i < left.size(); ++i) {
		if (std::abs(left[i]) <= 1000)
			continue;
		if (runs.empty() || i - runs.back().second > (size_t)kRate / 10)
			runs.push_back({i, i});
		runs.back().second = i;
	}
	ASSERT_GE(runs.size(), 2u) << "the effect and the line are heard apart\n" << r.out;
	const std::vector<int16> effect(left.begin() + runs[0].first, left.begin() + runs[0].second);
	// The effect lasts 0.1 s and the line 0.4 s.
	EXPECT_GT(effect.size(), (size_t)kRate / 20);
	const double hz = QuarnTest::peakFrequency(effect, 1, kRate);
	if (hz >= 0)
		EXPECT_NEAR(hz, 550, 550 * 0.03);
	EXPECT_GT(runs.back().second - runs[1].first, (size_t)kRate * 3 / 10) << "the line is spoken";
}

} // namespace

#endif
