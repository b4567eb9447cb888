// Properties over every shape, from fixed seeds: the clipped forms draw the unclipped pixels
// inside the clip and nothing else, the pixel widths agree on what they cover, the
// anti-aliased renderers fall back to the plain pixels when clipped, and no geometry, however
// hostile, writes a byte outside the surface.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using VectorTest::Flavour;
using VectorTest::Scene;

namespace {

const int kW = 64, kH = 48;

enum Kind { kLine, kCircle, kSquare, kRounded, kTriangle, kBevel, kTab, kFill, kKinds };
const char *const kKindNames[kKinds] = {"line", "circle", "square", "roundedsq", "triangle", "bevelsq", "tab", "fill"};

struct Shape {
	Kind kind;
	int x, y, w, h, r;
	int stroke, fill, shadow, bevel;
	uint32 dynamic;
	int orientation;

	std::string describe() const {
		char t[200];
		snprintf(t, sizeof(t), "%s x %d y %d w %d h %d r %d stroke %d fill %d shadow %d bevel %d dynamic 0x%X o %d",
		         kKindNames[kind], x, y, w, h, r, stroke, fill, shadow, bevel, dynamic, orientation);
		return t;
	}
	// The rectangle the shape's box test looks at.
	Common::Rect box() const {
		switch (kind) {
			case kLine:
				return Common::Rect(MIN(x, w), MIN(y, h), MAX(x, w) + 1, MAX(y, h) + 1);
			case kCircle:
				return Common::Rect(x - r, y - r, x + r + 1, y + r + 1);
			case kRounded:
				return Common::Rect(x, y, x + w + 1, y + h + 1);
			default:
				return Common::Rect(x, y, x + w, y + h);
		}
	}
};

// A shape well inside a kW x kH surface, every pixel of it and its shadow on the surface.
Shape tameShape(std::mt19937 &rng, Kind kind) {
	auto pick = [&rng](int lo, int hi) { return lo + (int)(rng() % (uint32)(hi - lo + 1)); };
	Shape s{kind,       pick(4, 24), pick(4, 16), pick(2, 24), pick(2, 18), pick(0, 9),
	        pick(0, 3), pick(0, 3),  pick(0, 3),  pick(0, 3),  0,           pick(1, 4)};
	switch (kind) {
		case kLine: // x, y to w, h
			s.w = pick(2, kW - 8);
			s.h = pick(2, kH - 8);
			break;
		case kCircle:
			s.r = pick(1, 9);
			s.x = pick(s.r + 1, kW - s.r - 8);
			s.y = pick(s.r + 1, kH - s.r - 8);
			break;
		case kTab:
			s.dynamic = (uint32)pick(0, 3) << 16 | (uint32)pick(0, 6);
			s.r = MIN(s.r, MIN(s.w, s.h));
			s.y = pick(4, 12);
			break;
		case kBevel:
			s.bevel = pick(0, 3);
			break;
		default:
			break;
	}
	return s;
}

void setColours(VectorRenderer &r) {
	r.setForegroundColor(255, 255, 255);
	r.setBackgroundColor(255, 0, 0);
	r.setBevelColor(0, 255, 0);
	r.setGradientColors(0, 0, 255, 255, 255, 0);
}

// Through a step for the dynamic value and the clip, then the shape's own settings.
void draw(VectorRenderer &r, const Shape &s, const Common::Rect &clip = Common::Rect(0, 0, 32767, 32767)) {
	Graphics::DrawStep step;
	step.drawFunction = &VectorRenderer::stepVoid;
	r.drawStep(Common::Rect(1, 1), clip, step, s.dynamic);
	r.setStrokeWidth(s.stroke);
	r.setFillMode((VectorRenderer::FillMode)s.fill);
	r.setShadowOffset(s.shadow);
	r.setBevelSize(s.bevel);
	switch (s.kind) {
		case kLine:
			r.drawLine(s.x, s.y, s.w, s.h);
			break;
		case kCircle:
			r.drawCircle(s.x, s.y, s.r);
			break;
		case kSquare:
			r.drawSquare(s.x, s.y, s.w, s.h);
			break;
		case kRounded:
			r.drawRoundedSquare(s.x, s.y, s.r, s.w, s.h);
			break;
		case kTriangle:
			r.drawTriangle(s.x, s.y, s.w, s.h, (VectorRenderer::TriangleOrientation)s.orientation);
			break;
		case kBevel:
			r.drawBeveledSquare(s.x, s.y, s.w, s.h);
			break;
		case kTab:
			r.drawTab(s.x, s.y, s.r, s.w, s.h, s.shadow);
			break;
		default:
			r.fillSurface();
			break;
	}
}

const uint32 kBackground = 0x5A5A5A5A;

std::vector<uint32> render(const Flavour &fl, const Shape &s, const Common::Rect *clip) {
	Scene scene(fl.format, fl.antialias, kW, kH, kBackground);
	setColours(scene.r());
	if (clip)
		draw(scene.r(), s, *clip);
	else
		draw(scene.r(), s);
	EXPECT_EQ(scene.surface.guardDamage(), "") << fl.name << " " << s.describe();
	std::vector<uint32> pixels;
	for (int y = 0; y < kH; ++y) {
		for (int x = 0; x < kW; ++x)
			pixels.push_back(scene.at(x, y));
	}
	return pixels;
}

uint32 backgroundPixel(const PixelFormat &f) {
	return kBackground & (f.bytesPerPixel == 1 ? 0xFF : f.bytesPerPixel == 2 ? 0xFFFF : 0xFFFFFFFF);
}

// A clip that cuts the shape's box on one side.
Common::Rect cuttingClip(std::mt19937 &rng, const Shape &s) {
	const Common::Rect b = s.box();
	Common::Rect c(0, 0, kW, kH);
	const int width = MAX<int>(b.width(), 2), height = MAX<int>(b.height(), 2);
	switch (rng() % 4) {
		case 0:
			c.left = (int16)CLIP<int>(b.left + 1 + (int)(rng() % width), 0, kW);
			break;
		case 1:
			c.right = (int16)CLIP<int>(b.right - 1 - (int)(rng() % width), 0, kW);
			break;
		case 2:
			c.top = (int16)CLIP<int>(b.top + 1 + (int)(rng() % height), 0, kH);
			break;
		default:
			c.bottom = (int16)CLIP<int>(b.bottom - 1 - (int)(rng() % height), 0, kH);
			break;
	}
	return c;
}

std::vector<Flavour> plainFlavours() {
	std::vector<Flavour> out;
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (!fl.antialias)
			out.push_back(fl);
	}
	return out;
}

} // namespace

