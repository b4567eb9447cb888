// The real program plays a written HE 60 game's digital effect: its room's entry script starts
// a DIGI sound of sox's sine, waits while the sound runs and quits. Through SDL's disk audio
// driver the output holds the tone, and the game quits soon after the sample has played.
#ifdef VANTREL_PROGRAM

#include "common/types.h"
#include "game_folder.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kRate = 44100;

std::string digiHex() {
	const std::string samples = TestSupport::fixtureBytes("quarn/he_sound/digi.u8");
	std::vector<uint8> b = {'D', 'I', 'G', 'I'};
	const uint32 total = (uint32)(8 + 24 + 8 + samples.size());
	for (int s = 24; s >= 0; s -= 8)
		b.push_back((uint8)(total >> s));
	const uint8 hshd[24] = {'H', 'S', 'H', 'D', 0, 0, 0, 24, 0, 0, 10, 0, 0, 0, 0x11, 0x2B};
	b.insert(b.end(), hshd, hshd + 24);
	const uint32 sdat = (uint32)(8 + samples.size());
	b.insert(b.end(), {'S', 'D', 'A', 'T', (uint8)(sdat >> 24), (uint8)(sdat >> 16), (uint8)(sdat >> 8), (uint8)sdat});
	b.insert(b.end(), samples.begin(), samples.end());
	std::string hex;
	char t[4];
	for (uint8 v : b) {
		snprintf(t, sizeof(t), " %02x", v);
		hex += t;
	}
	return hex;
}

std::string description() {
	return "game id=puttputt gid=18 version=6 he=60 platform=windows features=xor pattern=puttputt "
	       "method=kGenHEPc\n"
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
	       digiHex() + " }\n";
}

TEST(HESoundProgram, ADigitalEffectIsHeardAndEndsWithItsSample) {
	std::string error;
	const std::string game = QuarnTest::writeGameFolder(description(), "quarn-he-sound", &error);
	ASSERT_FALSE(game.empty()) << error;
	const std::string root = QuarnTest::makeRunFolder("quarn-he-sound-run");
	ASSERT_FALSE(root.empty());
	const std::vector<std::string> argv = {
	    "timeout", "150", VANTREL_PROGRAM, "--config=" + root + "/vantrel.ini", "--path=" + game, "--output-rate=44100",
	    "puttputt"};
	const StartupTest::ChildResult r = StartupTest::runInChild([&] {
		if (chdir(root.c_str()) != 0)
			_exit(97);
		StartupTest::execProgram("/usr/bin/timeout", argv, QuarnTest::runEnvironment(root, "disk", root + "/out.raw"));
	});
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;

	std::ifstream in(root + "/out.raw", std::ios::binary);
	const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::vector<int16> left;
	for (size_t i = 0; i + 4 <= raw.size(); i += 4)
		left.push_back((int16)((uint8)raw[i] | (uint8)raw[i + 1] << 8));
	size_t first = left.size(), last = 0;
	for (size_t i = 0; i < left.size(); ++i)
		if (std::abs(left[i]) > 2000) {
			first = std::min(first, i);
			last = i;
		}
	QuarnTest::removeFolders({game, root});
	ASSERT_LT(first, left.size()) << "the effect is not heard";
	// The sample lasts 0.2 s; the game quits once the channel has ended.
	EXPECT_GT(last - first, (size_t)(kRate * 15 / 100));
	EXPECT_LT(last - first, (size_t)(kRate * 30 / 100));
	EXPECT_LT(left.size() - last, (size_t)kRate * 2) << "the game outlasted its sound";
}

} // namespace

#endif
