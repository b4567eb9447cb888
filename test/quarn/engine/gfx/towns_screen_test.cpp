// The FM-Towns layers: the dirty list and its full-screen fallback, the single-pixel scroll of
// layer 0, the composition of both layers into the 16-bit screen, and the engine's strips
// written into them with the text over the picture.

#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/towns_screen.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using Quarn::TownsScreen;
using Quarn::TownsScreenLayer;
using QuarnTest::HeadlessSystem;
using QuarnTest::ScriptRig;
// The fields are top, left, bottom, right, and the last two are inclusive: a 320 by 200 screen is
// {0, 0, 199, 319}. addDirtyRect takes x, y, width and height instead, so a test has to convert
// between the two.
typedef TownsScreen::DirtyRect Rect;

// Red takes bits 10 to 14, green bits 5 to 9 and blue bits 0 to 4, so full red reads back as 0x1F
// << 10.
const Graphics::PixelFormat kRGB555(2, 5, 5, 5, 0, 10, 5, 0, 0);

// An FM-Towns engine of a version on a 16-bit headless screen, its layers as reset makes them.
struct TownsRig {
	// The order matters: the screen gets its size and 16-bit format first, and only then are the
	// layers set up, so that they are made for that screen and not for the one the engine came up
	// with.
	explicit TownsRig(int version = 5, byte id = Quarn::GID_MONKEY) : rig(version, 0, id, Common::kPlatformFMTowns) {
		HeadlessSystem &sys = rig.harness().system();
		sys.initSize(vm()._screenWidth, vm()._screenHeight, &kRGB555);
		sys.lendScreen = true;
		vm()._outputPixelFormat = kRGB555;
		vm().towns_setupLayers();
	}
	QuarnEngine &vm() { return rig.vm(); }
	TownsScreen &screen() { return *rig.vm()._townsScreen; }
	// Looked up through the engine on each call, so it still holds after a test replaces
	// _townsScreen. A reference kept by a test does not have that property. Only 0 and 1 are
	// layers.
	TownsScreenLayer &layer(int n) { return *screen().layer(n); }
	// Reads the composed output, two bytes a pixel in rows of _screenWidth: pixel (3, 2) of a
	// 320-wide screen is at byte (2 * 320 + 3) * 2 = 1286. Meaningless on an 8-bit screen.
	uint16 out(int x, int y) {
		uint16 v;
		memcpy(&v, &rig.harness().system().screen()[(y * rig.vm()._screenWidth + x) * 2], 2);
		return v;
	}
	// Reads the layer as stored, with hScroll not applied: with an hScroll of 500, output column 0
	// is layer0 column 500.
	uint16 layer0(int x, int y) {
		uint16 v;
		memcpy(&v, layer(0).pixels + y * layer(0).pitch + 2 * x, 2);
		return v;
	}
	ScriptRig rig;
};

