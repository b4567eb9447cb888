// The real program started as "maniac" on the written v2_pictures under a virtual X server: the
// crosshair of the DOS releases shows at the pointer over the room, scaled by the window's
// scaler; and clicks on the verb and the chest build the sentence line as its goldens draw it.
#ifdef VANTREL_PROGRAM

#include "../resource_game.h"
#include "game_folder.h"
#include "ppm.h"
#include "support/outside_tool.h"
#include "text_rig.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 90; // generous: a loaded machine keeps the X server busy

// The DOS crosshair, 23 x 21, hotspot (11, 10): a row's bit 23 is column 0.
const uint32_t kCrosshair[21] = {0x001000, 0x001000, 0x001000, 0x001000, 0x009200, 0x007C00, 0x003800,
                                 0x101010, 0x080020, 0x0C0060, 0xFE00FE, 0x0C0060, 0x080020, 0x101010,
                                 0x003800, 0x007C00, 0x009200, 0x001000, 0x001000, 0x001000, 0x001000};
const int kCrosshairW = 23, kCrosshairH = 21, kHotX = 11, kHotY = 10;

// Whether the crosshair covers (x, y); doubled, as the Hercules modes draw it, each pixel is
// two wide and every second row is left empty.
bool crosshairAt(int x, int y, bool doubled) {
	if (doubled) {
		if (y & 1)
			return false;
		x /= 2;
		y /= 2;
	}
	return (kCrosshair[y] >> (23 - x)) & 1;
}

// The background with the crosshair drawn over it from its top left, in colour rgb.
RGBPicture withCrosshair(const RGBPicture &background, const uint8_t rgb[3], bool doubled) {
	RGBPicture p = background;
	for (int y = 0; y < p.height; ++y)
		for (int x = 0; x < p.width; ++x) {
			if (!crosshairAt(x, y, doubled))
				continue;
			uint8_t *d = &p.rgb[((size_t)y * p.width + x) * 3];
			d[0] = rgb[0];
			d[1] = rgb[1];
			d[2] = rgb[2];
		}
	return p;
}

// A game-screen picture of width x height, black where the golden does not reach, the golden
// from (left, top).
RGBPicture onScreen(const RGBPicture &golden, int width, int height, int left, int top) {
	RGBPicture p;
	p.width = width;
	p.height = height;
	p.rgb.assign((size_t)width * height * 3, 0);
	for (int y = 0; y < golden.height && top + y < height; ++y)
		for (int x = 0; x < golden.width && left + x < width; ++x)
			for (int c = 0; c < 3; ++c)
				p.rgb[((size_t)(top + y) * width + left + x) * 3 + c] =
				    golden.rgb[((size_t)y * golden.width + x) * 3 + c];
	return p;
}

