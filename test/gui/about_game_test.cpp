// The about box's volleyball game: serves and points, the rally's touch limit, the keys of the
// menu and of play, a long demo that keeps every body on the field, and its picture.
#include "gui/support/gui_test_kit.h"

#include "gui/about-game.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Game = GUI::EEWidget::Game;

class AboutGameTest : public testing::Test {
protected:
	AboutGameTest() : widget(*dialog.gameWidget()), g(widget.game()) {
		g.thrown = true;
		g.mode = 0; // no computer moves the players
	}
	// A rally just won by that side, its pause over.
	void rallyWonBy(int side) {
		g.rallyWinner = side;
		g.pointPause = 1;
		g.countdown = 0;
	}
	void key(Common::KeyCode code, uint16 ascii) { widget.handleKeyDown(Common::KeyState(code, ascii)); }

	TestSupport::GuiRig rig;
	GUI::EEDialog dialog;
	GUI::EEWidget &widget;
	Game &g;
};

TEST_F(AboutGameTest, TheFirstRallyOnlyChoosesTheServer) {
	rallyWonBy(1);
	widget.step();
	EXPECT_EQ(g.server, 1);
	EXPECT_EQ(g.score[0], 0);
	EXPECT_EQ(g.score[1], 0);
	EXPECT_EQ(g.bx, 229);
	EXPECT_EQ(g.by, 135);
	EXPECT_EQ(g.serveHold, 1);
	// Won by the other side: the serve changes sides, still no point.
	rallyWonBy(0);
	widget.step();
	EXPECT_EQ(g.server, 0);
	EXPECT_EQ(g.score[0], 0);
}

TEST_F(AboutGameTest, AGameNeedsFifteenAndALeadOfTwo) {
	struct Case {
		int server, other;
		int serverAfter; // -1: the game is over and reset
	} cases[] = {{13, 13, 14}, {14, 13, -1}, {14, 14, 15}, {15, 14, -1}, {15, 15, 16}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.server << ":" << c.other);
		g = Game();
		g.thrown = true;
		g.mode = 0;
		g.state = 1;
		g.server = 0;
		g.score[0] = c.server;
		g.score[1] = c.other;
		rallyWonBy(0);
		widget.step();
		if (c.serverAfter < 0) {
			EXPECT_EQ(g.score[0], 0);
			EXPECT_EQ(g.state, 0);
			EXPECT_EQ(g.mode, 3);
		} else {
			EXPECT_EQ(g.score[0], c.serverAfter);
			EXPECT_EQ(g.score[1], c.other);
			EXPECT_EQ(g.state, 1);
			// At 14 the serve becomes the long corner serve.
			EXPECT_EQ(g.serveStyle == 5, c.serverAfter == 14);
		}
	}
}

TEST_F(AboutGameTest, AFourthTouchInARowLosesTheRally) {
	for (int before = 1; before <= 2; ++before) {
		SCOPED_TRACE(before);
		g = Game();
		g.thrown = true;
		g.mode = 0;
		g.serveHold = 0;
		g.ballActive = 1;
		g.lastToucher = 0;
		g.touchCount = before;
		// The ball on the left player's head.
		g.bx = g.x[0];
		g.by = g.y[0];
		g.x64 = g.bx * 64;
		g.y64 = g.by * 64;
		widget.step();
		EXPECT_EQ(g.touchCount, before + 1);
		EXPECT_EQ(g.pointPause, before + 1 > 2 ? 1 : 0);
		if (g.pointPause)
			EXPECT_EQ(g.rallyWinner, 1);
	}
}

TEST_F(AboutGameTest, AJumpRisesFortyPixelsAndLandsAfter39Steps) {
	g.state = 1;
	key(Common::KEYCODE_w, 'w');
	int top = 173, steps = 0;
	std::vector<int> heights;
	do {
		widget.step();
		++steps;
		top = MIN(top, g.y[0]);
		heights.push_back(g.y[0]);
		if (steps == 1)
			widget.handleKeyUp(Common::KeyState(Common::KEYCODE_w, 'w'));
	} while (g.jumpStep[0] != -1 && steps < 100);
	EXPECT_EQ(steps, 39);
	EXPECT_EQ(top, 133);
	EXPECT_EQ(g.y[0], 173);
	// Near the top the player hangs, rises the last 4 pixels at once, rests, then falls slowly.
	ASSERT_GE(heights.size(), 22u);
	EXPECT_EQ(heights[16], 137);
	EXPECT_EQ(heights[17], 137);
	EXPECT_EQ(heights[18], 137);
	EXPECT_EQ(heights[19], 133);
	EXPECT_EQ(heights[20], 133);
	EXPECT_EQ(heights[21], 134);
}

