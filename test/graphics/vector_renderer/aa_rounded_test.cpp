// Anti-aliased rounded squares: Wu's arcs in the border and the interior.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using Graphics::VectorRendererAA;
using TestSupport::FakeOverlaySystem;
using VectorTest::Open;
using VectorTest::Scene;

namespace {

const PixelFormat kARGB = PixelFormat::createFormatARGB8888();

struct AAScene : Scene {
	explicit AAScene(const PixelFormat &f = kARGB, int w = 30, int h = 30, uint32 bg = 0xFF000000)
	    : Scene(f, true, w, h, bg), open(f) {
		open.setSurface(&surface.surface());
		open.setForegroundColor(255, 255, 255);
		r().setForegroundColor(255, 255, 255);
	}
	int green(int x, int y) const { return (int)((at(x, y) >> 8) & 0xFF); }
	Open<VectorRendererAA<uint32>> open;
};

} // namespace

TEST(VectorAARounded, BorderOfRadius5) {
	AAScene s;
	const int x = 3, y = 3, w = 20, h = 16, r = 5;
	s.r().drawRoundedSquare(x, y, r, w, h);
	const int trX = x + w - r, trY = y + r;
	auto at = [&](int dx, int dy) { return s.green(trX + dx, trY + dy); };
	EXPECT_EQ(at(1, -5), 228); // outer, alpha 229
	EXPECT_EQ(at(2, -5), 147); // outer, alpha 148
	EXPECT_EQ(at(3, -5), 0);
	EXPECT_EQ(at(4, -4), 0);
	EXPECT_EQ(at(1, -4), 23); // inner, alpha 24
	EXPECT_EQ(at(2, -4), 104);
	EXPECT_EQ(at(3, -4), 254); // alpha 254 from both octants of the corner
	EXPECT_EQ(at(4, -3), 254);
	EXPECT_EQ(at(0, -5), 255); // the top edge
	// The edge runs of every pass cover x + r to x + w - r; the strips reach y + h - r + 2.
	EXPECT_EQ(s.green(x + r, y), 255);
	EXPECT_EQ(s.green(x, y + h - r + 2), 255);

	// With a fill every inner pixel takes 254 (253 here), and the interior of radius 4 is
	// drawn over the inner side.
	AAScene f;
	f.r().setBackgroundColor(255, 0, 0);
	f.r().setFillMode(VectorRenderer::kFillModeBackground);
	f.r().drawRoundedSquare(x, y, r, w, h);
	EXPECT_EQ(f.green(trX + 1, trY - 4), 32); // 253, then red blended at 223
	EXPECT_EQ(f.green(trX + 3, trY - 4), 254);
	EXPECT_EQ(f.at(trX - 2, trY), 0xFFFF0000u);
}

TEST(VectorAARounded, InnerPassesOfAWideBorderUseTheOuterRoot) {
	AAScene s(kARGB, 40, 40);
	s.r().setStrokeWidth(2);
	const int x = 3, y = 3, w = 30, h = 30, r = 8;
	s.r().drawRoundedSquare(x, y, r, w, h);
	const int trX = x + w - r, trY = y + r;
	// Pass 1: the outer pixel of step 1 at distance 8 takes the fraction of sqrt(63).
	const int frac63 = (int)((Graphics::sqrtFixed16(63) >> 8) & 255);
	EXPECT_EQ(s.green(trX + 1, trY - 8), 255 * ((255 * 256 * frac63) >> 16) / 256);
	// Pass 2 (innermost, no fill) lays the inner coverage one step further in: at distance 6
	// for step 1 the alpha is full coverage times the edge alpha.
	EXPECT_EQ(s.green(trX + 1, trY - 6), 255 * ((255 * 256 * (255 - frac63)) >> 16) / 256);
	EXPECT_EQ(s.green(trX + 1, trY - 7), 253); // pass 1's inner pixel at full coverage
}

