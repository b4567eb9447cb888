// The real program under a virtual X server: written version-5 games started from the command
// line show their rooms in the window, scaled by the window's scaler, through the window's
// 16-bit surface: the hand-made room as hand_room_picture.py computes it, and room 1 of v5_play
// as the reference renderer's golden draws it, with and without its ego.
#ifdef VANTREL_PROGRAM

#include "../resource_game.h"
#include "game_folder.h"
#include "graphics/scaler/hq.h"
#include "hand_room.h"
#include "hand_room_picture.h"
#include "ppm.h"
#include "support/outside_tool.h"
#include "text_rig.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 90; // generous: a loaded machine keeps the X server busy

// Starts the program on the game folder under the X server and takes pictures of its window
// until the part at (left, top) equals want, or the deadline passes; answers the last
// difference, "" when a picture matched.
std::string windowShows(TestSupport::XvfbSession &x, const std::string &game, const RGBPicture &want, int left, int top,
                        const std::string &scaler = "normal", const std::string &target = "monkey",
                        const std::vector<std::string> &options = {}, int factor = kFactor) {
	std::string lastDifference = "no window";
	GameWindow window(VANTREL_PROGRAM, x, game, target, factor, scaler, options);
	if (!window.started())
		return "the program does not start";
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
	// The window first shows the program's logo; the room follows once the game runs.
	while (std::chrono::steady_clock::now() < deadline && window.running()) {
		RGBPicture got;
		if (!window.shot(got, lastDifference))
			continue;
		lastDifference =
		    firstDifference(cropped(got, left, top, want.width, want.height), want, kWindowChannelTolerance);
		if (lastDifference.empty())
			break;
	}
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
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(expected, kFactor), 0, 0), "");
}

// The written v5_play shows room 1 in the window as its golden shows it (the camera where room
// entry puts it, the shell in its first state), scaled by the window's scaler, in the room area
// of the boot script's screen split (rows 16 to 159, set by its roomOps).
TEST_F(QuarnWindow, TheV5PlayGameShowsRoom1AsItsGolden) {
	int dropped = 0;
	const std::string description = bootReachingTheRoom(exampleDescription("v5_play.txt"), &dropped);
	ASSERT_EQ(dropped, 4) << "the boot script's actor set-up";
	ASSERT_NE(description.find("    loadRoom 1\n"), std::string::npos);
	std::string error;
	_game = writeGameFolder(description, "quarn-window-play", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/room1_cam160.ppm", golden, &error)) << error;
	const int roomAreaTop = 16;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, kFactor), 0, roomAreaTop * kFactor), "");
}

// The written v1_pictures and v2_pictures started as a player starts them: their boot scripts
// light and enter room 1, which shows its cells or column streams and the chest as the goldens
// draw them.
TEST_F(QuarnWindow, TheOldVersionsGamesShowTheirRoomsAsTheirGoldens) {
	for (const char *name : {"v1_pictures", "v2_pictures"}) {
		SCOPED_TRACE(name);
		std::string error;
		_game = writeGameFolder(exampleDescription(std::string(name) + ".txt"), "quarn-window-old", &error,
		                        QUARN_TESTGAME_GAMES_DIR);
		ASSERT_FALSE(_game.empty()) << error;
		RGBPicture golden;
		ASSERT_TRUE(
		    readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/") + name + "/room1.ppm", golden, &error))
		    << error;
		const int roomAreaTop = 16;
		EXPECT_EQ(
		    windowShows(*_x, _game, scaledForWindow(golden, kFactor), 0, roomAreaTop * kFactor, "normal", "maniac"),
		    "");
		TearDown();
		_game.clear();
	}
}

// The written v2_pictures with a verb, started as "maniac": the verb shows in the built-in font
// as its golden draws it.
TEST_F(QuarnWindow, AVersion2GamesVerbShowsInTheBuiltInFontAsItsGolden) {
	std::string error;
	_game = writeGameFolder(v2PicturesWithAVerb(), "quarn-window-v2-verb", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/old_text/v2_open.ppm", golden, &error)) << error;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, kFactor), kV2VerbLeft * kFactor, kV2VerbTop * kFactor,
	                      "normal", "maniac"),
	          "");
}

// And with the sentence line its script draws.
TEST_F(QuarnWindow, AVersion2GamesSentenceLineShowsAsItsGolden) {
	std::string error;
	_game = writeGameFolder(v2PicturesWithASentence(), "quarn-window-v2-sentence", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/old_text/v2_sentence.ppm", golden, &error)) << error;
	EXPECT_EQ(
	    windowShows(*_x, _game, scaledForWindow(golden, kFactor), 0, kV2SentenceTop * kFactor, "normal", "maniac"), "");
}

// The written v2_pictures is the DOS release, so its CGA and Hercules looks are taken: in CGA
// the 320 x 200 screen keeps its size and shows the four CGA colours; in Hercules green the
// game screen is the card's 720 x 350 (shown here at factor 1) with the room area from x 40 and
// row 16. Both as the goldens of the modes draw them.
TEST_F(QuarnWindow, AVersion2GameInCgaAndHerculesGreenShowsTheGoldensOfTheModes) {
	const struct {
		const char *mode, *golden;
		int factor, left, top;
	} rows[] = {{"cga", "room1_cga.ppm", kFactor, 0, 16 * kFactor}, {"hercGreen", "room1_hercgreen.ppm", 1, 40, 16}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.mode);
		std::string error;
		_game = writeGameFolder(exampleDescription("v2_pictures.txt"), "quarn-window-dos-modes", &error,
		                        QUARN_TESTGAME_GAMES_DIR);
		ASSERT_FALSE(_game.empty()) << error;
		RGBPicture golden;
		ASSERT_TRUE(
		    readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v2_pictures/") + row.golden, golden, &error))
		    << error;
		EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, row.factor), row.left, row.top, "normal", "maniac",
		                      {std::string("--render-mode=") + row.mode}, row.factor),
		          "");
		TearDown();
		_game.clear();
	}
}