TEST(VectorProperties, ClippedFormsDrawTheUnclippedPixelsInsideTheClip) {
	std::mt19937 rng(20240669);
	for (int round = 0; round < 40; ++round) {
		for (int k = 0; k < kKinds; ++k) {
			Shape s = tameShape(rng, (Kind)k);
			// A gradient fill starts its dither at the clip's edge: it is defined by the clip.
			if (s.kind == kFill && s.fill == VectorRenderer::kFillModeGradient)
				s.fill = VectorRenderer::kFillModeBackground;
			const Common::Rect clip = cuttingClip(rng, s);
			for (const Flavour &fl : VectorTest::allFlavours()) {
				// The anti-aliased renderers fall back to the plain clipped pixels.
				Flavour plain = fl;
				plain.antialias = false;
				const std::vector<uint32> whole = render(plain, s, nullptr);
				const std::vector<uint32> cut = render(fl, s, &clip);
				const uint32 bg = backgroundPixel(fl.format);
				for (int y = 0; y < kH; ++y) {
					for (int x = 0; x < kW; ++x) {
						const uint32 expected = clip.contains(x, y) ? whole[y * kW + x] : bg;
						ASSERT_EQ(cut[y * kW + x], expected)
						    << fl.name << " " << s.describe() << " at " << x << "," << y;
					}
				}
			}
		}
	}
}

TEST(VectorProperties, PixelWidthsAgreeOnWhatTheyCover) {
	// Every plain shape: the same pixels change on every format. (Pixels blended at partial
	// alphas are compared between 8-bit channels only: a narrow channel may not move for a
	// small alpha, and palette pixels take a blend whole or not at all.)
	std::mt19937 rng(69);
	const PixelFormat argb = PixelFormat::createFormatARGB8888();
	for (int round = 0; round < 30; ++round) {
		for (int k = 0; k < kKinds - 1; ++k) {
			Shape s = tameShape(rng, (Kind)k);
			s.fill = s.fill == 2 ? 1 : s.fill; // one colour: foreground or none
			s.shadow = 0;
			s.bevel = k == kBevel ? s.bevel : 0;
			const std::vector<uint32> ref = render(Flavour{"ARGB8888", argb, false}, s, nullptr);
			for (const Flavour &fl : plainFlavours()) {
				const std::vector<uint32> got = render(fl, s, nullptr);
				const PixelFormat &f = fl.format;
				// Bits outside the channels (the X byte) are no colour.
				const uint32 bits = f.bytesPerPixel == 1 ? 0xFF : f.ARGBToColor(f.aLoss < 8 ? 255 : 0, 255, 255, 255);
				const uint32 bg = backgroundPixel(f) & bits;
				for (int i = 0; i < kW * kH; ++i) {
					const bool refChanged = ref[i] != kBackground;
					const uint32 channel = ref[i] & 0xFF; // blue: white 255, pure red or green 0
					const bool partial = refChanged && channel != 0 && channel != 255;
					const bool narrow = fl.format.rLoss != 0 || fl.format.bytesPerPixel == 1;
					if (partial && narrow)
						continue;
					ASSERT_EQ((got[i] & bits) != bg, refChanged)
					    << fl.name << " " << s.describe() << " at " << i % kW << "," << i / kW;
				}
			}
		}
	}
}

