// Tabs: bevelled ones with their base lines, rounded ones with shadow, interior and outline.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using VectorTest::Flavour;
using VectorTest::Scene;

typedef std::vector<std::string> Art;

namespace {

const PixelFormat kARGB = PixelFormat::createFormatARGB8888();

// White background; light bands white, dark bands and outlines red, interiors blue.
struct TabScene : Scene {
	TabScene(const Flavour &fl, int w, int h, uint32 dynamic)
	    : Scene(fl.format, fl.antialias, w, h,
	            fl.format.bytesPerPixel == 1 ? 7 : VectorTest::pixelOf(fl.format, 0, 0, 0)) {
		Graphics::DrawStep step;
		step.drawFunction = &VectorRenderer::stepVoid;
		r().drawStep(Common::Rect(1, 1), Common::Rect(0, 0, 32767, 32767), step, dynamic);
		r().setBevelColor(255, 255, 255);
		r().setForegroundColor(255, 0, 0);
		r().setBackgroundColor(0, 0, 255);
	}
	Art picture(int x, int y, int w, int h) const {
		return TestSupport::asciiArt(surface.surface().rawSurface(),
		                             {{VectorTest::pixelOf(format, 255, 255, 255), 'T'},
		                              {VectorTest::pixelOf(format, 255, 0, 0), 'B'},
		                              {VectorTest::pixelOf(format, 0, 0, 255), 'i'},
		                              {VectorTest::pixelOf(format, 0, 0, 0), '.'}},
		                             x, y, w, h);
	}
};

Flavour flavour(const PixelFormat &f, bool aa) {
	return Flavour{"", f, aa};
}

} // namespace

TEST(VectorTabs, InactiveBevelledTabHasATopBandAndACutRightBand) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (fl.format.bytesPerPixel == 1)
			continue;
		TabScene s(fl, 12, 8, 0);
		s.r().setBevelSize(2);
		s.r().drawTab(1, 1, 0, 8, 5, 0);
		EXPECT_EQ(s.picture(0, 0, 12, 8), Art({"............", ".TTTTTTTB...", ".TTTTTTBB...", ".......BB...",
		                                       ".......BB...", ".......BB...", "............", "............"}))
		    << fl.name;
	}
}

TEST(VectorTabs, ActiveBevelledTabLaysItsBaseLinesInItsLastBevelRows) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (fl.format.bytesPerPixel == 1)
			continue;
		TabScene s(fl, 140, 24, 30u << 16 | 40u);
		s.r().setBevelSize(2);
		const int x = 35, y = 1;
		s.r().drawTab(x, y, 0, 60, 20, 0);
		for (int row : {y + 18, y + 19}) {
			const std::string line = s.picture(0, row, 140, 1)[0];
			EXPECT_EQ(line.substr(x - 31, 34), "." + std::string(32, 'T') + ".") << fl.name << " row " << row;
			EXPECT_EQ(line.substr(x + 57, 44), "." + std::string(42, 'B') + ".") << fl.name << " row " << row;
		}
		// With a left base line the tab has a left band.
		EXPECT_EQ(s.picture(x, y + 5, 3, 1)[0], "TT.") << fl.name;
	}
}

TEST(VectorTabs, ForegroundFillCoversTheWidthPlusOne) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		TabScene s(fl, 14, 10, 0);
		s.r().setFillMode(VectorRenderer::kFillModeForeground);
		s.r().setStrokeWidth(2);
		s.r().drawTab(1, 1, 4, 10, 6, 3); // no shadow and no outline
		const uint32 red = VectorTest::pixelOf(fl.format, 255, 0, 0);
		for (int x = 1; x <= 11; ++x)
			EXPECT_EQ(s.at(x, 6), red) << fl.name << " " << x;
		EXPECT_NE(s.at(12, 6), red) << fl.name;
		EXPECT_EQ(s.at(5, 7), s.at(0, 0)) << fl.name << ": nothing below the tab";
	}
}

