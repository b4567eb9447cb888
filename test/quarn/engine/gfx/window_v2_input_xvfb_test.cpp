// The real program started as "maniac" on the written v2_pictures under a virtual X server: the
// crosshair of the DOS releases shows at the pointer over the room, scaled by the window's
// scaler; and clicks on the verb and the chest build the sentence line as its goldens draw it.
#ifdef VANTREL_PROGRAM

#include "../resource_game.h"
#include "crosshair_golden.h"
#include "game_folder.h"
#include "ppm.h"
#include "support/outside_tool.h"
#include "text_rig.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 90; // generous: a loaded machine keeps the X server busy

// The background with the golden's cursor of an index drawn over it from its top left, each
// colour number in its colour of the screen.
RGBPicture withCrosshair(const RGBPicture &background, const CrosshairGolden &cursor, int index,
                         const std::map<int, std::array<uint8_t, 3>> &colours) {
	RGBPicture p = background;
	for (int y = 0; y < p.height; ++y)
		for (int x = 0; x < p.width; ++x) {
			const int c = cursor.at(index, x, y);
			if (c == 255)
				continue;
			const std::array<uint8_t, 3> &rgb = colours.at(c);
			std::copy(rgb.begin(), rgb.end(), &p.rgb[((size_t)y * p.width + x) * 3]);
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
	// A window of other than width x height (when given) matches nothing.
	std::string showsOneOf(
	    GameWindow &window, const std::vector<Placed> &wants, const std::function<void()> &act = [] {}, int width = 0,
	    int height = 0) {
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
			if (width && (got.width != width || got.height != height)) {
				last = "a window of " + std::to_string(got.width) + "x" + std::to_string(got.height);
				continue;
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

// The crosshair at the pointer as its golden of the mode draws it, in one of the colours its
// animation cycles through: 15, 7 and 8 by default; in Hercules green, on the card's 720 x 350
// screen that fills the window, doubled to 46 x 42 with its hotspot at (22, 20), black or green.
// The pointer stands on the bricks, and the screen around it is the room's golden of the mode.
TEST_F(QuarnV2InputWindow, TheCrosshairShowsAtThePointer) {
	// The room-entry script turns the player's input, and with it the cursor, on. It is the last
	// script the writer lays down, so the index file keeps the bytes by which the game is
	// detected as the DOS release, the only one with the Hercules modes.
	std::string description = exampleDescription("v2_pictures.txt");
	const std::string entry = "script 5 asm{ stopObjectCode }";
	const size_t at = description.find(entry);
	ASSERT_NE(at, std::string::npos);
	write(description.replace(at, entry.size(), "script 5 asm{\n    cursorCommand 0x1200\n    stopObjectCode\n}"));

	const std::map<int, std::array<uint8_t, 3>> ega = {{7, {170, 170, 170}}, {8, {85, 85, 85}}, {15, {255, 255, 255}}};
	const std::map<int, std::array<uint8_t, 3>> herc = {{0, {0, 0, 0}}, {1, {0, 255, 0}}};
	const struct {
		const char *mode, *golden, *crosshair;
		int factor, screenW, screenH, left, top;
		const std::map<int, std::array<uint8_t, 3>> &colours;
		int sx, sy; // the pointer on the bricks, in screen pixels
	} rows[] = {
	    {"default", "room1.ppm", "crosshair_dos.pgm", kFactor, 320, 200, 0, 16, ega, 160, 80},
	    {"hercGreen", "room1_hercgreen.ppm", "crosshair_hercgreen.pgm", 1, 720, 350, 40, 16, herc, 360, 146},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.mode);
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(
		    readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v2_pictures/") + row.golden, golden, &error))
		    << error;
		CrosshairGolden cursor;
		ASSERT_TRUE(readCrosshairGolden(row.crosshair, cursor, &error)) << error;
		const RGBPicture screen = onScreen(golden, row.screenW, row.screenH, row.left, row.top);
		// xdotool may put the pointer a pixel off on either axis: the cursor is looked for there too.
		std::vector<Placed> wants;
		for (int dy = -1; dy <= 1; ++dy)
			for (int dx = -1; dx <= 1; ++dx) {
				const int left = row.sx - cursor.hotspotX + dx, top = row.sy - cursor.hotspotY + dy;
				const RGBPicture around = cropped(screen, left, top, cursor.w, cursor.h);
				for (int index = 0; index < 4; ++index) {
					const RGBPicture p = withCrosshair(around, cursor, index, row.colours);
					// A crosshair that matches the room without it (black on the Hercules
					// picture's black rows) would prove nothing: the other colour is waited for.
					if (firstDifference(p, around, 0).empty())
						continue;
					bool repeated = false;
					for (int before = 0; before < index && !repeated; ++before)
						repeated = firstDifference(withCrosshair(around, cursor, before, row.colours), p, 0).empty();
					if (repeated)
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
		// The game screen fills the window exactly: 320 x 200 scaled, or the card's 720 x 350.
		EXPECT_EQ(showsOneOf(
		              window, wants, [] {}, row.screenW * row.factor, row.screenH * row.factor),
		          "");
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
