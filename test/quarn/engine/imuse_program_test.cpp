// The real program plays a written game's song to its end through the AdLib driver on SDL's
// dummy audio device. The boot script starts the mido song, waits while it runs and quits, so
// the program ends by itself only once the audio thread has ticked the song through, under the
// mixer's lock that the sequencer shares.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "support/audio/smf_bytes.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The written game whose boot script starts the mido song, waits while it runs and quits, in
// folders of its own; run() starts the real program on it.
class SongProgram {
public:
	SongProgram() {
		const std::string description =
		    QuarnTest::songGameDescription(TestSupport::fixtureBytes("quarn/imuse/song.mid"));
		if (description.empty()) {
			_error = "no song fixture";
			return;
		}
		_game = QuarnTest::writeGameFolder(description, "quarn-imuse-program", &_error);
		char tmpl[] = "/tmp/quarn-imuse-run-XXXXXX";
		if (_game.empty() || !mkdtemp(tmpl))
			return;
		_root = tmpl;
		for (const char *dir : {"/home", "/config", "/data", "/cache"})
			mkdir((_root + dir).c_str(), 0755);
	}
	~SongProgram() {
		for (const std::string &dir : {_root, _game})
			if (!dir.empty())
				TestSupport::runTool("rm -rf " + TestSupport::shellQuote(dir));
	}
	bool ok() const { return !_root.empty(); }
	const std::string &error() const { return _error; }
	const std::string &root() const { return _root; }

	StartupTest::ChildResult run(const std::vector<std::string> &options, const std::string &audioDriver = "dummy",
	                             const std::vector<std::string> &extraEnv = {}) const {
		std::vector<std::string> args = {"timeout",
		                                 "150",
		                                 VANTREL_PROGRAM,
		                                 "-d1",
		                                 "--debugflags=imuse",
		                                 "--config=" + _root + "/vantrel.ini",
		                                 "--path=" + _game,
		                                 "--music-driver=adlib"};
		args.insert(args.end(), options.begin(), options.end());
		args.push_back("monkey");
		std::vector<std::string> env = {"HOME=" + _root + "/home",
		                                "XDG_CONFIG_HOME=" + _root + "/config",
		                                "XDG_DATA_HOME=" + _root + "/data",
		                                "XDG_CACHE_HOME=" + _root + "/cache",
		                                "SDL_VIDEODRIVER=dummy",
		                                "SDL_AUDIODRIVER=" + audioDriver,
		                                "PATH=/usr/bin:/bin"};
		env.insert(env.end(), extraEnv.begin(), extraEnv.end());
		return StartupTest::runInChild([&] { StartupTest::execProgram("/usr/bin/timeout", args, env); });
	}

private:
	std::string _game, _root, _error;
};

TEST(QuarnIMuseProgram, ASongPlaysToItsEndOnTheAudioThread) {
	SongProgram program;
	ASSERT_TRUE(program.ok()) << program.error();
	const StartupTest::ChildResult r = program.run({});
	EXPECT_NE(r.out.find("Starting music 9"), std::string::npos) << r.out;
	EXPECT_EQ(r.status, 0) << "the script quits once the song is over\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
}

// The frames of the sound that SDL's disk driver wrote (16-bit stereo) from the first audible
// one to the last; 0 when none is.
size_t audibleFrames(const std::string &raw) {
	const size_t frames = raw.size() / 4;
	size_t first = frames, last = 0;
	for (size_t i = 0; i < frames; ++i) {
		for (int c = 0; c < 2; ++c) {
			int16_t sample;
			memcpy(&sample, raw.data() + 4 * i + 2 * c, 2);
			if (sample > 64 || sample < -64) {
				first = std::min(first, i);
				last = i;
			}
		}
	}
	return first < frames ? last - first + 1 : 0;
}

// "--tempo" is a setting of this run: at 200 the song lasts about half as long as at 100.
// The disk driver writes what the mixer made, sample by sample, so the song's length in
// samples does not depend on how busy the machine is.
TEST(QuarnIMuseProgram, TheTempoOfTheCommandLineSetsTheSongsPace) {
	SongProgram program;
	ASSERT_TRUE(program.ok()) << program.error();
	size_t frames[2] = {0, 0};
	const char *const tempos[2] = {"100", "200"};
	for (int i = 0; i < 2; ++i) {
		const std::string out = program.root() + "/sound" + tempos[i] + ".raw";
		const StartupTest::ChildResult r =
		    program.run({std::string("--tempo=") + tempos[i]}, "disk", {"SDL_DISKAUDIOFILE=" + out});
		ASSERT_EQ(r.status, 0) << "the script quits once the song is over\n" << r.out;
		std::ifstream in(out, std::ios::binary);
		std::ostringstream bytes;
		bytes << in.rdbuf();
		frames[i] = audibleFrames(bytes.str());
		ASSERT_GT(frames[i], 44100u) << "tempo " << tempos[i] << ": the song is heard\n" << r.out;
	}
	const double ratio = (double)frames[1] / (double)frames[0];
	EXPECT_GT(ratio, 0.4) << frames[0] << " and " << frames[1] << " frames";
	EXPECT_LT(ratio, 0.6) << frames[0] << " and " << frames[1] << " frames";
}

} // namespace

#endif
