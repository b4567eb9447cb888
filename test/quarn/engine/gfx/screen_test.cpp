// The virtual screens: their layout, the dirty strips that rectangles mark, the merged copies
// that reach the system screen composed with the text surface, and the widening of old usage
// bits.

#include "gfx_rig.h"

#include <gtest/gtest.h>

namespace {

using Quarn::kLowerBand;
using Quarn::kRoomScreen;
using Quarn::kUpperBand;
using Quarn::VirtScreen;
using QuarnTest::GfxRig;

TEST(QuarnVirtScreens, TheLayoutLeavesTheThreeBandsDirtyAndTheBannerAlone) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	VirtScreen &banner = vm._virtscr[Quarn::kBannerStrip];
	// Marks that a layout would not set by itself, to show that the banner's strips are not
	// touched.
	banner.dirtyTop[3] = 5;
	banner.dirtyBottom[3] = 9;
	// The room's strips start clean, so the marks found below must come from initScreens.
	vm._virtscr[kRoomScreen].clearDirty();
	vm.initScreens(24, 150);

	// The two split rows divide the 200 rows of the screen: 24 above, 150 - 24 = 126 for the room
	// and 200 - 150 = 50 below.
	const struct { int slot, top, h; } bands[] = {{kRoomScreen, 24, 126}, {kUpperBand, 0, 24}, {kLowerBand, 150, 50}};
	for (const auto &b : bands) {
		SCOPED_TRACE(b.slot);
		const VirtScreen &vs = vm._virtscr[b.slot];
		EXPECT_EQ(vs.top, b.top);
		EXPECT_EQ(vs.h, b.h);
		EXPECT_EQ(vs.w, 320);
		// Strips past the 40 that the screen shows are marked too. A top of 0 with a bottom of h
		// means the whole strip.
		for (int i = 0; i < Quarn::kMaxScreenStrips; ++i) {
			EXPECT_EQ(vs.dirtyTop[i], 0);
			EXPECT_EQ(vs.dirtyBottom[i], b.h);
		}
	}
	EXPECT_TRUE(vm._virtscr[kRoomScreen].hasBackBuffer);
	EXPECT_FALSE(vm._virtscr[kUpperBand].hasBackBuffer);
	// The banner's place does not depend on the split.
	EXPECT_EQ(banner.top, 80);
	EXPECT_EQ(banner.h, 12);
	EXPECT_EQ(banner.dirtyTop[3], 5);
	EXPECT_EQ(banner.dirtyBottom[3], 9);
	EXPECT_EQ(vm._gdi->_numStrips, 40);
	// The room area has four spare rows for the run past its last row.
	EXPECT_EQ(vm.getResourceSize(Quarn::rtBuffer, 1), 320 * (126 + 4));
	// A band without a back buffer gets no spare rows.
	EXPECT_EQ(vm.getResourceSize(Quarn::rtBuffer, 2), 320 * 24);
}

TEST(QuarnVirtScreens, RowsFindTheirBandAndTheForcedBannerTakesEveryRow) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	EXPECT_EQ(vm.findVirtScreen(0), &vm._virtscr[kUpperBand]);
	// The rig's room area covers rows 16 to 143, each band's end being exclusive. A row past the
	// screen finds no band, so callers have to expect null.
	EXPECT_EQ(vm.findVirtScreen(16), &vm._virtscr[kRoomScreen]);
	EXPECT_EQ(vm.findVirtScreen(143), &vm._virtscr[kRoomScreen]);
	EXPECT_EQ(vm.findVirtScreen(199), &vm._virtscr[kLowerBand]);
	EXPECT_EQ(vm.findVirtScreen(200), nullptr);
	EXPECT_EQ(vm.findVirtScreen(85), &vm._virtscr[kRoomScreen]) << "never the banner by its rows";
	// With the flag set the row is not looked at: 0 and 150 lie outside the banner's rows 80 to 91
	// and still find it.
	vm._forceBannerScreen = true;
	EXPECT_EQ(vm.findVirtScreen(0), &vm._virtscr[Quarn::kBannerStrip]);
	EXPECT_EQ(vm.findVirtScreen(150), &vm._virtscr[Quarn::kBannerStrip]);
}

