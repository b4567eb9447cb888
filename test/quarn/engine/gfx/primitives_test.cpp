// The drawing primitives on the virtual screens: boxes, pixels and lines against hand-drawn
// pictures, and the background restore in lit and dark rooms with text on the text surface.

#include "gfx_rig.h"
#include "least_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace QuarnTest;
using Quarn::VirtScreen;

// Rows of a virtual screen as characters: '.' for 0, the digit or letter of the colour else.
std::vector<std::string> picture(const VirtScreen &vs, int left, int top, int width, int height) {
	std::vector<std::string> rows;
	for (int y = top; y < top + height; ++y) {
		std::string row;
		for (int x = left; x < left + width; ++x) {
			const byte v = ((const byte *)vs.pixels)[y * vs.pitch + vs.scrollX + x];
			row += v == 0 ? '.' : v < 10 ? (char)('0' + v) : (char)('a' + v - 10);
		}
		rows.push_back(row);
	}
	return rows;
}

class PrimitivesRig : public GfxRig {
public:
	PrimitivesRig() {
		for (int s = kRoomScreen; s <= Quarn::kLowerBand; ++s) {
			VirtScreen &vs = vm()._virtscr[s];
			memset(vs.pixels, 0, (size_t)vs.pitch * vs.h);
			vs.clearDirty();
		}
	}
	VirtScreen &band() { return vm()._virtscr[Quarn::kLowerBand]; }
	static const int kRoomScreen = Quarn::kRoomScreen;
};

TEST(QuarnPrimitives, BoxesCoverTheirCornersWhicheverWayRoundTheyCome) {
	PrimitivesRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	// The verb band starts at screen row 144.
	vm.drawBox(2, 145, 5, 147, 7);
	vm.drawBox(11, 148, 8, 146, 3);
	const std::vector<std::string> want = {
	    "............", //
	    "..7777......", //
	    "..7777..3333", //
	    "..7777..3333", //
	    "........3333", //
	    "............", //
	};
	EXPECT_EQ(picture(rig.band(), 0, 0, 12, 6), want);
	EXPECT_EQ(rig.band().dirtyTop[0], 1u);
	EXPECT_EQ(rig.band().dirtyBottom[1], 5u);

	// Cut at the screen's edges.
	vm.drawBox(316, 197, 330, 210, 9);
	EXPECT_EQ(picture(rig.band(), 314, 52, 6, 4), std::vector<std::string>({"......", "..9999", "..9999", "..9999"}));
	// A box wholly above the screen of its first row, the banner while it is forced: nothing.
	vm._forceBannerScreen = true;
	vm.drawBox(0, 10, 5, 20, 4);
	vm._forceBannerScreen = false;
	EXPECT_EQ(vm._virtscr[Quarn::kBannerStrip].dirtyBottom[0], 0u);
}

TEST(QuarnPrimitives, ABoxOfColourMinusOneShowsTheRoomAgain) {
	PrimitivesRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	VirtScreen &room = rig.roomScreen();
	memset(room.backBuffer, 5, (size_t)room.pitch * room.h);
	vm._charset = new QuarnTest::LeastCharsetRenderer(&vm); // the engine deletes it
	vm._charset->_hasMask = true;
	memset(vm._textSurface.getPixels(), 1, (size_t)vm._textSurface.pitch * vm._textSurface.h);
	vm.drawBox(1, 20, 2, 21, -1);
	EXPECT_EQ(picture(room, 0, 3, 4, 4), std::vector<std::string>({"....", ".55.", ".55.", "...."}));
	EXPECT_EQ(*(const byte *)vm._textSurface.getBasePtr(1, 20), Quarn::kTextTransparent);
	EXPECT_EQ(*(const byte *)vm._textSurface.getBasePtr(0, 20), 1);
}

TEST(QuarnPrimitivesDeathTest, OnlyTheRoomAreaCopiesItsBackground) {
	EXPECT_DEATH(
	    {
		    PrimitivesRig rig;
		    rig.vm().drawBox(1, 150, 2, 151, -1);
	    },
	    "can only copy bg to main window!");
}

