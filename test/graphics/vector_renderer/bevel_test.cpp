// Bevelled squares: the inside tinted or darkened, the frame's bands and their mitres.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using TestSupport::FakeOverlaySystem;
using VectorTest::Flavour;
using VectorTest::Scene;

typedef std::vector<std::string> Art;

namespace {

// White light bands, red dark bands, a blue tint, on black (on 7 for palette pixels).
struct BevelScene : Scene {
	BevelScene(const Flavour &fl, int w, int h)
	    : Scene(fl.format, fl.antialias, w, h,
	            fl.format.bytesPerPixel == 1 ? 7 : VectorTest::pixelOf(fl.format, 0, 0, 0)) {
		r().setBevelColor(255, 255, 255);
		r().setForegroundColor(255, 0, 0);
		r().setBackgroundColor(0, 0, 255);
	}
	// Light 'T', dark 'B', untouched '.', anything else '?'.
	Art picture(int x, int y, int w, int h) const {
		return TestSupport::asciiArt(surface.surface().rawSurface(),
		                             {{VectorTest::pixelOf(format, 255, 255, 255), 'T'},
		                              {VectorTest::pixelOf(format, 255, 0, 0), 'B'},
		                              {VectorTest::pixelOf(format, 0, 0, 0), '.'}},
		                             x, y, w, h);
	}
};

} // namespace

TEST(VectorBevel, FrameOfTwoAroundATintedInside) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (fl.format.bytesPerPixel == 1)
			continue;
		BevelScene s(fl, 40, 40);
		s.r().setBevelSize(2);
		s.r().drawBeveledSquare(5, 6, 12, 8);
		const Art expected = {"...................", // row 3
		                      "...TTTTTTTTTTTTTTTB", "...TTTTTTTTTTTTTTBB", "...TT????????????BB",
		                      "...TT????????????BB", "...TT????????????BB", "...TT????????????BB",
		                      "...TT????????????BB", "...TT????????????BB", "...TT????????????BB",
		                      "...TT????????????BB", "...TBBBBBBBBBBBBBBB", "...BBBBBBBBBBBBBBBB",
		                      "..................."};
		EXPECT_EQ(s.picture(0, 3, 19, 14), expected) << fl.name;
		EXPECT_EQ(s.at(19, 4), s.at(0, 0)) << fl.name;
		// The inside is blue at alpha 200 over black, the same pixel everywhere.
		uint32 tint = VectorTest::pixelOf(fl.format, 0, 0, 0);
		for (int y = 6; y < 14; ++y) {
			for (int x = 5; x < 17; ++x) {
				if (y == 6 && x == 5)
					tint = s.at(x, y);
				EXPECT_EQ(s.at(x, y), tint) << fl.name;
			}
		}
		EXPECT_NE(tint, VectorTest::pixelOf(fl.format, 0, 0, 0)) << fl.name;
		EXPECT_NE(tint, VectorTest::pixelOf(fl.format, 0, 0, 255)) << fl.name;
	}
}

TEST(VectorBevel, ZeroBevelAndACornerAtTheOrigin) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (fl.format.bytesPerPixel == 1)
			continue;
		BevelScene s(fl, 16, 12);
		s.r().setBevelSize(0);
		s.r().drawBeveledSquare(2, 2, 4, 3); // no frame but the inside's own last column
		const Art zero = s.picture(0, 1, 8, 5);
		EXPECT_EQ(zero, Art({"........", "..???B..", "..???B..", "..???B..", "........"})) << fl.name;

		BevelScene o(fl, 16, 12);
		o.r().setBevelSize(2);
		o.r().drawBeveledSquare(0, 0, 8, 5);
		// From the clamped corner the far bands lie b pixels further out.
		EXPECT_EQ(o.picture(0, 0, 13, 10),
		          Art({"TTTTTTTTTTTB.", "TTTTTTTTTTBB.", "TT??????..BB.", "TT??????..BB.", "TT??????..BB.",
		               "TT........BB.", "TT........BB.", "TBBBBBBBBBBB.", "BBBBBBBBBBBB.", "............."}))
		    << fl.name;
	}
}