TEST(VectorAARounded, InteriorOfRadius6InsideAStrokeOf1) {
	AAScene s;
	s.open.setStrokeWidth(1);
	const int x = 3, y = 3, w = 20, h = 16, r = 6;
	s.open.roundedSquareInterior(x, y, r, w, h, 0xFFFFFFFF, VectorRenderer::kFillModeForeground);
	const int trX = x + w - r, trY = y + r;
	auto at = [&](int dx, int dy) { return s.green(trX + dx, trY + dy); };
	EXPECT_EQ(at(1, -5), 229);
	EXPECT_EQ(at(2, -5), 148);
	EXPECT_EQ(at(3, -5), 0); // the root is exactly 4: no coverage
	EXPECT_EQ(at(4, -4), 0);
	EXPECT_EQ(at(1, -4), 255);
	EXPECT_EQ(at(3, -4), 255);
	// The middle rows start s columns inside the shape.
	EXPECT_EQ(s.green(x, y + r), 0);
	EXPECT_EQ(s.green(x + 1, y + r), 255);

	// A stroke of 3 leaves no interior in a shape 6 wide.
	AAScene n;
	n.open.setStrokeWidth(3);
	n.open.roundedSquareInterior(2, 2, 3, 6, 10, 0xFFFFFFFF, VectorRenderer::kFillModeForeground);
	for (int yy = 0; yy < 30; ++yy) {
		for (int xx = 0; xx < 30; ++xx)
			ASSERT_EQ(n.at(xx, yy), 0xFF000000u);
	}
}

TEST(VectorAARounded, GradientEdgeOverTransparencyKeepsItsCoverageAsAlpha) {
	for (bool overlayAlpha : {false, true}) {
		FakeOverlaySystem sys(kARGB);
		sys.setOverlayAlpha(overlayAlpha);
		AAScene s(kARGB, 30, 30, 0x00000000);
		s.open.setStrokeWidth(0);
		s.open.setGradientColors(255, 255, 255, 255, 255, 255);
		const int x = 3, y = 3, w = 20, h = 16, r = 6;
		s.open.roundedSquareInterior(x, y, r, w, h, 0, VectorRenderer::kFillModeGradient);
		const int trX = x + w - r, trY = y + r;
		// Step 1 of radius 6: the outer coverage of sqrt(35).
		const uint32 a = (Graphics::sqrtFixed16(35) >> 8) & 255;
		const uint32 pixel = s.at(trX + 1, trY - 6);
		if (overlayAlpha)
			EXPECT_EQ(pixel, a << 24 | 0xFFFFFF);
		else
			EXPECT_EQ(pixel, (255 * a / 256) * 0x01010101u); // blended: the alpha rises as the colour does
	}
}

TEST(VectorAARounded, AClippedShapeIsDrawnByThePlainClippedOperations) {
	for (const PixelFormat &f : {kARGB, PixelFormat::createFormatRGB565()}) {
		Scene aa(f, true, 30, 30), plain(f, false, 30, 30);
		for (Scene *s : {&aa, &plain}) {
			s->r().setForegroundColor(255, 255, 255);
			s->r().setBackgroundColor(0, 0, 255);
			s->r().setFillMode(VectorRenderer::kFillModeBackground);
			s->r().setStrokeWidth(2);
			s->r().setClippingRect(Common::Rect(0, 0, 20, 30));
			s->r().drawRoundedSquare(3, 3, 6, 20, 16);
		}
		for (int y = 0; y < 30; ++y) {
			for (int x = 0; x < 30; ++x)
				ASSERT_EQ(aa.at(x, y), plain.at(x, y)) << f.toString().c_str() << " " << x << "," << y;
		}
	}
}

TEST(VectorAARounded, SideStripsARowLowStayOnTheSurface) {
	// Radius 1: the anti-aliased strips reach row y + h + 1, past the shape; at the surface's
	// bottom the plain clipped form draws it instead.
	for (const PixelFormat &f : {kARGB, PixelFormat::createFormatRGB565()}) {
		Scene aa(f, true, 12, 10), plain(f, false, 12, 10);
		for (Scene *s : {&aa, &plain}) {
			s->r().setForegroundColor(255, 255, 255);
			s->r().drawRoundedSquare(2, 3, 1, 6, 6); // y + h = 9, the last row
		}
		EXPECT_EQ(aa.surface.guardDamage(), "") << f.toString().c_str();
		for (int y = 0; y < 10; ++y) {
			for (int x = 0; x < 12; ++x)
				ASSERT_EQ(aa.at(x, y), plain.at(x, y)) << x << "," << y;
		}
		// One row higher the anti-aliased form fits and draws its strips to y + h + 1.
		Scene up(f, true, 12, 10);
		up.r().setForegroundColor(255, 255, 255);
		up.r().drawRoundedSquare(2, 2, 1, 6, 6);
		EXPECT_EQ(up.at(2, 9), VectorTest::pixelOf(f, 255, 255, 255)) << f.toString().c_str();
	}
}
