// The real program plays a written game's song to its end through the AdLib driver on SDL's
// dummy audio device. The boot script starts the mido song, waits while it runs and quits, so
// the program ends by itself only once the audio thread has ticked the song through, under the
// mixer's lock that the sequencer shares.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

TEST(QuarnIMuseProgram, ASongPlaysToItsEndOnTheAudioThread) {
	const std::string description = QuarnTest::songGameDescription(TestSupport::fixtureBytes("quarn/imuse/song.mid"));
	ASSERT_FALSE(description.empty());
	std::string error;
	const std::string game = QuarnTest::writeGameFolder(description, "quarn-imuse-program", &error);
	ASSERT_FALSE(game.empty()) << error;
	char tmpl[] = "/tmp/quarn-imuse-run-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string root = tmpl;
	for (const char *dir : {"/home", "/config", "/data", "/cache"})
		ASSERT_EQ(mkdir((root + dir).c_str(), 0755), 0) << dir;

	const StartupTest::ChildResult r = StartupTest::runInChild([&] {
		StartupTest::execProgram("/usr/bin/timeout",
		                         {"timeout", "150", VANTREL_PROGRAM, "-d1", "--debugflags=imuse",
		                          "--config=" + root + "/vantrel.ini", "--path=" + game, "--music-driver=adlib",
		                          "monkey"},
		                         {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
		                          "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache",
		                          "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"});
	});
	EXPECT_NE(r.out.find("Starting music 9"), std::string::npos) << r.out;
	EXPECT_EQ(r.status, 0) << "the script quits once the song is over\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	for (const std::string &dir : {root, game})
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(dir));
}

} // namespace

#endif