TEST_F(AboutGameTest, KeysOfTheMenuAndOfPlay) {
	// The menu wraps both ways and starts the chosen mode.
	key(Common::KEYCODE_UP, 0);
	EXPECT_EQ(g.selection, 4);
	key(Common::KEYCODE_DOWN, 0);
	key(Common::KEYCODE_DOWN, 0);
	EXPECT_EQ(g.selection, 1);
	key(Common::KEYCODE_RETURN, 13);
	EXPECT_EQ(g.state, 1);
	EXPECT_EQ(g.mode, 1);

	key(Common::KEYCODE_LEFT, 0);
	EXPECT_EQ(g.left[1], -2);
	widget.handleKeyUp(Common::KeyState(Common::KEYCODE_LEFT, 0));
	EXPECT_EQ(g.left[1], 0);

	g.score[0] = 3;
	g.score[1] = 5;
	key(Common::KEYCODE_d, 'd');
	key(Common::KEYCODE_p, 'p');
	EXPECT_EQ(g.state, 2);
	EXPECT_EQ(g.right[0], 0) << "pausing releases the left player's keys";
	const int bx = g.bx, x1 = g.x[1];
	key(Common::KEYCODE_r, 'r');
	EXPECT_EQ(g.score[1], 5) << "'r' does nothing while paused";
	widget.handleTickle();
	EXPECT_EQ(g.bx, bx);
	EXPECT_EQ(g.x[1], x1);

	key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(g.state, 0);
	EXPECT_EQ(g.score[1], 5) << "the menu keeps the score";
	key(Common::KEYCODE_RETURN, 13);
	EXPECT_EQ(g.state, 1);
	EXPECT_EQ(g.score[1], 5) << "and a mode chosen then goes on with it";

	key(Common::KEYCODE_r, 'r');
	EXPECT_EQ(g.score[1], 0);
	EXPECT_EQ(g.state, 0);
	EXPECT_EQ(g.mode, 3);
}

TEST_F(AboutGameTest, ADemoKeepsEveryBodyOnTheField) {
	g = Game();
	int rallies = 0, points = 0;
	for (int i = 0; i < 60000; ++i) {
		const int before = g.pointPause;
		const int scored = g.score[0] + g.score[1];
		widget.step();
		rallies += !before && g.pointPause;
		points += g.score[0] + g.score[1] > scored;
		ASSERT_GE(g.bx, 5);
		ASSERT_LE(g.bx, 283);
		ASSERT_GE(g.by, 13);
		ASSERT_LE(g.by, 178);
		for (int side = 0; side < 2; ++side) {
			ASSERT_GE(g.x[side], side == 0 ? 3 : 158);
			ASSERT_LE(g.x[side], side == 0 ? 122 : 277);
			ASSERT_LE(g.y[side], 173);
			ASSERT_GE(g.jumpStep[side], -2);
			ASSERT_LE(g.jumpStep[side], 37);
		}
	}
	EXPECT_GT(rallies, 10) << "the computers serve and the rallies end";
	EXPECT_GT(points, 0);
}

TEST_F(AboutGameTest, ThePictureFillsTheWidgetAndStandsWhereItIsOnTheScreen) {
	dialog.open();
	widget.handleTickle();
	const Graphics::ManagedSurface &f = widget.field();
	ASSERT_EQ(f.w, widget.getWidth());
	ASSERT_EQ(f.h, widget.getHeight());
	const float scale = MIN(f.w / 320.0f, f.h / 200.0f);
	const int ox = (int)((f.w - scale * 320) / 2), oy = (int)((f.h - scale * 200) / 2);
	auto at = [&](int x, int y) { return f.getPixel(ox + (int)(x * scale), oy + (int)(y * scale)); };
	EXPECT_EQ(at(156, 150), f.format.RGBToColor(96, 128, 192)) << "the net's inside";
	EXPECT_EQ(at(5, 100), f.format.RGBToColor(80, 112, 128)) << "the left wall";
	EXPECT_EQ(at(200, 100), 0u);

	// On the screen the picture stands where the widget does, inside the dialog and clear of
	// its Close button.
	rig.gui().redrawFull();
	auto shown = [&](int x, int y) {
		uint8 r, gr, b;
		rig.system().overlayRGB(widget.getAbsX() + ox + (int)(x * scale), widget.getAbsY() + oy + (int)(y * scale), r,
		                        gr, b);
		return (uint32)r << 16 | (uint32)gr << 8 | b;
	};
	// Compared in the 16-bit overlay's bits.
	EXPECT_EQ(shown(5, 100) & 0xF8FCF8, 0x507080u) << "the left wall";
	EXPECT_EQ(shown(156, 150) & 0xF8FCF8, 0x6080C0u) << "the net's inside";
	GUI::Widget *close = dialog.findWidget("EEDialog.Close");
	ASSERT_NE(close, nullptr);
	uint8 r, gr, b;
	// The bevel lies just outside the button's rectangle.
	rig.system().overlayRGB(close->getAbsX() + close->getWidth() / 2, close->getAbsY() - 1, r, gr, b);
	EXPECT_NE((uint32)r << 16 | (uint32)gr << 8 | b, 0u) << "the Close button's frame";
	dialog.close();
}

} // namespace