TEST(QuarnVirtScreens, ARectangleMarksTheStripsItCovers) {
	const struct {
		const char *name;
		int left, right, top, bottom;
		int first, last; // strips marked; first > last for none
		int rowTop, rowBottom;
	} cases[] = {
	    {"inside", 20, 30, 10, 20, 2, 3, 10, 20},
	    {"to the right edge", 312, 320, 0, 5, 39, 39, 0, 5},
	    {"past the right edge", 300, 900, 0, 5, 37, 39, 0, 5},
	    {"from left of the screen", -20, 10, 0, 5, 0, 1, 0, 5},
	    {"just left of strip 0", -7, 3, 0, 5, 0, 0, 0, 5},
	    {"wholly left of the screen", -30, -8, 0, 5, 1, 0, 0, 0},
	    {"rows clipped to the band", 0, 7, -5, 500, 0, 0, 0, 56},
	    {"right before left", 30, 20, 0, 5, 1, 0, 0, 0},
	    {"bottom before top", 0, 7, 9, 5, 1, 0, 0, 0},
	    {"above the band", 0, 7, -9, -1, 1, 0, 0, 0},
	    {"below the band", 0, 7, 57, 60, 1, 0, 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		GfxRig rig;
		// The lower band is 200 - 144 = 56 rows high, which is where the clipped case gets its 56.
		// Rows are counted from the band's top, not the screen's.
		VirtScreen &vs = rig.vm()._virtscr[kLowerBand];
		// A clean strip has top h and bottom 0, an empty range, and the loop expects just that of
		// the strips a case leaves alone.
		vs.clearDirty();
		// Pixels 20 to 30 touch strips 2 (16 to 23) and 3 (24 to 31), and both are marked over
		// their full width.
		rig.vm().markRectAsDirty(kLowerBand, c.left, c.right, c.top, c.bottom);
		for (int i = 0; i < 40; ++i) {
			const bool marked = i >= c.first && i <= c.last;
			EXPECT_EQ(vs.dirtyBottom[i], marked ? c.rowBottom : 0) << "strip " << i;
			EXPECT_EQ(vs.dirtyTop[i], marked ? c.rowTop : vs.h) << "strip " << i;
		}
	}
}

TEST(QuarnVirtScreens, ADirtyBitMarksTheRoomStripsUnderTheScrolledWindow) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	// The first strip and the scroll are set by hand and have to agree: 10 strips are 80 pixels.
	vm._firstVisibleStrip = 10;
	vm._virtscr[kRoomScreen].scrollX = 80;
	// The rectangle is in window pixels and the usage bits belong to room strips, so pixels 0 to
	// 15 become 80 to 95, strips 10 and 11.
	vm.markRectAsDirty(kRoomScreen, 0, 15, 0, 8, Quarn::kUsageBitDirty);
	for (int strip = 8; strip < 14; ++strip)
		EXPECT_EQ(vm.testGfxUsageBit(strip, Quarn::kUsageBitDirty), strip == 10 || strip == 11) << strip;
	// With the scroll added the run would end at 1780, strip 222; it is cut at 1600 / 8 = 200.
	vm.markRectAsDirty(kRoomScreen, 300, 1700, 0, 8, Quarn::kUsageBitRestored);
	EXPECT_TRUE(vm.testGfxUsageBit(200, Quarn::kUsageBitRestored)) << "a run past 1600 pixels ends at strip 200";
	EXPECT_FALSE(vm.testGfxUsageBit(201, Quarn::kUsageBitRestored));
}

TEST(QuarnVirtScreens, NeighbouringStripsWithEqualRowsGoOutAsOneCopy) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	VirtScreen &vs = vm._virtscr[kLowerBand];
	vs.clearDirty();
	vm.markRectAsDirty(kLowerBand, 24, 39, 4, 20); // strips 3 and 4, the same rows
	vm.markRectAsDirty(kLowerBand, 48, 55, 0, 10); // strip 6
	vm.markRectAsDirty(kLowerBand, 56, 63, 0, 11); // strip 7, other rows
	// Strips 3 and 4 go out as one copy, moved down by the band's top: rows 4 to 20 become 148 to
	// 164. Strips 6 and 7 touch as well, but their rows differ, so they stay two copies.
	vm.updateDirtyScreen(kLowerBand);
	const std::vector<Common::Rect> want = {Common::Rect(24, 148, 40, 164), Common::Rect(48, 144, 56, 154),
	                                        Common::Rect(56, 144, 64, 155)};
	EXPECT_EQ(rig.system().copies, want);
	for (int i = 0; i < 40; ++i) {
		EXPECT_EQ(vs.dirtyBottom[i], 0) << i;
		EXPECT_EQ(vs.dirtyTop[i], vs.h) << i;
	}
	rig.system().copies.clear();
	vm.updateDirtyScreen(kLowerBand);
	EXPECT_TRUE(rig.system().copies.empty()) << "clean strips are not copied again";
}