// Lives in this unnamed namespace and not beside the Rect type, so the templates behind EXPECT_EQ
// would not find it. Rectangles are therefore compared inside EXPECT_TRUE.
bool operator==(const Rect &a, const Rect &b) {
	return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(QuarnTownsScreen, ResetMakesALayerOfRoomPixelsAndATextLayerOverIt) {
	TownsRig t;
	EXPECT_EQ(t.layer(0).width, 512);
	EXPECT_EQ(t.layer(0).height, 200);
	EXPECT_EQ(t.layer(0).bpp, 2) << "32767 colours on a 16-bit screen";
	EXPECT_TRUE(t.layer(0).isBottomLayer);
	EXPECT_EQ(t.layer(1).width, 320);
	EXPECT_EQ(t.layer(1).numColors, 16);
	// The layer points at the engine's own palette and holds no copy, so a write to _textPalette
	// reaches the layer at the next update16BitPalette.
	EXPECT_EQ(t.layer(1).palette, t.vm()._textPalette);
	EXPECT_NE(t.layer(1).outputPalette, nullptr);
	EXPECT_FALSE(t.layer(1).isBottomLayer);

	// A DOS game has no layers.
	ScriptRig dos(5, 0, Quarn::GID_MONKEY);
	EXPECT_EQ(dos.vm()._townsScreen, nullptr);
}

TEST(QuarnTownsScreen, ResetOfAnFmTownsEngineInstallsTheLayers) {
	TownsRig t;
	delete t.vm()._townsScreen;
	// Nulled after the delete so that no stale pointer is left for the reset to meet, and so that
	// the check below can pass only on a screen the reset made.
	t.vm()._townsScreen = nullptr;
	t.vm().resetQuarn();
	ASSERT_NE(t.vm()._townsScreen, nullptr);
	EXPECT_EQ(t.layer(0).width, 512);
	EXPECT_EQ(t.layer(1).height, 200);
}

TEST(QuarnTownsScreen, TheFiftyFirstRectangleTurnsTheListIntoTheWholeScreen) {
	TownsRig t;
	TownsScreen &s = t.screen();
	// Composing the output empties the dirty list, so the counts below start from nothing,
	// whatever the setup had marked.
	s.updateOutputBuffer();
	// Each rectangle is 4 wide at a step of 6 and the rows alternate between 0 and 100, so none
	// merges with another and the count really reaches 50.
	for (int i = 0; i < 50; ++i)
		s.addDirtyRect(i * 6, i % 2 * 100, 4, 4); // no two touch
	ASSERT_EQ(s.dirtyRectCount(), 50);
	// From here the count no longer equals the size of the list: 51 marks the full-screen state
	// while the list holds the single screen rectangle.
	s.addDirtyRect(0, 190, 2, 2);
	EXPECT_EQ(s.dirtyRectCount(), 51);
	ASSERT_EQ(s.dirtyRects().size(), 1u);
	EXPECT_TRUE(s.dirtyRects()[0] == (Rect{0, 0, 199, 319}));
	s.addDirtyRect(10, 10, 2, 2);
	EXPECT_EQ(s.dirtyRectCount(), 51) << "the 52nd is ignored";
	EXPECT_EQ(s.dirtyRects().size(), 1u);
	s.updateOutputBuffer();
	EXPECT_EQ(s.dirtyRectCount(), 0);
	s.addDirtyRect(10, 10, 2, 2);
	EXPECT_EQ(s.dirtyRectCount(), 1);
}

TEST(QuarnTownsScreen, RectanglesMergeAlongTheirRowsOrColumns) {
	// Two rectangles merge when they share their rows or their columns, but the rule is not
	// symmetric: an added one that ends at 9 joins one starting at 10, while an added one that
	// starts at 30 does not join one ending at 29. One that sticks out on both sides is kept as a
	// second entry. When an added rectangle links two, as 5 to 22 does for 0 to 9 and 20 to 29, a
	// single entry 0 to 29 remains.
	const struct {
		const char *name;
		std::vector<Rect> first; // added before, as top, left, bottom, right
		Rect add;
		std::vector<Rect> want;
	} cases[] = {
	    {"overlapping on the same rows", {{10, 10, 19, 29}}, {10, 20, 19, 49}, {{10, 10, 19, 49}}},
	    {"touching from the left", {{10, 10, 19, 29}}, {10, 0, 19, 9}, {{10, 0, 19, 29}}},
	    {"touching from the right stays apart",
	     {{10, 10, 19, 29}},
	     {10, 30, 19, 39},
	     {{10, 10, 19, 29}, {10, 30, 19, 39}}},
	    {"covering it with room on both sides",
	     {{10, 10, 19, 29}},
	     {10, 0, 19, 49},
	     {{10, 10, 19, 29}, {10, 0, 19, 49}}},
	    {"stacked and overlapping", {{10, 10, 19, 29}}, {15, 10, 39, 29}, {{10, 10, 39, 29}}},
	    {"other rows and columns", {{10, 10, 19, 29}}, {12, 12, 30, 40}, {{10, 10, 19, 29}, {12, 12, 30, 40}}},
	    {"bridging two: one survives", {{0, 0, 9, 9}, {0, 20, 9, 29}}, {0, 5, 9, 22}, {{0, 0, 9, 29}}},
	    {"clipped to the screen", {}, {190, 300, 250, 400}, {{190, 300, 199, 319}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		TownsRig t;
		TownsScreen &s = t.screen();
		s.updateOutputBuffer();
		for (const Rect &r : c.first)
			s.addDirtyRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
		// Inclusive edges become sizes: {10, 20, 19, 49} is added as x 20, y 10, width 30, height
		// 10.
		s.addDirtyRect(c.add.left, c.add.top, c.add.right - c.add.left + 1, c.add.bottom - c.add.top + 1);
		ASSERT_EQ(s.dirtyRects().size(), c.want.size());
		EXPECT_EQ(s.dirtyRectCount(), (int)c.want.size());
		for (size_t i = 0; i < c.want.size(); ++i)
			EXPECT_TRUE(s.dirtyRects()[i] == c.want[i]) << i;
	}
	TownsRig t;
	t.screen().updateOutputBuffer();
	// Covers -20 to -11 on both axes; the next one starts at 320, one past the last column.
	// Neither may leave an empty or inverted rectangle in the list.
	t.screen().addDirtyRect(-20, -20, 10, 10);
	t.screen().addDirtyRect(320, 0, 10, 10);
	EXPECT_EQ(t.screen().dirtyRectCount(), 0) << "wholly off the screen";
}

TEST(QuarnTownsScreen, LayerZeroScrollsOnePixelAStepAndWrapsRound) {
	TownsRig t;
	TownsScreen &s = t.screen();
	s.updateOutputBuffer();
	// The amount is added to pendingScroll and one step is taken from it at once: 8 leaves 7. A
	// positive amount lowers hScroll. The bottom row given is exclusive, so 16 and 144 mark rows
	// 16 to 143.
	s.scrollLayerStep(0, 8, 16, 144, false);
	EXPECT_EQ(t.layer(0).hScroll, 511) << "0 - 1 on a 512-pixel layer";
	EXPECT_EQ(t.layer(0).pendingScroll, 7);
	ASSERT_EQ(s.dirtyRects().size(), 1u);
	EXPECT_TRUE(s.dirtyRects()[0] == (Rect{16, 0, 143, 319})) << "the room rows only";
	// A new amount joins what is still pending: 7 - 10 = -3, and one step towards zero leaves -2
	// while hScroll goes from 511 up to 0.
	s.scrollLayerStep(0, -10, 16, 144, false);
	EXPECT_EQ(t.layer(0).hScroll, 0);
	EXPECT_EQ(t.layer(0).pendingScroll, -2);
	// Fast steps are of four pixels only with semi-smooth scrolling.
	s.scrollLayerStep(0, 6, 16, 144, true);
	EXPECT_EQ(t.layer(0).hScroll, 511);
	s.setSemiSmoothScroll(true);
	// By now -2 + 6 less one step has left 3 pending, so 3 + 8 = 11, and a step of four leaves 7
	// and takes hScroll from 511 to 507.
	s.scrollLayerStep(0, 8, 16, 144, true);
	EXPECT_EQ(t.layer(0).hScroll, 507);
	EXPECT_EQ(t.layer(0).pendingScroll, 7);
	// A scroll of the whole height forces the whole screen out.
	s.updateOutputBuffer();
	// An amount of 0 still steps through the 7 pending pixels. The count of 51 is the same
	// full-screen state that an overfull list reaches.
	s.scrollLayerStep(0, 0, 0, 199, false);
	EXPECT_EQ(s.dirtyRectCount(), 51);
}

TEST(QuarnTownsScreen, TheOutputShowsTheScrolledPictureUnderTheOpaqueText) {
	TownsRig t;
	TownsScreen &s = t.screen();
	TownsScreenLayer &l0 = t.layer(0), &l1 = t.layer(1);
	// Each pixel's colour is its own column number, so an output value tells directly which layer
	// column was read.
	for (int x = 0; x < 512; ++x) {
		const uint16 v = (uint16)x;
		for (int y = 0; y < 4; ++y)
			memcpy(l0.pixels + y * l0.pitch + 2 * x, &v, 2);
	}
	t.vm()._textPalette[3 * 5] = 0xF8; // colour 5 red
	l1.pixels[2 * l1.pitch + 3] = 5;
	l1.pixels[2 * l1.pitch + 4] = 0x15; // only the low four bits choose the colour
	l0.hScroll = 500;
	s.addDirtyRect(0, 0, 320, 4);
	// Has to come after the palette write and before the output update, since text is drawn
	// through the converted 16-bit colours: 0xF8 in eight bits becomes 0x1F in five.
	s.update16BitPalette();
	s.updateOutputBuffer();
	EXPECT_EQ(t.out(0, 0), 500);
	EXPECT_EQ(t.out(11, 0), 511);
	EXPECT_EQ(t.out(12, 0), 0) << "column 512 is column 0";
	EXPECT_EQ(t.out(2, 2), 502) << "text colour 0 lets the picture through";
	EXPECT_EQ(t.out(3, 2), 0x1F << 10);
	EXPECT_EQ(t.out(4, 2), 0x1F << 10);

	// Layer 1 alone: its colour 0 is drawn as a bottom layer.
	s.toggleLayers(2);
	EXPECT_TRUE(l1.isBottomLayer);
	EXPECT_EQ(t.out(2, 2), 0);
	s.toggleLayers(4);
	EXPECT_TRUE(l1.isBottomLayer) << "masks above 3 change nothing";
	s.toggleLayers(1);
	EXPECT_EQ(t.out(3, 2), 503) << "the text layer hidden";
}

TEST(QuarnTownsScreen, ADoubledLayerCoversTwoByTwoOutputPixels) {
	TownsRig t;
	TownsScreen &s = t.screen();
	s.setupLayer(0, 512, 100, 2, 2, 32767, nullptr);
	s.toggleLayers(1);
	TownsScreenLayer &l0 = t.layer(0);
	const uint16 v = 0x1234;
	memcpy(l0.pixels + 3 * l0.pitch + 2 * 5, &v, 2);
	// Dirty rectangles are in output pixels, not layer pixels: the layer pixel (5, 3) covers
	// output columns 10 and 11 on rows 6 and 7.
	s.addDirtyRect(10, 6, 2, 2);
	s.updateOutputBuffer();
	EXPECT_EQ(t.out(10, 6), v);
	EXPECT_EQ(t.out(11, 7), v);
	EXPECT_EQ(t.out(12, 6), 0);
}

// The composition as one rule a pixel: each visible layer over each rectangle in list order, the
// layer column (x + hScroll) mod width, colour 0 of an 8-bit layer left out above the bottom.
void composeByPixel(TownsScreen &s, byte *dst, int pitch, int bytesPerPixel, int outW, int outH) {
	auto put = [&](int x, int y, uint16 v) {
		if (bytesPerPixel == 2)
			memcpy(dst + y * pitch + 2 * x, &v, 2);
		else
			dst[y * pitch + x] = (byte)v;
	};
	// Layer 0 goes first so that the text of layer 1 lands over it.
	for (int n = 0; n < 2; ++n) {
		const TownsScreenLayer &l = *s.layer(n);
		if (!l.visible || !l.allocated)
			continue;
		// The modulo copes with an hScroll of any size, also one several times the layer's width;
		// x is a layer column, so for a doubled layer it is the halved one.
		auto at16 = [&](int x, int y) {
			uint16 v;
			memcpy(&v, l.pixels + y * l.pitch + 2 * ((x + l.hScroll) % l.width), 2);
			return v;
		};
		// Taken by value, because the clipping below must not alter the list that
		// updateOutputBuffer has yet to use.
		for (Rect r : s.dirtyRects()) {
			r.right = (int16)std::min<int>(r.right, outW - 1);
			r.bottom = (int16)std::min<int>(r.bottom, outH - 1);
			if (l.bpp == 2 && l.scaleW == 2) {
				// The span is halved apart from the start, so output rows 3 to 6 give layer rows 1
				// and 2, which fill output rows 2 to 5. A pixel whose 2 by 2 block does not fit is
				// left out, so the last row and column of a 641 by 401 screen stay as they were.
				for (int ly = r.top / 2; ly <= r.top / 2 + (r.bottom - r.top) / 2; ++ly)
					for (int lx = r.left / 2; lx <= r.left / 2 + (r.right - r.left) / 2; ++lx)
						if (ly < l.height && 2 * ly + 1 < outH && 2 * lx + 1 < outW)
							for (int k = 0; k < 4; ++k)
								put(2 * lx + k % 2, 2 * ly + k / 2, at16(lx, ly));
			} else {
				// Columns wrap but rows do not: below a layer that is lower than the screen the
				// output is left alone.
				for (int y = r.top; y <= r.bottom && y < l.height; ++y)
					for (int x = r.left; x <= r.right; ++x) {
						if (l.bpp == 2) {
							put(x, y, at16(x, y));
							continue;
						}
						const byte c = l.pixels[y * l.pitch + (x + l.hScroll) % l.width];
						// Transparency is tested on the whole byte, before the mask: 0x10 is
						// drawn, with palette entry 0, while 0 lets the lower layer show.
						if (c || l.isBottomLayer)
							put(x, y, l.outputPalette ? l.outputPalette[c & 15] : c);
					}
			}
		}
	}
}

TEST(QuarnTownsScreen, TheOutputEqualsThePixelByPixelRuleOnRandomFrames) {
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	const struct {
		const char *name;
		int screenW, screenH;
		const Graphics::PixelFormat *format;
		int w0, h0, scale0, colours0; // the picture layer
		int w1, h1;                   // the text layer, 16 colours
	} cases[] = {
	    {"16-bit screen, 512-wide picture", 320, 200, &kRGB555, 512, 200, 1, 32767, 320, 200},
	    {"16-bit screen, doubled picture", 640, 400, &kRGB555, 512, 200, 2, 32767, 640, 400},
	    {"odd screen, doubled picture narrower and lower than it", 641, 401, &kRGB555, 300, 190, 2, 32767, 641, 401},
	    {"layers that wrap more than once a row", 320, 200, &kRGB555, 100, 200, 1, 32767, 70, 150},
	    {"16-bit screen, 8-bit picture", 320, 200, &kRGB555, 512, 200, 1, 256, 320, 200},
	    {"8-bit screen", 320, 200, &clut8, 512, 200, 1, 256, 320, 200},
	};
	// The fixed seed gives the same frames on every run, so a reported case and frame number can
	// be reproduced.
	std::mt19937 rng(112);
	auto below = [&](int n) { return (int)(rng() % (unsigned)n); };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ScriptRig rig(5, 0, Quarn::GID_MONKEY, Common::kPlatformFMTowns);
		HeadlessSystem &sys = rig.harness().system();
		sys.initSize(c.screenW, c.screenH, c.format);
		sys.lendScreen = true;
		// Declared before the screen so that they outlive it. They are filled only inside the
		// frame loop, ahead of update16BitPalette.
		byte palette0[3 * 256], palette1[3 * 16];
		TownsScreen s(&sys);
		const bool sixteen = c.format->bytesPerPixel == 2;
		// A palette is needed only where 8-bit pixels must become 16-bit colours: 32767-colour
		// pixels are colours already, and an 8-bit screen takes the index as it is.
		s.setupLayer(0, c.w0, c.h0, c.scale0, c.scale0, c.colours0, c.colours0 > 256 || !sixteen ? nullptr : palette0);
		s.setupLayer(1, c.w1, c.h1, 1, 1, 16, palette1);
		TownsScreenLayer &l0 = *s.layer(0), &l1 = *s.layer(1);
		for (int frame = 0; frame < 40; ++frame) {
			SCOPED_TRACE(frame);
			for (byte &b : palette0)
				b = (byte)rng();
			for (byte &b : palette1)
				b = (byte)rng();
			for (TownsScreenLayer *l : {&l0, &l1}) {
				// Text is mostly colour 0, with runs of colour so that groups are mixed.
				for (int i = 0; i < l->pitch * l->height; ++i)
					l->pixels[i] = l->bpp == 2 || below(4) == 0 ? (byte)rng() : 0;
				// One frame in eight or so takes any 16-bit value, mostly far beyond the layer's
				// width, to exercise the wrap.
				l->hScroll = (uint16)(below(8) == 0 ? rng() : below(l->width));
			}
			l0.visible = below(5) != 0;
			l1.visible = below(5) != 0;
			// The visible flags are written directly and not through toggleLayers, so the bottom
			// flag that goes with them has to be kept in step by hand.
			l1.isBottomLayer = !l0.visible;
			s.update16BitPalette();
			// Empties the list of what the setup or the last frame left, so that only the
			// rectangles below are composed.
			s.updateOutputBuffer();
			const int rects = 1 + below(frame % 4 == 0 ? 60 : 6); // the long lists end as the whole screen
			for (int i = 0; i < rects; ++i) {
				// Runs from 20 before the screen to 19 past it, so rectangles are clipped at each
				// edge and some fall wholly outside.
				const int x = below(c.screenW + 40) - 20, y = below(c.screenH + 40) - 20;
				s.addDirtyRect(x, y, 1 + below(c.screenW / 2), 1 + below(c.screenH / 2));
			}
			Graphics::Surface *out = sys.lockScreen();
			byte *bytes = (byte *)out->getPixels();
			// The screen is filled with noise and the expected picture starts as a copy of it, so
			// a write outside the dirty rectangles shows up as a difference too.
			for (int i = 0; i < out->pitch * out->h; ++i)
				bytes[i] = (byte)rng();
			std::vector<byte> want(bytes, bytes + out->pitch * out->h);
			// Has to run before updateOutputBuffer, which empties the dirty list this reads.
			composeByPixel(s, want.data(), out->pitch, c.format->bytesPerPixel, c.screenW, c.screenH);
			s.updateOutputBuffer();
			const std::vector<byte> &got = sys.screen();
			ASSERT_EQ(got.size(), want.size());
			const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
			ASSERT_TRUE(diff.first == got.end()) << "first difference at byte " << (diff.first - got.begin());
		}
	}
}

TEST(QuarnTownsScreen, FillsAndSwapsStayInsideTheLayer) {
	TownsRig t;
	TownsScreen &s = t.screen();
	TownsScreenLayer &l1 = t.layer(1);
	s.updateOutputBuffer();
	s.fillRect(1, 310, 195, 40, 40, 7); // runs past the right and bottom edges
	EXPECT_EQ(l1.pixels[199 * l1.pitch + 319], 7);
	EXPECT_EQ(l1.pixels[194 * l1.pitch + 319], 0);
	ASSERT_EQ(s.dirtyRects().size(), 1u);
	EXPECT_TRUE(s.dirtyRects()[0] == (Rect{195, 310, 199, 319}));
	// Seven pixels from -5 end at 1, so only a 2 by 2 corner is filled: pixel (1, 1) is set and
	// row 2 is not.
	s.fillRect(1, -5, -5, 7, 7, 9);
	EXPECT_EQ(l1.pixels[l1.pitch + 1], 9);
	EXPECT_EQ(l1.pixels[2 * l1.pitch], 0);
	s.fillRect(0, 0, 0, 2, 1, 0x7C00);
	EXPECT_EQ(t.layer0(1, 0), 0x7C00) << "a 16-bit layer takes the whole colour";
	// There is no layer 2; the call has to return without touching anything.
	s.fillRect(2, 0, 0, 4, 4, 1);

	// A swap past the edge exchanges only what lies inside, and the buffer keeps its rows.
	std::vector<byte> buf(20 * 2, 3);
	// The buffer's rows are 20 bytes apart, though only columns 310 to 319 are inside. Byte 9
	// therefore pairs with column 319 of row 198 and byte 29 with the same column of row 199, both
	// filled with 7 above.
	s.swapAreaWithBuffer(1, 310, 198, 20, 2, buf.data());
	EXPECT_EQ(l1.pixels[198 * l1.pitch + 319], 3);
	EXPECT_EQ(buf[9], 7) << "the layer's pixel came back";
	EXPECT_EQ(buf[10], 3) << "the part outside stayed";
	EXPECT_EQ(buf[20 + 9], 7);
}

TEST(QuarnTownsScreen, LayersOutsideTheirLimitsAreRefused) {
	const struct {
		int width, colours;
		const char *error;
	} cases[] = {
	    {320, 15, "TownsScreen::setupLayer(): Invalid width/height/number of colors setting."},
	    {0, 256, "TownsScreen::setupLayer(): Invalid width/height/number of colors setting."},
	    {320, 32768, "TownsScreen::setupLayer(): No more than 32767 colors supported."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.colours);
		TownsRig t;
		const std::string err =
		    t.rig.expectFatal([&] { t.screen().setupLayer(1, c.width, 200, 1, 1, c.colours, nullptr); });
		EXPECT_NE(err.find(c.error), std::string::npos) << err;
	}
	TownsRig t;
	t.screen().setupLayer(2, 10, 10, 1, 1, 16, nullptr);
	EXPECT_EQ(t.layer(1).numColors, 16) << "a third layer is nothing";
	// An 8-bit layer shown without a palette cannot be coloured.
	t.screen().setupLayer(1, 320, 200, 1, 1, 16, nullptr);
	// Setting up the layer with no palette is accepted; the error comes only when its colours are
	// to be converted.
	EXPECT_NE(t.rig.expectFatal([&] { t.screen().update16BitPalette(); })
	              .find("void TownsScreen::update16BitPalette(): No palette assigned to 8 bit layer 1"),
	          std::string::npos);
}

TEST(QuarnTownsScreen, StripsPutTheRoomOnLayerZeroAndTheBandsUnderTheText) {
	TownsRig t;
	QuarnEngine &vm = t.vm();
	Quarn::VirtScreen &room = vm._virtscr[Quarn::kRoomScreen], &upper = vm._virtscr[Quarn::kUpperBand];
	// Entry i holds 0x100 + i, so a value found on layer 0 names the palette index it came from:
	// 0x123 is index 0x23.
	for (int i = 0; i < 256; ++i)
		vm._16BitPalette[i] = (uint16)(0x100 + i);
	memset(room.getPixels(0, 0), 0x23, 16);
	memset(upper.getPixels(0, 0), 0x26, 16);
	byte *text = (byte *)vm._textSurface.getBasePtr(0, 16);
	text[0] = 4; // over the room
	byte *bandText = (byte *)vm._textSurface.getBasePtr(0, 0);
	bandText[1] = 9; // over the upper band
	vm._townsScrollColumn = 504;

	// From column 504 the 16 pixels fill 504 to 511 and go on at 0 to 7, which leaves column 8
	// untouched.
	vm.towns_drawStripToScreen(&room, 0, 16, 0, 0, 16, 1);
	EXPECT_EQ(t.layer0(504, 16), 0x123) << "through the 16-bit palette, at the scroll column";
	EXPECT_EQ(t.layer0(511, 16), 0x123);
	EXPECT_EQ(t.layer0(0, 16), 0x123) << "wrapped to the layer's start";
	EXPECT_EQ(t.layer0(8, 16), 0);
	EXPECT_EQ(t.layer(1).pixels[16 * t.layer(1).pitch], 4) << "the text goes to layer 1 as it is";

	vm.towns_drawStripToScreen(&upper, 0, 0, 0, 0, 16, 1);
	EXPECT_EQ(t.layer(1).pixels[0], 6) << "no text: the band's pixel, low four bits";
	EXPECT_EQ(t.layer(1).pixels[1], 9) << "text hides the band";
	EXPECT_EQ(t.layer0(0, 0), 0) << "bands leave layer 0 alone";

	// Zak and Indy 3 keep every band on layer 0.
	TownsRig zak(3, Quarn::GID_ZAK);
	memset(zak.vm()._virtscr[Quarn::kUpperBand].getPixels(0, 0), 0x26, 8);
	zak.vm().towns_drawStripToScreen(&zak.vm()._virtscr[Quarn::kUpperBand], 0, 0, 0, 0, 8, 1);
	EXPECT_EQ(zak.layer0(0, 0), zak.vm()._16BitPalette[0x26]);
	EXPECT_EQ(zak.layer(1).pixels[0], 0);
}

// A scrolled room's window runs on past its buffer row into the rows below: the whole window
// reaches layer 0, however far the camera has gone, and no further than the buffer's end.
TEST(QuarnTownsScreen, AScrolledRoomAreaReachesLayerZeroWhole) {
	const struct {
		int scrollX;
		int columns; // of the window that reach the layer
	} cases[] = {{0, 320}, {320, 320}, {1280, 320}, {1600, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.scrollX);
		TownsRig t;
		QuarnEngine &vm = t.vm();
		Quarn::VirtScreen &room = vm._virtscr[Quarn::kRoomScreen];
		for (int i = 0; i < 256; ++i)
			vm._16BitPalette[i] = (uint16)(0x100 + i);
		room.scrollX = (uint16)c.scrollX;
		// The window of a far-scrolled room can run past the end of the buffer, so the fill below
		// checks each offset against this limit before it writes.
		const int bufferEnd = room.pitch * (room.h + 4);
		for (int y = 0; y < room.h; ++y)
			for (int x = 0; x < room.w; ++x)
				if (y * room.pitch + c.scrollX + x < bufferEnd)
					*room.getPixels(x, y) = (byte)(1 + x / 8);
		// Each window pixel holds 1 plus its strip number, so column 312, in strip 39, holds 40
		// and has to arrive as 0x128.
		vm.drawStripToScreen(&room, 0, room.w, 0, room.h);
		for (int y : {0, room.h - 1})
			for (int x : {0, 7, 8, 312, 319}) {
				SCOPED_TRACE(testing::Message() << x << "," << y);
				EXPECT_EQ(t.layer0(x, room.top + y), x < c.columns ? 0x101 + x / 8 : 0);
			}
	}
}

TEST(QuarnTownsScreen, DoubledTextMergesWithEachLayerRow) {
	TownsRig t;
	QuarnEngine &vm = t.vm();
	vm._textSurfaceMultiplier = 2;
	vm._textSurface.free();
	vm._textSurface.create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
	vm._textSurface.fillRect(Common::Rect(640, 400), 0);
	// Called again once the multiplier and the larger text surface are in place, because layer 1
	// takes its doubled width of 640 from them.
	vm.towns_setupLayers();
	Quarn::VirtScreen &upper = vm._virtscr[Quarn::kUpperBand];
	memset(upper.getPixels(0, 0), 0x1A, 8);
	*(byte *)vm._textSurface.getBasePtr(1, 1) = 3;
	vm.towns_drawStripToScreen(&upper, 0, 0, 0, 0, 8, 1);
	const TownsScreenLayer &l1 = t.layer(1);
	EXPECT_EQ(l1.width, 640);
	// Text is merged at the doubled resolution: the one text pixel at (1, 1) hides only its own
	// quarter of a doubled band pixel, and the rest show 0x1A cut to its low four bits.
	for (int y = 0; y < 2; ++y)
		for (int x = 0; x < 3; ++x)
			EXPECT_EQ(l1.pixels[y * l1.pitch + x], x == 1 && y == 1 ? 3 : 0x0A) << x << "," << y;
	EXPECT_EQ(l1.pixels[2 * l1.pitch], 0) << "one source row gives two";
	EXPECT_EQ(l1.pixels[15], 0x0A);
	EXPECT_EQ(l1.pixels[16], 0);
}

TEST(QuarnTownsScreen, AFedColumnIsClearedOverTheRowsTheRoomScrollsIn) {
	const struct {
		int version;
		byte id;
		int first, last; // rows cleared; -1 the layer's last
	} cases[] = {{5, Quarn::GID_MONKEY, 90, 145}, {3, Quarn::GID_ZAK, 0, -1}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.version);
		TownsRig t(c.version, c.id);
		TownsScreenLayer &l0 = t.layer(0);
		for (int y = 0; y < l0.height; ++y)
			for (int x = 0; x < 512; ++x)
				memcpy(l0.pixels + y * l0.pitch + 2 * x, "\x01\x01", 2);
		t.vm()._townsScrollColumn = 496;
		// Strip 3 starts at 496 + 3 * 8 = 520, which wraps to column 8. Columns 7 and 16 are
		// checked below as the neighbours that must survive.
		t.vm().towns_clearLayerColumn(3); // columns 8 to 15, past the wrap
		for (int y = 0; y < l0.height; ++y) {
			const bool cleared = y >= c.first && (c.last < 0 || y <= c.last);
			EXPECT_EQ(t.layer0(8, y), cleared ? 0 : 0x101) << y;
			EXPECT_EQ(t.layer0(15, y), cleared ? 0 : 0x101) << y;
		}
		EXPECT_EQ(t.layer0(7, 100), 0x101);
		EXPECT_EQ(t.layer0(16, 100), 0x101);
	}
}

TEST(QuarnTownsScreen, AOneStripCameraMoveScrollsSmoothlyUnlessFast) {
	for (int fast = 0; fast < 2; ++fast) {
		SCOPED_TRACE(fast);
		TownsRig t;
		QuarnEngine &vm = t.vm();
		vm._fastMode = (byte)fast;
		vm._camera.lastX = 160;
		vm._camera.curX = 168;
		// The camera has moved by 8 pixels, one strip. The request is negative because a negative
		// amount raises hScroll, which has to end at the new scroll column.
		vm.redrawBgStrips();
		EXPECT_EQ(vm._townsScrollRequest, fast ? 0 : -8);
		EXPECT_EQ(vm._townsScrollColumn, fast ? 0 : 8);
	}

	// The frame's update takes one pixel step each 16 ms of the clock.
	TownsRig t;
	QuarnEngine &vm = t.vm();
	TVAR(vm, VAR_TIMER_NEXT) = 4;
	HeadlessSystem &sys = t.rig.harness().system();
	sys.setMillis(1000);
	vm._townsScrollRequest = -8;
	// Hands the request over to the layer and takes the first step at once, so the request reads 0
	// although seven pixels are still to go.
	vm.towns_updateGfx();
	EXPECT_EQ(t.layer(0).hScroll, 1);
	EXPECT_EQ(vm._townsScrollRequest, 0);
	vm.towns_updateGfx();
	EXPECT_EQ(t.layer(0).hScroll, 1) << "not yet due";
	sys.advanceMillis(16);
	vm.towns_updateGfx();
	EXPECT_EQ(t.layer(0).hScroll, 2);
	// Slow frames catch up on the steps that fell behind.
	for (uint32 &d : vm._lastUpdateTimes)
		d = 20;
	// Three steps of 16 ms have come due, so a single call takes hScroll from 2 to 5.
	sys.advanceMillis(48);
	vm.towns_updateGfx();
	EXPECT_EQ(t.layer(0).hScroll, 5);
}

// A room effect that follows a camera move draws layer 0 only once the smooth scroll has come
// to rest, whether it shows the new room or clears the old one.
TEST(QuarnTownsScreen, ARoomEffectWaitsForTheSmoothScrollToEnd) {
	for (bool fadeIn : {true, false}) {
		SCOPED_TRACE(fadeIn ? "fadeIn" : "fadeOut");
		TownsRig t;
		QuarnEngine &vm = t.vm();
		HeadlessSystem &sys = t.rig.harness().system();
		ASSERT_TRUE(vm._enableSmoothScrolling);
		TVAR(vm, VAR_TIMER_NEXT) = 4;
		for (int i = 0; i < 256; ++i)
			vm._16BitPalette[i] = (uint16)(0x100 + i);
		Quarn::VirtScreen &room = vm._virtscr[Quarn::kRoomScreen];
		memset(room.getPixels(0, 0), 5, (size_t)room.pitch * room.h);
		vm._townsScrollRequest = -8; // one strip of camera move, not yet begun
		vm._screenEffectFlag = !fadeIn;
		const size_t layerBytes = (size_t)t.layer(0).pitch * t.layer(0).height;
		const std::vector<byte> before(t.layer(0).pixels, t.layer(0).pixels + layerBytes);
		int framesBeforeDrawing = 0, drawnWhileScrolling = 0;
		bool drawn = false;
		sys.updateScreenCost = 16; // a frame for each scroll step
		// Runs at each screen update during the effect. Once drawn is set it stays set, so every
		// later frame is judged by whether a request or pending pixels are still left.
		sys.onUpdate = [&] {
			const bool scrolling = vm._townsScrollRequest || t.layer(0).pendingScroll;
			drawn = drawn || memcmp(t.layer(0).pixels, before.data(), layerBytes) != 0;
			if (!drawn)
				++framesBeforeDrawing;
			else if (scrolling)
				++drawnWhileScrolling;
		};
		if (fadeIn)
			vm.fadeIn(1);
		else
			vm.fadeOut(1);
		// The hook refers to locals of this loop pass, so it is removed before they go out of
		// scope; the rig outlives them.
		sys.onUpdate = nullptr;
		EXPECT_TRUE(drawn);
		EXPECT_EQ(drawnWhileScrolling, 0);
		EXPECT_GE(framesBeforeDrawing, 8) << "a frame for each of the eight pixels";
		EXPECT_EQ(t.layer(0).hScroll, 8);
	}
}

} // namespace