TEST(VectorTabs, BackgroundFillDrawsShadowInteriorAndOutline) {
	Scene s(kARGB, false, 30, 20, 0xFFFFFFFF);
	Graphics::DrawStep step;
	step.drawFunction = &VectorRenderer::stepVoid;
	s.r().drawStep(Common::Rect(1, 1), Common::Rect(0, 0, 32767, 32767), step, 3u << 16 | 4u);
	s.r().setForegroundColor(255, 0, 0);
	s.r().setBackgroundColor(0, 0, 255);
	s.r().setFillMode(VectorRenderer::kFillModeBackground);
	s.r().setStrokeWidth(1);
	const int x = 5, y = 2, w = 12, h = 10;
	s.r().drawTab(x, y, 4, w, h, 2);
	// The shadow passes at x, x + 1, x + 2 with alphas 4, 6, 9: column x + w - 1 lies in the
	// gap between interior and outline and has the second and third.
	const int v = (((255 * 250) >> 8) * 247) >> 8;
	EXPECT_EQ(s.at(x + w - 1, y + 6), 0xFF000000u | (uint32)v * 0x010101u);
	EXPECT_EQ(s.at(x + 3, y + 6), 0xFF0000FFu); // interior
	EXPECT_EQ(s.at(x, y + 6), 0xFFFF0000u);     // side lines at x and x + w
	EXPECT_EQ(s.at(x + w, y + 6), 0xFFFF0000u);
	EXPECT_EQ(s.at(x - 1, y + h + 1), 0xFFFF0000u); // base lines in row y + h + 1
	EXPECT_EQ(s.at(x + w + 3, y + h + 1), 0xFFFF0000u);
	EXPECT_EQ(s.at(x - 1, y + h), 0xFFFFFFFFu);
}

TEST(VectorTabs, NothingForNoFillLargeRadiiOrNegativePositions) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		TabScene s(fl, 20, 20, 5);
		s.r().setFillMode(VectorRenderer::kFillModeNone);
		s.r().drawTab(2, 2, 4, 10, 8, 0);
		s.r().setFillMode(VectorRenderer::kFillModeBackground);
		s.r().drawTab(2, 2, 9, 10, 8, 0);
		s.r().drawTab(-1, 2, 2, 10, 8, 0);
		s.r().drawTab(2, -1, 2, 10, 8, 0);
		s.r().drawTab(11, 2, 2, 10, 8, 0); // x + w past the width
		for (int y = 0; y < 20; ++y) {
			for (int x = 0; x < 20; ++x)
				ASSERT_EQ(s.at(x, y), s.at(0, 0)) << fl.name << " " << x << "," << y;
		}
	}
}

TEST(VectorTabs, AntiAliasedOutlineIsBlackWhateverItsColour) {
	for (const PixelFormat &f : {kARGB, PixelFormat::createFormatRGB565()}) {
		Scene s(f, true, 30, 20, VectorTest::pixelOf(f, 255, 255, 255));
		Graphics::DrawStep step;
		step.drawFunction = &VectorRenderer::stepVoid;
		s.r().drawStep(Common::Rect(1, 1), Common::Rect(0, 0, 32767, 32767), step, 3u << 16 | 4u);
		s.r().setForegroundColor(255, 0, 0);
		s.r().setBackgroundColor(0, 255, 0);
		s.r().setFillMode(VectorRenderer::kFillModeBackground);
		s.r().setStrokeWidth(1);
		const int x = 5, y = 2, w = 12, h = 10;
		s.r().drawTab(x, y, 4, w, h, 0);
		// Sides, top line and base lines take the pixel value 0; nothing is red.
		EXPECT_EQ(s.at(x, y + 6), 0u) << f.toString().c_str();
		EXPECT_EQ(s.at(x + w, y + 6), 0u);
		EXPECT_EQ(s.at(x + 6, y), 0u);
		EXPECT_EQ(s.at(x - 1, y + h + 1), 0u);
		EXPECT_EQ(s.at(x + w, y + h + 1), 0u);
		for (int yy = 0; yy < 20; ++yy) {
			for (int xx = 0; xx < 30; ++xx)
				EXPECT_NE(s.at(xx, yy), VectorTest::pixelOf(f, 255, 0, 0)) << xx << "," << yy;
		}
	}
}