TEST(VectorBevel, BlackBackgroundDarkensByTheOverlaysAlpha) {
	const PixelFormat argb = PixelFormat::createFormatARGB8888();
	struct Case {
		bool overlayAlpha;
		uint32 before, after;
	};
	const std::vector<Case> cases = {
	    {false, 0x00FFFFFF, 0xFF3F3F3F}, // colours to a quarter, alpha full
	    {false, 0x80102030, 0xFF04080C},
	    {true, 0x00FFFFFF, 0xC03F3F3F}, // a transparent pixel ends 3/4 opaque
	    {true, 0xFFFFFFFF, 0xFF3F3F3F}, // an opaque one stays opaque
	};
	for (const Case &c : cases) {
		FakeOverlaySystem sys(argb);
		sys.setOverlayAlpha(c.overlayAlpha);
		Scene s(argb, false, 6, 6, c.before);
		s.r().setBackgroundColor(0, 0, 0); // black with its alpha bits set still darkens
		s.r().setBevelSize(0);
		s.r().drawBeveledSquare(1, 1, 3, 3);
		EXPECT_EQ(s.at(2, 2), c.after) << std::hex << c.before << (c.overlayAlpha ? " with" : " without")
		                               << " overlay alpha";
		EXPECT_GT(sys.overlayAlphaQueries(), 0);
	}
	// Without alpha bits the alpha term's shift (0 + 6 - 8) is taken modulo 32: 3 << 30 lands
	// in the unused byte, as the formula has it.
	{
		const PixelFormat xrgb = PixelFormat::createFormatXRGB8888();
		FakeOverlaySystem sys(xrgb);
		sys.setOverlayAlpha(true);
		Scene s(xrgb, false, 6, 6, 0x00FFFFFF);
		s.r().setBevelSize(0);
		s.r().drawBeveledSquare(1, 1, 3, 3);
		EXPECT_EQ(s.at(2, 2), 0xC03F3F3Fu);
	}
	// 16 bits: the same on the fields.
	FakeOverlaySystem sys(PixelFormat::createFormatRGB565());
	Scene s(PixelFormat::createFormatRGB565(), false, 6, 6, 0xFFFF);
	s.r().setBevelSize(0);
	s.r().drawBeveledSquare(1, 1, 3, 3);
	EXPECT_EQ(s.at(2, 2), 0x39E7u);
}

TEST(VectorBevel, OneBytePixels) {
	// Palette colours are all 0, so the background counts as black: the inside darkens
	// (7 becomes 1) inside a frame of 0.
	Scene s(PixelFormat::createFormatCLUT8(), false, 8, 8, 7);
	s.r().setBevelSize(1);
	s.r().setBackgroundColor(255, 255, 255);
	s.r().drawBeveledSquare(2, 2, 4, 4);
	EXPECT_EQ(s.art({{0, '#'}, {1, 'd'}, {7, '.'}}),
	          Art({"........", ".######.", ".#dddd#.", ".#dddd#.", ".#dddd#.", ".#dddd#.", ".######.", "........"}));
	// A one-byte format with channels takes the tint at 200 whole: the colour is stored.
	const PixelFormat rgb332(1, 3, 3, 2, 0, 5, 2, 0, 0);
	Scene t(rgb332, false, 8, 8, 0);
	t.r().setBevelSize(1);
	t.r().setBackgroundColor(255, 255, 255);
	t.r().setForegroundColor(0, 0, 255);
	t.r().setBevelColor(255, 0, 0);
	t.r().drawBeveledSquare(2, 2, 4, 4);
	EXPECT_EQ(t.art({{0xFF, 'w'}, {0x03, 'b'}, {0xE0, 'r'}, {0, '.'}}),
	          Art({"........", ".rrrrrb.", ".rwwwwb.", ".rwwwwb.", ".rwwwwb.", ".rwwwwb.", ".bbbbbb.", "........"}));
}

TEST(VectorBevel, NothingLeavesTheSurfaceOrTheClip) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		BevelScene s(fl, 20, 20);
		s.r().setBevelSize(3);
		s.r().drawBeveledSquare(12, 14, 20, 20); // the inside runs past both far edges
		s.r().drawBeveledSquare(-5, -5, 8, 8);
		s.r().drawBeveledSquare(25, 2, 4, 4);
		EXPECT_EQ(s.surface.guardDamage(), "") << fl.name;
		// x + w wrapping in 16 bits draws nothing.
		BevelScene w(fl, 20, 20);
		w.r().drawBeveledSquare(30000, 0, 5000, 4);
		w.r().drawBeveledSquare(2, 2, -1, 4);
		for (int y = 0; y < 20; ++y) {
			for (int x = 0; x < 20; ++x)
				ASSERT_EQ(w.at(x, y), w.at(19, 19)) << fl.name << " " << x << "," << y;
		}
	}
}