namespace {

// The repaint rectangles (the palette-cycling fields) are drawn again in every frame, even one
// that shows no room, so that the cycled colours reach the 16-bit screen; the rest is left.
TEST(QuarnTownsScreen, TheRepaintRectanglesAreDrawnAgainEveryFrame) {
	TownsRig t;
	QuarnEngine &vm = t.vm();
	vm._currentRoom = 0;
	Quarn::VirtScreen &room = vm._virtscr[Quarn::kRoomScreen];
	memset(room.getPixels(0, 0), 9, (size_t)room.pitch * room.h);
	// With nothing marked dirty, the pixels can reach the layer only through the repaint
	// rectangle.
	room.clearDirty();
	vm._16BitPalette[9] = 0x1234;
	vm.towns_addRepaintRect(16, 8, 47, 23);
	t.rig.setScript(1, "stopObjectCode");
	t.rig.harness().runFrames(1);
	// Column 20 lies inside the rectangle and column 100 outside it. Room columns are shifted by
	// the scroll column and wrapped to find their place on the layer.
	EXPECT_EQ(t.layer0((20 + vm._townsScrollColumn) % 512, room.top + 10), 0x1234);
	EXPECT_EQ(t.layer0((100 + vm._townsScrollColumn) % 512, room.top + 10), 0) << "outside the rectangle";
}

} // namespace