class QuarnV2InputWindow : public WindowGameTest {
protected:
	void SetUp() override {
		WindowGameTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		if (!TestSupport::requireTool("python3"))
			GTEST_SKIP() << "python3 missing";
	}
	void write(const std::string &description) {
		std::string error;
		_game = writeGameFolder(description, "quarn-window-v2-input", &error, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_FALSE(_game.empty()) << error;
	}
	// A picture the window should show, with its top left in window pixels.
	struct Placed {
		int left, top;
		RGBPicture picture;
	};
	// Pictures of the window until one shows one of wants; "" then, else the last difference.
	// act runs first and again each 10 s without a match (a busy X server can lose a click).
	std::string showsOneOf(
	    GameWindow &window, const std::vector<Placed> &wants, const std::function<void()> &act = [] {}) {
		std::string last = "no window";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		auto next = std::chrono::steady_clock::now();
		while (std::chrono::steady_clock::now() < deadline && window.running()) {
			RGBPicture got;
			if (!window.shot(got, last))
				continue;
			if (std::chrono::steady_clock::now() >= next) {
				act();
				next = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			}
			for (const Placed &want : wants) {
				const RGBPicture &p = want.picture;
				if (want.left + p.width > got.width || want.top + p.height > got.height) {
					last = "a window of " + std::to_string(got.width) + "x" + std::to_string(got.height);
					continue;
				}
				last =
				    firstDifference(cropped(got, want.left, want.top, p.width, p.height), p, kWindowChannelTolerance);
				if (last.empty())
					return "";
			}
		}
		return last;
	}
};

// The crosshair at the pointer, in one of the colours its animation cycles through: 15, 7 and 8
// by default; in Hercules green, on the card's 720 x 350 screen, doubled to 46 x 42 with its
// hotspot at (22, 20), black or green. The pointer stands on the bricks, and the screen around
// it is the room's golden of the mode.
TEST_F(QuarnV2InputWindow, TheCrosshairShowsAtThePointer) {
	// The room-entry script turns the player's input, and with it the cursor, on. It is the last
	// script the writer lays down, so the index file keeps the bytes by which the game is
	// detected as the DOS release, the only one with the Hercules modes.
	std::string description = exampleDescription("v2_pictures.txt");
	const std::string entry = "script 5 asm{ stopObjectCode }";
	const size_t at = description.find(entry);
	ASSERT_NE(at, std::string::npos);
	write(description.replace(at, entry.size(), "script 5 asm{\n    cursorCommand 0x1200\n    stopObjectCode\n}"));

	const uint8_t white[3] = {255, 255, 255}, grey[3] = {170, 170, 170}, dark[3] = {85, 85, 85};
	const uint8_t black[3] = {0, 0, 0}, green[3] = {0, 255, 0};
	const struct {
		const char *mode, *golden;
		int factor, screenW, screenH, left, top;
		bool doubled;
		std::vector<const uint8_t *> colours;
		int sx, sy; // the pointer on the bricks, in screen pixels
	} rows[] = {
	    {"default", "room1.ppm", kFactor, 320, 200, 0, 16, false, {white, grey, dark}, 160, 80},
	    {"hercGreen", "room1_hercgreen.ppm", 1, 720, 350, 40, 16, true, {black, green}, 360, 146},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.mode);
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(
		    readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v2_pictures/") + row.golden, golden, &error))
		    << error;
		const RGBPicture screen = onScreen(golden, row.screenW, row.screenH, row.left, row.top);
		const int m = row.doubled ? 2 : 1, w = kCrosshairW * m, h = kCrosshairH * m;
		// xdotool may put the pointer a pixel off on either axis: the cursor is looked for there too.
		std::vector<Placed> wants;
		for (int dy = -1; dy <= 1; ++dy)
			for (int dx = -1; dx <= 1; ++dx) {
				const int left = row.sx - kHotX * m + dx, top = row.sy - kHotY * m + dy;
				const RGBPicture around = cropped(screen, left, top, w, h);
				for (const uint8_t *c : row.colours) {
					const RGBPicture p = withCrosshair(around, c, row.doubled);
					// A crosshair that matches the room without it (black on the Hercules
					// picture's black rows) would prove nothing: the other colour is waited for.
					if (firstDifference(p, around, 0).empty())
						continue;
					wants.push_back({left * row.factor, top * row.factor, scaledForWindow(p, row.factor)});
				}
			}
		std::vector<std::string> options;
		if (std::string(row.mode) != "default")
			options.push_back(std::string("--render-mode=") + row.mode);
		GameWindow window(VANTREL_PROGRAM, *_x, _game, "maniac", row.factor, "normal", options);
		ASSERT_TRUE(window.started());
		window.setPointer(row.sx * row.factor + row.factor / 2, row.sy * row.factor + row.factor / 2);
		EXPECT_EQ(showsOneOf(window, wants), "");
	}
}

// A click on the verb "Open" puts it on the sentence line; a click on the chest after it gives
// "Open chest", each as its golden draws it, scaled by the window's scaler.
TEST_F(QuarnV2InputWindow, ClicksOnTheVerbAndTheChestBuildTheSentenceLine) {
	write(v2PicturesPlayedByClicks());
	RGBPicture verb, open, openChest;
	std::string error;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/old_text/v2_open.ppm", verb, &error)) << error;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/old_text/v2_click_open.ppm", open, &error)) << error;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/old_text/v2_click_open_chest.ppm", openChest, &error))
	    << error;

	GameWindow window(VANTREL_PROGRAM, *_x, _game, "maniac", kFactor);
	ASSERT_TRUE(window.started());
	// The verb is up once the boot script has run.
	ASSERT_EQ(showsOneOf(window, {{kV2VerbLeft * kFactor, kV2VerbTop * kFactor, scaledForWindow(verb, kFactor)}}), "");
	EXPECT_EQ(showsOneOf(window, {{0, kV2SentenceTop * kFactor, scaledForWindow(open, kFactor)}},
	                     [&] { window.click(kV2VerbLeft + 8, kV2VerbTop + 4, kFactor); }),
	          "");
	EXPECT_EQ(showsOneOf(window, {{0, kV2SentenceTop * kFactor, scaledForWindow(openChest, kFactor)}},
	                     [&] { window.click(kV2ChestX, kV2ChestY, kFactor); }),
	          "");
}

} // namespace

#endif