TEST(VectorProperties, AntiAliasedCoverageAgreesAcrossPixelWidths) {
	std::mt19937 rng(4096);
	const PixelFormat argb = PixelFormat::createFormatARGB8888(), rgb565 = PixelFormat::createFormatRGB565();
	for (int round = 0; round < 30; ++round) {
		for (Kind k : {kLine, kCircle, kRounded, kTriangle, kTab}) {
			Shape s = tameShape(rng, k);
			s.fill %= 2; // white or nothing
			s.shadow = 0;
			s.bevel = 0;
			s.dynamic = 0;
			Scene a(argb, true, kW, kH, VectorTest::pixelOf(argb, 0, 0, 0));
			Scene b(rgb565, true, kW, kH, 0);
			for (Scene *sc : {&a, &b}) {
				setColours(sc->r());
				draw(sc->r(), s);
			}
			TestSupport::CoverageReader ca(a.surface.surface().rawSurface(), a.pixel(0, 0, 0), a.pixel(255, 255, 255));
			TestSupport::CoverageReader cb(b.surface.surface().rawSurface(), 0, 0xFFFF);
			for (int y = 0; y < kH; ++y) {
				for (int x = 0; x < kW; ++x)
					ASSERT_NEAR(ca.at(x, y), cb.at(x, y), 16) << s.describe() << " at " << x << "," << y;
			}
		}
	}
}

TEST(VectorProperties, HostileGeometryNeverWritesOutsideTheSurface) {
	std::mt19937 rng(666);
	auto any = [&rng](int lo, int hi) { return lo + (int)(rng() % (uint32)(hi - lo + 1)); };
	auto edgy = [&](int size) {
		// Negative, zero, the edges and one past them, and far off.
		const int choices[] = {-40000, -300, -1, 0, 1, size - 1, size, size + 1, 300, 40000};
		return rng() % 3 == 0 ? choices[rng() % 10] : any(-10, size + 10);
	};
	for (const Flavour &fl : VectorTest::allFlavours()) {
		for (int round = 0; round < 250; ++round) {
			Scene scene(fl.format, fl.antialias, 20 + any(0, 20), 10 + any(0, 20), kBackground);
			const int W = scene.surface.width(), H = scene.surface.height();
			setColours(scene.r());
			Shape s{(Kind)any(0, kKinds - 1),
			        edgy(W),
			        edgy(H),
			        edgy(W),
			        edgy(H),
			        rng() % 4 ? any(-3, 20) : 300,
			        rng() % 3 ? any(-2, 6) : any(7, 300),
			        any(0, 5),
			        any(0, 12),
			        any(-1, 9),
			        (uint32)rng(),
			        any(0, 6)};
			if (rng() % 2)
				s.dynamic &= 7;
			draw(scene.r(), s);
			// A clip of hostile edges, possibly crossed, given directly and through a step.
			Common::Rect clip;
			clip.left = (int16)edgy(W);
			clip.right = (int16)edgy(W);
			clip.top = (int16)edgy(H);
			clip.bottom = (int16)edgy(H);
			draw(scene.r(), s, clip);
			scene.r().setClippingRect(clip);
			scene.r().drawLine(s.x, s.y, s.w, s.h);
			scene.r().drawCircle(s.x, s.y, s.r);
			scene.r().drawTab(s.x, s.y, s.r, s.w, s.h, s.shadow);
			scene.r().drawRoundedSquare(s.x, s.y, s.r, s.w, s.h);
			scene.r().setShadowIntensity((uint32)any(0x4000, 0x40000));
			scene.r().applyScreenShading((VectorRenderer::ShadingStyle)any(0, 3));
			ASSERT_EQ(scene.surface.guardDamage(), "") << fl.name << " " << s.describe();
		}
	}
}