TEST(QuarnVirtScreens, RowsAboveTheViewGoNowhereButTheStripIsClean) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	VirtScreen &vs = vm._virtscr[kRoomScreen];
	vs.clearDirty();
	// The view starts at row 50 of the room, so the marked rows 0 to 39 all lie above it.
	vm._viewTop = 50;
	vm.markRectAsDirty(kRoomScreen, 0, 7, 0, 40);
	vm.updateDirtyScreen(kRoomScreen);
	EXPECT_TRUE(rig.system().copies.empty());
	// The strip is cleaned although nothing was copied; otherwise its mark would linger into later
	// updates.
	EXPECT_EQ(vs.dirtyBottom[0], 0);
}

TEST(QuarnVirtScreens, AViewAboveTheRoomCopiesOnlyTheRowsOnTheScreen) {
	// A camera whose centre row is 0 starts the view 100 rows above the room: the room area's
	// rows would land from screen row 116 on, past the screen's end after 84 of them.
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	vm._viewTop = -100;
	// The room area is still wholly dirty from the rig's layout. Its 128 rows would end at 116 +
	// 128 = 244, so the copy is cut at row 200.
	vm.updateDirtyScreen(kRoomScreen);
	EXPECT_EQ(rig.system().copies, std::vector<Common::Rect>{Common::Rect(0, 116, 320, 200)});
}

// A narrow NES room stands 16 pixels right of the screen's left edge and keeps the last 16
// columns clear: an update that would reach the right edge loses strips until it ends short of it.
TEST(QuarnVirtScreens, TheNesRoomKeepsClearOfTheRightEdge) {
	const struct {
		int x, width;
		std::vector<Common::Rect> copies;
	} rows[] = {
	    {0, 256, {Common::Rect(16, 0, 240, 1)}},
	    {224, 8, {Common::Rect(240, 0, 248, 1)}},
	    {232, 8, {}},
	};
	// The start strip moves each update 16 pixels right. The one at 224 ends at 248 and goes out
	// whole; the one at 232 would end at 256, the right edge, and loses its only strip, so there
	// is no copy at all.
	for (const auto &r : rows) {
		SCOPED_TRACE(r.x);
		GfxRig rig(1, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE, Common::kPlatformNES, 0, Quarn::GID_MANIAC);
		Quarn::QuarnEngine &vm = rig.vm();
		VirtScreen &room = vm._virtscr[kRoomScreen];
		ASSERT_EQ(vm._screenWidth, 256);
		vm._nesStartStrip = 2;
		// Copies made while the rig was set up must not count.
		rig.system().copies.clear();
		vm.drawStripToScreen(&room, r.x, r.width, 0, 1);
		// The expected rectangles are written from the room's first row and moved to its place on
		// the screen here.
		std::vector<Common::Rect> want = r.copies;
		for (Common::Rect &w : want)
			w.translate(0, room.top);
		EXPECT_EQ(rig.system().copies, want);
	}
}