TEST(QuarnPrimitives, LinesStepAlongTheirLongerSide) {
	PrimitivesRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	for (int i = 0; i < 256; ++i)
		vm._currentPalette[3 * i] = vm._currentPalette[3 * i + 1] = vm._currentPalette[3 * i + 2] = 100;
	memset(vm._currentPalette + 3 * 3, 0, 3);   // black
	memset(vm._currentPalette + 3 * 7, 252, 3); // white
	VirtScreen &top = vm._virtscr[Quarn::kUpperBand];
	vm.drawLine(0, 0, 4, 2, 5);
	vm.drawLine(6, 0, 6, 0, 5);  // one point
	vm.drawLine(0, 4, 3, 4, -1); // white and black by turns, after the first two white
	vm.drawLine(9, 3, 7, 0, 2);  // backwards
	const std::vector<std::string> want = {
	    "55....52..", //
	    "..55....2.", //
	    "....5...2.", //
	    ".........2", //
	    "7737......", //
	};
	EXPECT_EQ(picture(top, 0, 0, 10, 5), want);
}

TEST(QuarnPrimitives, PixelsOutsideTheirScreenAreNotDrawn) {
	PrimitivesRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	VirtScreen &top = vm._virtscr[Quarn::kUpperBand];
	vm.drawPixel(&top, 3, 2, 6);
	vm.drawPixel(&top, 3, 20, 6);   // row 20 lies below the band
	vm.drawPixel(&top, 330, 2, 6);  // past the screen and its margin
	vm.drawPixel(&top, 327, 15, 6); // in the margin of the last row, past the buffer's end
	EXPECT_EQ(picture(top, 2, 1, 3, 3), std::vector<std::string>({"...", ".6.", "..."}));
	EXPECT_EQ(top.dirtyBottom[0], 3u);
	VirtScreen &room = rig.roomScreen();
	vm.drawPixel(&room, 4, 17, 8, true);
	EXPECT_EQ(rig.back(4, 1), 8);
	EXPECT_EQ(rig.front(4, 1), 0);
}

TEST(QuarnPrimitives, TheBackgroundIsRestoredInALitRoomAndFilledInADarkOne) {
	const struct {
		int lights;
		byte want;
	} rows[] = {{2, 5}, {0, 9}, {4, 9}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.lights);
		PrimitivesRig rig;
		Quarn::QuarnEngine &vm = rig.vm();
		vm._currentRoom = 1;
		TVAR(vm, VAR_CURRENT_LIGHTS) = r.lights;
		VirtScreen &room = rig.roomScreen();
		memset(room.backBuffer, 5, (size_t)room.pitch * room.h);
		vm._charset = new QuarnTest::LeastCharsetRenderer(&vm); // the engine deletes it
		vm._charset->_hasMask = true;
		memset(vm._textSurface.getPixels(), 1, (size_t)vm._textSurface.pitch * vm._textSurface.h);
		Common::Rect rect;
		rect.left = 2;
		rect.top = 20;
		rect.right = 4;
		rect.bottom = 22;
		vm.restoreBackground(rect, 9);
		EXPECT_EQ(rig.front(2, 4), r.want);
		EXPECT_EQ(rig.front(4, 4), 0);
		EXPECT_EQ(rig.front(2, 6), 0);
		EXPECT_TRUE(vm.testGfxUsageBit(vm._firstVisibleStrip, Quarn::kUsageBitRestored));
		const byte text = *(const byte *)vm._textSurface.getBasePtr(2, 20);
		EXPECT_EQ(text, r.lights & 2 ? Quarn::kTextTransparent : 1);
	}
	// Nothing for an empty rectangle or one below every screen.
	PrimitivesRig rig;
	Common::Rect rect;
	rect.left = 4;
	rect.right = 4;
	rect.top = 150;
	rect.bottom = 160;
	rig.vm().restoreBackground(rect, 9);
	rect.right = 8;
	rect.top = 200;
	rect.bottom = 210;
	rig.vm().restoreBackground(rect, 9);
	EXPECT_EQ(rig.band().dirtyBottom[0], 0u);
}

} // namespace
