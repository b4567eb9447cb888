// The real program under a virtual X server: written version-5 games started from the command
// line show their rooms in the window, scaled by the window's scaler, through the window's
// 16-bit surface: the hand-made room as hand_room_picture.py computes it, and room 1 of v5_play
// as the reference renderer's golden draws it.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "hand_room.h"
#include "hand_room_picture.h"
#include "ppm.h"
#include "support/outside_tool.h"
#include "support/xvfb_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 90; // generous: a loaded machine keeps the X server busy

// The window shows the game screen through a 16-bit surface; SDL widens its 5- and 6-bit
// channels by tables of its own, so a channel may differ from bit replication by a few steps.
const int kChannelTolerance = 4;

// What a colour becomes on the 16-bit surface, widened back by bit replication.
void throughRGB565(uint8_t *rgb) {
	const int r = rgb[0] >> 3, g = rgb[1] >> 2, b = rgb[2] >> 3;
	rgb[0] = (uint8_t)((r << 3) | (r >> 2));
	rgb[1] = (uint8_t)((g << 2) | (g >> 4));
	rgb[2] = (uint8_t)((b << 3) | (b >> 2));
}

// Each pixel as a kFactor x kFactor block, as the normal scaler draws it, through the surface.
RGBPicture scaled(const RGBPicture &p) {
	RGBPicture out;
	out.width = p.width * kFactor;
	out.height = p.height * kFactor;
	out.rgb.resize((size_t)out.width * out.height * 3);
	for (int y = 0; y < out.height; ++y)
		for (int x = 0; x < out.width; ++x)
			for (int c = 0; c < 3; ++c)
				out.rgb[((size_t)y * out.width + x) * 3 + c] =
				    p.rgb[((size_t)(y / kFactor) * p.width + x / kFactor) * 3 + c];
	for (size_t i = 0; i < out.rgb.size(); i += 3)
		throughRGB565(&out.rgb[i]);
	return out;
}

// The program, started with its own home and configuration; ended by its id.
class Program {
public:
	Program(const std::vector<std::string> &args, const std::vector<std::string> &env) {
		std::vector<char *> argv, envp;
		std::vector<std::string> a = {VANTREL_PROGRAM};
		a.insert(a.end(), args.begin(), args.end());
		for (std::string &s : a)
			argv.push_back(&s[0]);
		argv.push_back(nullptr);
		std::vector<std::string> e = env;
		for (std::string &s : e)
			envp.push_back(&s[0]);
		envp.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
		if (posix_spawn(&_pid, VANTREL_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0)
			_pid = -1;
		posix_spawn_file_actions_destroy(&actions);
	}
	~Program() {
		if (_pid <= 0)
			return;
		kill(_pid, SIGTERM);
		int status;
		waitpid(_pid, &status, 0);
	}
	pid_t pid() const { return _pid; }
	bool running() {
		int status;
		return _pid > 0 && waitpid(_pid, &status, WNOHANG) == 0;
	}

private:
	pid_t _pid = -1;
};

// Starts the program on the game folder under the X server and takes pictures of its window
// until the part at (x, y) equals want, or the deadline passes; answers the last difference, ""
// when a picture matched. Its home, configuration and pictures go to a fresh folder.
std::string windowShows(const TestSupport::XvfbSession &x, const std::string &game, const RGBPicture &want, int left,
                        int top) {
	char tmpl[] = "/tmp/quarn-window-home-XXXXXX";
	if (!mkdtemp(tmpl))
		return "no home folder";
	const std::string home = tmpl, shot = home + "/shot.ppm";
	std::string lastDifference = "no window", error;
	{
		Program program({"--config=" + home + "/vantrel.ini", "--path=" + game, "--scaler=normal",
		                 "--scale-factor=" + std::to_string(kFactor), "--no-aspect-ratio", "monkey"},
		                {"HOME=" + home, "XDG_CONFIG_HOME=" + home, "XDG_DATA_HOME=" + home, "XDG_CACHE_HOME=" + home,
		                 "DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin",
		                 "LP_NUM_THREADS=0"});
		if (program.pid() <= 0)
			return "the program does not start";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		std::string window;
		// The window first shows the program's logo; the room follows once the game runs.
		while (std::chrono::steady_clock::now() < deadline && program.running()) {
			if (window.empty()) {
				std::string out;
				const int status =
				    x.run("timeout 5 xdotool search --sync --pid " + std::to_string(program.pid()), &out);
				if (status == 0 && !out.empty())
					window = TestSupport::splitLines(out).back();
				else
					lastDifference = "no window of the program (xdotool: " + std::to_string(status) + ")";
				continue;
			}
			if (x.run("import -window " + window + " -depth 8 ppm:" + TestSupport::shellQuote(shot)) != 0) {
				lastDifference = "no picture of window " + window;
				continue;
			}
			RGBPicture got;
			if (!readPPM(shot, got, &error)) {
				lastDifference = error;
				continue;
			}
			lastDifference = firstDifference(cropped(got, left, top, want.width, want.height), want, kChannelTolerance);
			if (lastDifference.empty())
				break;
		}
	}
	if (!getenv("VANTREL_KEEP_SHOTS"))
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(home));
	return lastDifference;
}

class QuarnWindow : public testing::Test {
protected:
	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96, 1280, 1024));
		if (!_x->ok()) {
			if (_x->mayBeSkipped())
				GTEST_SKIP() << _x->error();
			FAIL() << _x->error();
		}
		if (!TestSupport::requireTool("python3") || !TestSupport::requireTool("import"))
			GTEST_SKIP() << "python3 or ImageMagick missing";
	}
	void TearDown() override {
		if (!_game.empty() && !getenv("VANTREL_KEEP_SHOTS"))
			TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_game));
	}
	std::unique_ptr<TestSupport::XvfbSession> _x;
	std::string _game;
};

TEST_F(QuarnWindow, AVersion5GameShowsItsRoomInTheWindow) {
	std::string error;
	_game = writeGameFolder(handRoomGame("monkey"), "quarn-window", &error);
	ASSERT_FALSE(_game.empty()) << error;
	TestSupport::TempFile want("", ".ppm");
	RGBPicture expected;
	ASSERT_TRUE(handRoomPicture(want.path(), expected, &error)) << error;
	EXPECT_EQ(windowShows(*_x, _game, scaled(expected), 0, 0), "");
}

// The written v5_play shows room 1 in the window as its golden shows it (the camera where room
// entry puts it, the shell in its first state), scaled by the window's scaler, in the room area
// of the boot script's screen split (rows 16 to 159, set by its roomOps).
TEST_F(QuarnWindow, TheV5PlayGameShowsRoom1AsItsGolden) {
	int dropped = 0;
	const std::string description = bootReachingTheRoom(exampleDescription("v5_play.txt"), &dropped);
	ASSERT_EQ(dropped, 5) << "the boot script's instructions that are not built";
	ASSERT_NE(description.find("    loadRoom 1\n"), std::string::npos);
	std::string error;
	_game = writeGameFolder(description, "quarn-window-play", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/room1_cam160.ppm", golden, &error)) << error;
	const int roomAreaTop = 16;
	EXPECT_EQ(windowShows(*_x, _game, scaled(golden), 0, roomAreaTop * kFactor), "");
}

} // namespace

#endif
