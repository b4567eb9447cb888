// The real program speaks a written talkie's line: its boot script prints a message whose voice
// escape names a line of "monkey.sou", waits for the message to end and quits. Through SDL's
// disk audio driver the output holds the line, and without subtitles the message ends with it.
#ifdef VANTREL_PROGRAM

#include "common/types.h"
#include "game_folder.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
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

// The boot script of v5_two_rooms.txt that prints the line and waits for its message to end
// (variable 3 holds the message state) before it quits.
const char kSpeakingBoot[] = "    cursorCommand sub:13, B:1\n    print 255, sub:15, "
                             "s:\"\\xFF\\x0A\\x10\\x00\\xFF\\x0A\\x00\\x00\\xFF\\x0A\\x0C\\x00\\xFF\\x0A\\x00\\x00"
                             "Hi\"\n"
                             "  again:\n    breakHere\n    isEqual V3, 0, again\n    systemOps 3\n";

class SpeakingTalkie : public testing::Test {
protected:
	void SetUp() override {
		std::string description = QuarnTest::exampleDescription("v5_two_rooms.txt");
		const std::string boot = "    move V100, 5\n  again:\n    breakHere\n    isLess V100, 10, again\n";
		const size_t at = description.find(boot);
		ASSERT_NE(at, std::string::npos);
		description.replace(at, boot.size(), kSpeakingBoot);
		// The charset that messages print with.
		description.replace(
		    description.find("charset 2 room=1 zeros{32}"), 26,
		    "charset 1 room=1 bpp=2 height=2 colors=15,24,17\n  glyph 'H' rows{\n    1.1\n    111\n  }\n"
		    "  glyph 'i' rows{\n    1\n    1\n  }\nend");
		std::string error;
		_game = QuarnTest::writeGameFolder(description, "quarn-talkie", &error);
		ASSERT_FALSE(_game.empty()) << error;
		char tmpl[] = "/tmp/quarn-talkie-run-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_root = tmpl;
		for (const char *dir : {"/home", "/config", "/data", "/cache"})
			ASSERT_EQ(mkdir((_root + dir).c_str(), 0755), 0) << dir;
	}
	void TearDown() override {
		for (const std::string &dir : {_root, _game})
			if (!dir.empty())
				TestSupport::runTool("rm -rf " + TestSupport::shellQuote(dir));
	}

	// The line at 16 with its two mouth times, as 12 bytes of header and table.
	void writeVoiceFile() {
		std::string sou(16, '\0');
		sou += std::string("VTLK\0\0\0\0", 8) + std::string("\x00\x64\x00\xC8", 4);
		sou += TestSupport::fixtureBytes("quarn/speech/hello.voc");
		std::ofstream(_game + "/monkey.sou", std::ios::binary) << sou;
	}

	StartupTest::ChildResult play(const std::vector<std::string> &options) {
		std::vector<std::string> argv = {"timeout",         "150",
		                                 VANTREL_PROGRAM,   "--config=" + _root + "/vantrel.ini",
		                                 "--path=" + _game, "--output-rate=44100"};
		argv.insert(argv.end(), options.begin(), options.end());
		argv.push_back("monkey");
		const std::string root = _root;
		return StartupTest::runInChild([&] {
			if (chdir(root.c_str()) != 0)
				_exit(97);
			StartupTest::execProgram("/usr/bin/timeout", argv,
			                         QuarnTest::runEnvironment(root, "disk", root + "/out.raw"));
		});
	}

	// The left channel of the device's 16-bit stereo output.
	std::vector<int16> output() const { return QuarnTest::diskOutputLeft(_root + "/out.raw"); }

	std::string _game, _root;
};

TEST_F(SpeakingTalkie, TheLineIsHeardAndTheMessageEndsWithIt) {
	writeVoiceFile();
	const StartupTest::ChildResult r = play({"--no-subtitles"});
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("startTalkSound"), std::string::npos) << r.out;

	const std::vector<int16> out = output();
	size_t first = out.size(), last = 0;
	for (size_t i = 0; i < out.size(); ++i) {
		if (std::abs(out[i]) > 1000) {
			first = std::min(first, i);
			last = i;
		}
	}
	ASSERT_LT(first, out.size()) << "the line is not heard";
	// The line lasts 0.6 s; its loud part is most of it, and the game quits soon after it ends.
	EXPECT_GT(last - first, (size_t)(kRate * 4 / 10));
	EXPECT_LT(out.size() - last, (size_t)kRate * 2) << "the message outlasted its line";
}

TEST_F(SpeakingTalkie, WithoutAVoiceFileTheTextAloneIsShown) {
	const StartupTest::ChildResult r = play({});
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_NE(r.out.find("startTalkSound: SFX file not found"), std::string::npos) << r.out;
	for (int16 s : output())
		ASSERT_LT(std::abs(s), 1000) << "nothing is heard";
}

} // namespace

#endif