// The written v5_play, said to be the DOS release, EGA-dithered: the 640 x 400 screen (at factor
// 1) shows room 1 from row 32 as its dithered golden draws it.
TEST_F(QuarnWindow, TheV5PlayGameEgaDitheredShowsItsGolden) {
	int dropped = 0;
	const std::string description = bootReachingTheRoom(exampleDescription("v5_play.txt"), &dropped);
	ASSERT_EQ(dropped, 4) << "the boot script's actor set-up";
	std::string error;
	_game = writeGameFolder(description, "quarn-window-ega", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/room1_cam160_ega.ppm", golden, &error)) << error;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, 1), 0, 32, "normal", "monkey",
	                      {"--platform=pc", "--render-mode=ega"}, 1),
	          "");
}

// The whole boot of v5_play, its actor set-up too: the ego stands in room 1 as its golden
// draws it, over the room at the camera's place.
TEST_F(QuarnWindow, TheV5PlayEgoStandsInRoom1AsItsGolden) {
	std::string error;
	_game = writeGameFolder(exampleDescription("v5_play.txt"), "quarn-window-ego", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/boot_ego.ppm", golden, &error)) << error;
	const int roomAreaTop = 16;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, kFactor), 0, roomAreaTop * kFactor), "");
}

// The shell looked at in the window: the boot script runs the shell's look-at code once the
// ego stands (with a character delay that keeps the line up for half a minute), and the
// window's top band and room area show the description as the golden draws it.
TEST_F(QuarnWindow, TheV5PlayShellsDescriptionShowsAsItsGolden) {
	std::string description = exampleDescription("v5_play.txt");
	const std::string follow = "    actorFollowCamera 1\n";
	const size_t at = description.find(follow);
	ASSERT_NE(at, std::string::npos);
	description.insert(at + follow.size(), "    move V37, 200\n    startObject 100, 22, []\n");
	std::string error;
	_game = writeGameFolder(description, "quarn-window-look", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/look_at_shell.ppm", golden, &error)) << error;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, kFactor), 0, 0), "");
}

// The window through the HQ scaler: the boot screen of v5_play (its sea's colour cycle taken
// out, so that the picture stands still), as the headless engine shows it, put through the
// HQ scaler at 2 in RGB565 as the output does. The outermost pixels, which depend on what the
// output puts around the screen, and the rows of the pointer are left out.
TEST_F(QuarnWindow, TheV5PlayRoomThroughTheHqScalerAsItsGolden) {
	std::string description = exampleDescription("v5_play.txt");
	const std::string cycle = "  cycle 1 rate=4096 start=5 end=7\n";
	const size_t at = description.find(cycle);
	ASSERT_NE(at, std::string::npos);
	description.erase(at, cycle.size());

	WrittenGame game(description, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	h.createEngine(game.record());
	ASSERT_EQ(h.runGame(60).getCode(), Common::kNoError);
	const RGBPicture screen = h.screenPicture();
	ASSERT_EQ(screen.width, 320);
	ASSERT_EQ(screen.height, 200);

	// The screen in RGB565 with its edges repeated into a one-pixel border.
	const Graphics::PixelFormat f = Graphics::PixelFormat::createFormatRGB565();
	const int w = screen.width, hgt = screen.height, pitch = (w + 2) * 2;
	std::vector<uint8> src((size_t)pitch * (hgt + 2));
	for (int y = -1; y <= hgt; ++y)
		for (int x = -1; x <= w; ++x) {
			const uint8 *c = &screen.rgb[((size_t)CLIP(y, 0, hgt - 1) * w + CLIP(x, 0, w - 1)) * 3];
			const uint16 v = (uint16)f.RGBToColor(c[0], c[1], c[2]);
			memcpy(&src[(size_t)(y + 1) * pitch + (x + 1) * 2], &v, 2);
		}
	HQScaler hq(f);
	ASSERT_EQ(hq.setFactor(kFactor), (uint)kFactor);
	const int outPitch = w * kFactor * 2;
	std::vector<uint8> out((size_t)outPitch * hgt * kFactor);
	hq.scale(src.data() + pitch + 2, pitch, out.data(), outPitch, w, hgt, 0, 0);
	RGBPicture want;
	want.width = w * kFactor - 4;
	want.height = 2 * 150; // window rows 2 to 301: the top band and most of the room area
	want.rgb.resize((size_t)want.width * want.height * 3);
	for (int y = 0; y < want.height; ++y)
		for (int x = 0; x < want.width; ++x) {
			uint16 v;
			memcpy(&v, &out[(size_t)(y + 2) * outPitch + (x + 2) * 2], 2);
			uint8 *d = &want.rgb[((size_t)y * want.width + x) * 3];
			f.colorToRGB(v, d[0], d[1], d[2]);
			throughRGB565(d);
		}

	std::string error;
	_game = writeGameFolder(description, "quarn-window-hq", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	EXPECT_EQ(windowShows(*_x, _game, want, 2, 2, "hq"), "");
}

} // namespace

#endif