TEST(VectorTabs, BitThirtyOneAloneGivesNoBaseLines) {
	TabScene s(flavour(kARGB, false), 30, 20, 0x80000000u);
	s.r().setFillMode(VectorRenderer::kFillModeBackground);
	s.r().setStrokeWidth(1);
	s.r().drawTab(5, 2, 4, 12, 10, 0);
	for (int x = 0; x < 30; ++x) {
		if (x < 5 || x > 17)
			EXPECT_EQ(s.at(x, 13), 0xFF000000u) << x;
	}
}

TEST(VectorTabs, OutlinesAndBaseLinesStayOnTheSurface) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		TabScene s(fl, 20, 12, 40u << 16 | 40u);
		s.r().setFillMode(VectorRenderer::kFillModeGradient);
		s.r().setGradientColors(0, 0, 0, 255, 255, 255);
		s.r().setStrokeWidth(5);
		s.r().setBevelSize(7);
		s.r().drawTab(2, 1, 3, 14, 10, 9);
		s.r().drawTab(0, 0, 0, 20, 3, 0); // a bevel taller than the tab
		EXPECT_EQ(s.surface.guardDamage(), "") << fl.name;
	}
}

TEST(VectorTabs, InteriorAndShadowOfARadiusAsWideAsTheTabStayOnTheSurface) {
	// With the interior two pixels narrower than the tab, a radius equal to the tab's width
	// puts the corner rows' ends left of the tab, at x - 1: at x = 0 that is the last pixel of
	// the row above (and the byte before the buffer on row 0). The right column is never drawn.
	for (const Flavour &fl : VectorTest::allFlavours()) {
		for (VectorRenderer::FillMode fill : {VectorRenderer::kFillModeBackground, VectorRenderer::kFillModeGradient}) {
			for (int y : {0, 2}) {
				for (int w : {3, 6, 9}) {
					for (int shadow : {-2, 0, 2}) {
						TabScene s(fl, 20, 14, 0);
						const uint32 bg = s.at(0, 0);
						s.r().setFillMode(fill);
						s.r().setGradientColors(0, 0, 255, 0, 255, 0);
						s.r().setStrokeWidth(0);
						s.r().drawTab(0, y, w, w, 10, shadow);
						EXPECT_EQ(s.surface.guardDamage(), "") << fl.name << " w " << w << " y " << y;
						for (int row = 0; row < 14; ++row)
							EXPECT_EQ(s.at(19, row), bg) << fl.name << " w " << w << " y " << y << " row " << row;
					}
				}
			}
		}
	}
}

TEST(VectorTabs, TabsOneAndTwoPixelsWideStayOnTheSurface) {
	// The shadow and interior are two pixels narrower than the tab: one pixel wide, they have
	// no width at all. The first case is the fuzz input's: a tab at the surface's right edge.
	for (const Flavour &fl : VectorTest::allFlavours()) {
		for (VectorRenderer::FillMode fill : {VectorRenderer::kFillModeForeground, VectorRenderer::kFillModeBackground,
		                                      VectorRenderer::kFillModeGradient}) {
			for (int w : {1, 2}) {
				for (int h : {1, 6}) {
					for (int shadow : {0, 1, 3}) {
						for (int stroke : {0, 1}) {
							TabScene s(fl, 15, 10, 0);
							const uint32 bg = s.at(0, 0);
							s.r().setFillMode(fill);
							s.r().setGradientColors(0, 0, 255, 0, 255, 0);
							s.r().setStrokeWidth(stroke);
							const int x = 15 - w;
							s.r().drawTab(x, 1, 1, w, h, shadow);
							const std::string what = Common::String::format(" fill %d w %d h %d shadow %d stroke %d",
							                                                (int)fill, w, h, shadow, stroke)
							                             .c_str();
							EXPECT_EQ(s.surface.guardDamage(), "") << fl.name << what;
							for (int row = 0; row < 10; ++row)
								EXPECT_EQ(s.at(x - 2, row), bg) << fl.name << what << " row " << row;
						}
					}
				}
			}
		}
	}
}
