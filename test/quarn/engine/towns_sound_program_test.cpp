// The real program on written FM-Towns games started with --platform=fmtowns and disk audio:
// a "TOWS" effect through Monkey Island's version-1 player and Monkey Island 2's version-2
// player, heard on the chip at the same pitch through both, as numpy's FFT finds it. The boot
// script waits while the effect plays, so the run ends by what the program reports.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "song_part_set_up.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string be32(uint32_t v) {
	return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

// A "TOWS" block in a "SOU " container: one PCM chunk of a sine 16 samples long, kind 0.
std::string towsEffect(uint32_t samples) {
	std::string h(16, '\0');
	h[1] = 10;  // priority
	h[2] = 100; // velocity, twice
	h[3] = 100;
	h[5] = 0;
	h[8] = (char)200;
	h[14] = 1;
	std::string chunk(32 + samples, '\0');
	memcpy(&chunk[0], "effect  ", 8);
	for (int i = 0; i < 4; ++i)
		chunk[12 + i] = (char)(samples >> (8 * i));
	chunk[24] = 0x36;
	chunk[25] = 0x04;
	chunk[28] = 60;
	for (uint32_t i = 0; i < samples; ++i) {
		const int v = (int)std::lround(100 * std::sin(2 * M_PI * i / 16.0));
		chunk[32 + i] = (char)(v >= 0 ? (0x80 | v) : -v);
	}
	h += chunk;
	const std::string tows = "TOWS" + be32((uint32_t)h.size()) + h;
	return "SOU " + be32((uint32_t)tows.size()) + tows;
}

class TownsProgram {
public:
	// game: "monkey" (gid 11) or "monkey2" (12); sound9: sound 9's bytes, or empty for the song.
	TownsProgram(const char *game, int gid, const std::string &sound9) : _id(game) {
		std::string description = QuarnTest::songGameDescription(TestSupport::fixtureBytes("quarn/imuse/song.mid"));
		const std::string pc = "game id=monkey gid=11 version=5 platform=pc";
		const size_t at = description.find(pc);
		if (at == std::string::npos || description.find("sound 9 room=1 hex{") == std::string::npos) {
			_error = "the song game has changed";
			return;
		}
		description.replace(at, pc.size(),
		                    std::string("game id=") + game + " gid=" + std::to_string(gid) +
		                        " version=5 platform=fmtowns");
		const size_t pattern = description.find("pattern=monkey.%03d");
		if (pattern != std::string::npos)
			description.replace(pattern, 19, std::string("pattern=") + game + ".%03d");
		if (!sound9.empty()) {
			description = description.substr(0, description.find("sound 9 room=1 hex{")) + "sound 9 room=1 hex{\n";
			for (size_t i = 0; i < sound9.size(); i += 32)
				description += QuarnTest::hexPayload(sound9.substr(i, 32)) + "\n";
			description += "}\n";
		}
		_game = QuarnTest::writeGameFolder(description, "quarn-towns-game", &_error);
		if (!_game.empty())
			_root = QuarnTest::makeRunFolder("quarn-towns-run");
	}
	~TownsProgram() { QuarnTest::removeFolders({_root, _game}); }
	bool ok() const { return !_root.empty(); }
	const std::string &error() const { return _error; }

	StartupTest::ChildResult run(const std::string &diskFile) const {
		const std::vector<std::string> args = {"timeout",
		                                       "150",
		                                       VANTREL_PROGRAM,
		                                       "-d1",
		                                       "--config=" + _root + "/vantrel.ini",
		                                       "--path=" + _game,
		                                       "--platform=fmtowns",
		                                       _id};
		const std::vector<std::string> env = QuarnTest::runEnvironment(_root, "disk", diskFile);
		return StartupTest::runInChild([&] { StartupTest::execProgram("/usr/bin/timeout", args, env); });
	}
	std::string out(const char *name) const { return _root + "/" + name; }

private:
	std::string _id, _game, _root, _error;
};

std::string fileBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// The samples from the first audible one on; empty when none is.
std::string fromFirstAudible(const std::string &raw) {
	for (size_t i = 0; i + 1 < raw.size(); i += 2) {
		int16_t s;
		memcpy(&s, raw.data() + i, 2);
		if (s > 64 || s < -64)
			return raw.substr(i - i % 4);
	}
	return std::string();
}

// The peak frequency of the first channel of stereo 44.1 kHz samples; -1 without numpy.
double peak(const std::string &raw) {
	const std::string python = TestSupport::pythonWithModule("numpy");
	if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
		return -1;
	TestSupport::TempFile file(raw, ".raw");
	std::string out;
	if (TestSupport::runTool(python + " " +
	                             TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) +
	                                                     "/test/quarn/engine/players/peak_frequency.py") +
	                             " " + TestSupport::shellQuote(file.path()) + " 2 44100",
	                         &out) != 0)
		return -1;
	return atof(out.c_str());
}

// Runs the game to its end and answers what was heard from the first audible sample on.
std::string heard(const TownsProgram &program, const char *name) {
	const std::string file = program.out(name);
	const StartupTest::ChildResult r = program.run(file);
	EXPECT_EQ(r.status, 0) << "the script quits once sound 9 has ended\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
	return fromFirstAudible(fileBytes(file));
}

TEST(TownsSoundProgram, TheEffectPlaysAtOnePitchThroughBothPlayers) {
	if (!TestSupport::checkAvailable(TestSupport::runTool("python3 -c 1") == 0, "python3"))
		return;
	double pitch[2] = {};
	const char *games[2] = {"monkey", "monkey2"};
	for (int i = 0; i < 2; ++i) {
		SCOPED_TRACE(games[i]);
		TownsProgram program(games[i], 11 + i, towsEffect(20000));
		ASSERT_TRUE(program.ok()) << program.error();
		const std::string sound = heard(program, "effect.raw");
		ASSERT_GT(sound.size(), 44100u * 4 / 2) << "half a second of the effect is heard";
		pitch[i] = peak(sound.substr(0, 44100 * 4 / 2));
	}
	if (pitch[0] < 0 || pitch[1] < 0)
		return;
	EXPECT_GT(pitch[0], 100.0);
	EXPECT_NEAR(pitch[0], pitch[1], pitch[0] * 0.003);
}

} // namespace

#endif