TEST(QuarnVirtScreens, TextCoversThePictureExceptWhereItIs253) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	VirtScreen &vs = vm._virtscr[kRoomScreen];
	// One even colour under the text makes every pixel that shows through read 7.
	memset(vs.getPixels(), 7, (size_t)vs.pitch * vs.h);
	// One row of text at the room area's first row: 253 lets the picture through, 0 and 5 do not.
	byte *text = (byte *)vm._textSurface.getBasePtr(0, vs.top);
	// Colour 0 is in the line because it covers the picture like any other; only 253 lets it
	// through. The mixed order puts covered and open pixels side by side.
	const byte line[12] = {253, 0, 5, 253, 253, 253, 0, 0, 253, 1, 253, 255};
	memcpy(text, line, sizeof(line));
	vm.updateDirtyScreen(kRoomScreen);
	const std::vector<byte> &screen = rig.system().screen();
	for (int x = 0; x < 12; ++x)
		EXPECT_EQ(screen[vs.top * 320 + x], line[x] == 253 ? 7 : line[x]) << x;
	// The pixel after the line and the row below it had no text written, so the picture shows
	// there.
	EXPECT_EQ(screen[vs.top * 320 + 12], 7);
	EXPECT_EQ(screen[(vs.top + 1) * 320], 7);
}

TEST(QuarnVirtScreens, AMovedCameraCopiesTheWholeRoomAreaAtOnce) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	VirtScreen &room = vm._virtscr[kRoomScreen];
	for (int slot = 0; slot < 3; ++slot)
		vm._virtscr[slot].clearDirty();
	// Only strip 1 of the room is marked. The full copy expected below therefore comes from the
	// camera's move, which shifts every column of the picture, and not from the marks.
	vm.markRectAsDirty(kRoomScreen, 8, 15, 0, 4);
	vm.markRectAsDirty(kUpperBand, 0, 7, 0, 4);
	vm._camera.lastX = 160;
	vm._camera.curX = 168;
	vm.drawDirtyScreenParts();
	// The upper band still sends just its dirty strip, and it goes before the room.
	const std::vector<Common::Rect> want = {Common::Rect(0, 0, 8, 4), Common::Rect(0, 16, 320, 144)};
	EXPECT_EQ(rig.system().copies, want);
	// The full copy has to clean the strips as well, or the next frame would send them again.
	for (int i = 0; i < Quarn::kMaxScreenStrips; ++i)
		EXPECT_EQ(room.dirtyBottom[i], 0) << i;

	rig.system().copies.clear();
	// With the camera at rest the room is back to sending its dirty strips alone.
	vm._camera.lastX = vm._camera.curX;
	vm.markRectAsDirty(kRoomScreen, 8, 15, 0, 4);
	vm.drawDirtyScreenParts();
	EXPECT_EQ(rig.system().copies, std::vector<Common::Rect>{Common::Rect(8, 16, 16, 20)});
}

TEST(QuarnVirtScreens, OldUsageBitsWidenToThreeWordsAStrip) {
	// A save before format 14: one word a strip; what lies after the 410 words is not the save's.
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	uint32 old[410];
	for (int i = 0; i < 410; ++i) {
		// The low 30 bits vary with the strip, so a word that lands at the wrong strip is noticed.
		// Bit 31 is the old dirty flag and bit 30 the old restored flag: strip 3 has the first,
		// strip 5 the second and strip 15 both.
		old[i] = (uint32)i * 0x01010101u & 0x3FFFFFFF;
		if (i % 3 == 0)
			old[i] |= 0x80000000;
		if (i % 5 == 0)
			old[i] |= 0x40000000;
	}
	// The pattern stands for leftovers in the words the save does not fill; the widening has to
	// overwrite them.
	for (int i = 0; i < 410 * 3; ++i)
		vm.gfxUsageBits[i] = 0xA5A5A5A5;
	memcpy(vm.gfxUsageBits, old, sizeof(old));
	// The widening works in place: the new words of strip 1 are 3 to 5, which still hold the old
	// words of strips 3 to 5. Going up from strip 0 would destroy words not yet read.
	vm.upgradeGfxUsageBits();
	for (int i = 0; i < 410; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(vm.gfxUsageBits[3 * i], old[i] & 0x3FFFFFFF);
		EXPECT_EQ(vm.gfxUsageBits[3 * i + 1], 0u);
		EXPECT_EQ(vm.testGfxUsageBit(i, Quarn::kUsageBitDirty), i % 3 == 0);
		EXPECT_EQ(vm.testGfxUsageBit(i, Quarn::kUsageBitRestored), i % 5 == 0);
		// The two top bits are masked off because the dirty and restored flags, checked just
		// above, may be set there.
		EXPECT_EQ(vm.gfxUsageBits[3 * i + 2] & 0x3FFFFFFF, 0u) << "no bits of another strip";
	}
}

} // namespace
