/*
 * Draws hotspot overlays onto small in-memory pictures and compares the resulting pixels with
 * values worked out beforehand. A test fills a Picture, builds its hotspots with spots(), calls
 * draw() with the game size and the overlay size, then reads the result through red(), changed()
 * or the raw pixels. A highlight brightens what is already there, so a pixel's value also tells
 * how often it was hit. Scale, marker size, dot radius and line width are asked of the overlay
 * after draw(), because they depend on the sizes passed to it.
 */
#include "graphics/hotspots.h"

#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Graphics::HotspotInfo;
using Graphics::HotspotOverlay;
using Graphics::PixelFormat;
using Graphics::Surface;

const PixelFormat kXRGB = PixelFormat::createFormatXRGB8888();
const byte kGrey = 100;
// The grey after one and two highlights, and after darkening.
const byte kLit = (75 * kGrey + 45900) / 255;
// In integer arithmetic (75 * 100 + 45900) / 255 = 209 and (75 * 209 + 45900) / 255 = 241, while
// darkening gives 2 * 100 / 5 = 40. The four greys 40, 100, 209 and 241 are distinct, so a value
// names its history.
const byte kLitTwice = (75 * kLit + 45900) / 255;
const byte kDark = 2 * kGrey / 5;

// Owns its surface: the constructor creates the pixels and the destructor frees them, so helpers
// take a Picture by reference.
struct Picture {
	Surface s;
	Picture(int w, int h, const PixelFormat &f = kXRGB) {
		s.create((int16)w, (int16)h, f);
		// A palette picture gets the varying pattern x ^ y instead of one grey, so a stray write
		// of a fixed index shows up when bytes are compared.
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x)
				s.setPixel(x, y, f.isCLUT8() ? (uint32)(x ^ y) : f.RGBToColor(kGrey, kGrey, kGrey));
	}
	~Picture() { s.free(); }
	// One channel is enough, as the fill and the expected highlights are greys with equal
	// components.
	byte red(int x, int y) const {
		byte r, g, b;
		s.format.colorToRGB(s.getPixel(x, y), r, g, b);
		return r;
	}
	// The smallest rectangle holding every pixel that is no longer the background grey.
	Common::Rect changed() const {
		// The bounds start inverted, and r stays -1 if no pixel differs, which yields the empty
		// rectangle. The 1 added at the end makes right and bottom exclusive: a lone changed pixel
		// at (4, 7) gives (4, 7, 5, 8).
		int l = s.w, t = s.h, r = -1, b = -1;
		for (int y = 0; y < s.h; ++y)
			for (int x = 0; x < s.w; ++x)
				if (red(x, y) != kGrey) {
					l = std::min(l, x);
					t = std::min(t, y);
					r = std::max(r, x);
					b = std::max(b, y);
				}
		return r < 0 ? Common::Rect() : Common::Rect((int16)l, (int16)t, (int16)(r + 1), (int16)(b + 1));
	}
};

Common::Array<HotspotInfo> spots(std::initializer_list<std::pair<Common::Point, const char *>> list) {
	Common::Array<HotspotInfo> out;
	for (const auto &p : list) {
		HotspotInfo h;
		h.position = p.first;
		h.text = Common::U32String(p.second);
		out.push_back(h);
	}
	return out;
}

TEST(HotspotOverlay, MetricsFollowTheScale) {
	struct Case {
		int gameWidth, outWidth;
		float scale;
		int marker, radius, line;
	} cases[] = {
	    {320, 320, 1.0f, 10, 3, 1},
	    {320, 640, 2.0f, 20, 6, 2},
	    {320, 160, 0.5f, 5, 1, 1},
	    {320, 32, 0.1f, 2, 1, 1},
	};
	for (const Case &c : cases) {
		Picture p(c.outWidth, 50);
		HotspotOverlay o;
		// The scale follows the widths: 640 / 320 = 2, whatever the heights 200 and 50 say. Sizes
		// are cut to whole pixels and then held to a floor, so at 0.1 the marker's 10 * 0.1 = 1
		// becomes 2, and the radius and line width become 1.
		o.draw(&p.s, spots({{{1, 1}, ""}}), c.gameWidth, 200, c.outWidth, 50, kXRGB, 0, false);
		EXPECT_FLOAT_EQ(o.getScale(), c.scale) << c.outWidth;
		EXPECT_EQ(o.getMarkerSize(), c.marker) << c.outWidth;
		EXPECT_EQ(o.getDotRadius(), c.radius) << c.outWidth;
		EXPECT_EQ(o.getLineWidth(), c.line) << c.outWidth;
	}
}

// Each pixel's expected number of highlights, against the picture.
void expectHighlights(const Picture &p, const std::function<int(int, int)> &count) {
	// Indexed by the number of highlights, so count() has to return 0, 1 or 2.
	const byte values[3] = {kGrey, kLit, kLitTwice};
	int wrong = 0;
	for (int y = 0; y < p.s.h; ++y)
		for (int x = 0; x < p.s.w; ++x) {
			const int n = count(x, y);
			// The counter moves on for mismatches alone and stops the output after five, so a
			// shifted marker does not print thousands of failures.
			if (p.red(x, y) != values[n] && wrong++ < 5)
				ADD_FAILURE() << "pixel " << x << "," << y << " should be highlighted " << n << " times";
		}
}

TEST(HotspotOverlay, MarkersAtScaleTwo) {
	// 320 x 200 on 640 x 400: (100, 50) is marked at (200, 100), strokes 3 pixels thick.
	{
		Picture p(640, 400);
		HotspotOverlay().draw(&p.s, spots({{{100, 50}, ""}}), 320, 200, 640, 400, kXRGB, 0, false);
		expectHighlights(p, [](int x, int y) {
			const int dx = std::abs(x - 200), dy = std::abs(y - 100);
			// Both strokes cover the 3 x 3 pixels around the centre, where the sum is 2. The arms
			// reach 9 pixels, one short of half the marker size.
			return (dx <= 9 && dy <= 1) + (dy <= 9 && dx <= 1);
		});
	}
	{
		Picture p(640, 400);
		HotspotOverlay().draw(&p.s, spots({{{100, 50}, ""}}), 320, 200, 640, 400, kXRGB, 1, false);
		// Square of side 20 from (190, 90); horizontal edges on rows 89..91 and 108..110.
		expectHighlights(p, [](int x, int y) {
			const bool rowEdge = (std::abs(y - 90) <= 1 || std::abs(y - 109) <= 1) && x >= 190 && x <= 209;
			// The columns start one row inside the outer edge, so they still share some pixels
			// with the rows: (190, 91) is lit twice, (189, 91) once and (189, 90) not at all.
			const bool colEdge = (std::abs(x - 190) <= 1 || std::abs(x - 209) <= 1) && y >= 91 && y <= 108;
			return (int)rowEdge + (int)colEdge;
		});
	}
	{
		Picture p(640, 400);
		HotspotOverlay().draw(&p.s, spots({{{100, 50}, ""}}), 320, 200, 640, 400, kXRGB, 2, false);
		expectHighlights(p, [](int x, int y) {
			const float dx = (float)(x - 200), dy = (float)(y - 100);
			// The rounded distance must stay below the radius: (3, 4) from the centre is 5 away
			// and lit, while (4, 4) is 5.66, rounds to 6 and stays grey.
			return std::abs(x - 200) <= 6 && std::abs(y - 100) <= 6 && (int)(sqrtf(dx * dx + dy * dy) + 0.5f) < 6;
		});
	}
}

TEST(HotspotOverlay, SmallScalesKeepTheFloors) {
	// At 0.5 the dot is the centre pixel alone; at 1 the cross centre is lit twice.
	Picture half(160, 100);
	HotspotOverlay().draw(&half.s, spots({{{100, 50}, ""}}), 320, 200, 160, 100, kXRGB, 2, false);
	expectHighlights(half, [](int x, int y) { return x == 50 && y == 25; });

	Picture one(320, 200);
	HotspotOverlay().draw(&one.s, spots({{{100, 50}, ""}}), 320, 200, 320, 200, kXRGB, 0, false);
	EXPECT_EQ(one.red(100, 50), kLitTwice);
	// A marker of size 10 has arms of 10 / 2 - 1 = 4 pixels, so column 104 is the last one lit.
	EXPECT_EQ(one.red(104, 50), kLit);
	EXPECT_EQ(one.red(105, 50), kGrey);

	// At 0.1 the cross has arms of length 0: its one pixel is lit twice.
	Picture tenth(32, 20);
	HotspotOverlay().draw(&tenth.s, spots({{{100, 50}, ""}}), 320, 200, 32, 20, kXRGB, 0, false);
	expectHighlights(tenth, [](int x, int y) { return x == 10 && y == 5 ? 2 : 0; });
}

struct LabelCase {
	const char *name;
	int gameW, gameH, outW, outH;
	Common::Point at;
	// The expected box from the text's scaled width and height and the hotspot's overlay position.
	std::function<Common::Rect(int lw, int lh, int x, int y)> box;
};

TEST(HotspotOverlay, LabelsArePlacedBesideTheMarkerAndKeptOnScreen) {
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kUsageGUI);
	ASSERT_NE(font, nullptr);
	const Common::U32String text("Door");
	const int tw = font->getStringWidth(text), fh = font->getFontHeight();
	ASSERT_GT(tw, 0);
	// The label box is lh + 4 rows high at scale one. A font taller than 4 therefore gives at
	// least 9 rows, more than the 6 of the last case.
	ASSERT_GT(fh, 4);
	const LabelCase cases[] = {
	    {"right of the marker",
	     320,
	     200,
	     320,
	     200,
	     {100, 50},
	     [](int lw, int lh, int x, int y) {
		     // Half the marker (5) and a gap of 8 separate the text from the hotspot, even when no
		     // marker is drawn. For x = 100 the text starts at 113 and its box at 109.
		     const int left = x + 5 + 8, top = y - lh / 2;
		     return Common::Rect(left - 4, top - 2, left + lw + 4, top + lh + 2);
	     }},
	    {"at scale two: gap 16, margins 8 and 4",
	     320,
	     200,
	     640,
	     400,
	     {100, 50},
	     [](int lw, int lh, int x, int y) {
		     const int left = x + 10 + 16, top = y - lh / 2;
		     return Common::Rect(left - 8, top - 4, left + lw + 8, top + lh + 4);
	     }},
	    {"near the right edge it moves left",
	     320,
	     200,
	     320,
	     200,
	     {310, 50},
	     [](int lw, int lh, int x, int y) {
		     // On the right the text would start at 310 + 13 = 323, outside the 320 columns, so it
		     // ends at 297 instead.
		     const int right = x - 5 - 8, top = y - lh / 2;
		     return Common::Rect(right - lw - 4, top - 2, right + 4, top + lh + 2);
	     }},
	    {"near the bottom it rises",
	     320,
	     200,
	     320,
	     200,
	     {100, 198},
	     [](int lw, int lh, int x, int) {
		     // The text moves up until the box's lower margin of 2 rows ends exactly at row 200.
		     const int left = x + 5 + 8, top = 200 - 2 - lh;
		     return Common::Rect(left - 4, top - 2, left + lw + 4, 200);
	     }},
	    {"taller than the overlay it is pinned to the top",
	     320,
	     6,
	     320,
	     6,
	     {100, 3},
	     [](int lw, int, int x, int) {
		     const int left = x + 5 + 8;
		     // The box runs from row 0 past the bottom; the picture clips it.
		     return Common::Rect(left - 4, 0, left + lw + 4, 6);
	     }},
	};
	for (const LabelCase &c : cases) {
		SCOPED_TRACE(c.name);
		Picture p(c.outW, c.outH);
		HotspotOverlay o;
		// Kind 7 draws no marker, so everything that changes belongs to the label.
		o.draw(&p.s, spots({{c.at, "Door"}}), c.gameW, c.gameH, c.outW, c.outH, kXRGB, 7, true);
		const float s = o.getScale();
		const int lw = (int)(tw * s), lh = (int)(fh * s);
		// The two axes are scaled separately: x by the width ratio that getScale() returns, y by
		// the ratio of the heights.
		const int x = (int)(c.at.x * s), y = (int)((float)c.outH / c.gameH * c.at.y);
		const Common::Rect box = c.box(lw, lh, x, y);
		// The frame's strokes are centred on the box's edge pixels.
		const int spread = o.getLineWidth() - 1;
		Common::Rect want(box.left - spread, box.top - spread, box.right + spread, box.bottom + spread);
		want.clip(Common::Rect(p.s.w, p.s.h));
		EXPECT_EQ(p.changed(), want);
		// The frame is lit, the inside darkened, and the text white.
		EXPECT_EQ(p.red(box.left, std::min(box.top + box.bottom, 2 * p.s.h - 1) / 2), kLit);
		int dark = 0, white = 0;
		// Counting starts one pixel inside the changed area. Lit frame pixels met there are
		// neither dark nor white, so they add to neither count.
		for (int yy = want.top + 1; yy < want.bottom - 1; ++yy)
			for (int xx = want.left + 1; xx < want.right - 1; ++xx) {
				dark += p.red(xx, yy) == kDark;
				white += p.s.getPixel(xx, yy) == kXRGB.ARGBToColor(255, 255, 255, 255);
			}
		EXPECT_GT(dark, 0);
		EXPECT_GT(white, 0);
	}
}

TEST(HotspotOverlay, EmptyTextGivesAMarkerOnly) {
	Picture p(320, 200);
	HotspotOverlay().draw(&p.s, spots({{{100, 50}, ""}}), 320, 200, 320, 200, kXRGB, 1, true);
	EXPECT_EQ(p.changed(), Common::Rect(95, 45, 105, 55));
}

TEST(HotspotOverlay, UntouchedTargets) {
	struct Case {
		const char *name;
		PixelFormat format;
		int gameW, gameH;
		bool empty;
	} cases[] = {
	    {"palette target", PixelFormat::createFormatCLUT8(), 320, 200, false},
	    {"game width 0", kXRGB, 0, 200, false},
	    {"game height 0", kXRGB, 320, 0, false},
	    {"no hotspots", kXRGB, 320, 200, true},
	};
	for (const Case &c : cases) {
		Picture p(320, 200, c.format);
		// Filled in the same way as p and never drawn on, this is the reference for the byte
		// comparison.
		Picture before(320, 200, c.format);
		HotspotOverlay o;
		o.draw(&p.s, c.empty ? Common::Array<HotspotInfo>() : spots({{{100, 50}, "Door"}, {{0, 0}, ""}}), c.gameW,
		       c.gameH, 320, 200, c.format, 0, true);
		EXPECT_EQ(memcmp(p.s.getPixels(), before.s.getPixels(), (size_t)p.s.pitch * p.s.h), 0) << c.name;
	}
	// There is no picture to inspect here: the call passes if it returns.
	HotspotOverlay().draw(nullptr, spots({{{1, 1}, "x"}}), 320, 200, 320, 200, kXRGB, 0, true);
}

TEST(HotspotOverlay, MarkersAndLabelsAtTheEdgesStayInside) {
	// Hotspots on and past every edge of a small 16-bit picture; the sanitizers watch the writes.
	const PixelFormat rgb565 = PixelFormat::createFormatRGB565();
	for (int kind = 0; kind < 3; ++kind) {
		Picture p(40, 30, rgb565);
		// Game coordinates double here, so (39, 29) lands at (78, 58), outside 40 x 30. The last
		// hotspot scales to (-65536, 65534), which no longer fits in 16 bits.
		HotspotOverlay().draw(&p.s,
		                      spots({{{0, 0}, "Top left"},
		                             {{39, 29}, "Bottom right"},
		                             {{-5, 10}, "Off the left"},
		                             {{20, 400}, "Far below"},
		                             {{-32768, 32767}, "Far away"}}),
		                      20, 15, 40, 30, rgb565, kind, true);
		EXPECT_NE(p.changed().width(), 0);
	}
	// Black highlighted in RGB565: 180 of each channel, packed.
	Picture black(4, 4, rgb565);
	black.s.fillRect(Common::Rect(4, 4), 0);
	HotspotOverlay().draw(&black.s, spots({{{1, 1}, ""}}), 4, 4, 4, 4, rgb565, 2, false);
	EXPECT_EQ(black.s.getPixel(1, 1), rgb565.RGBToColor(180, 180, 180));
	// At scale one the radius is 3. This pixel is 2 columns and 2 rows from the centre, a distance
	// of 2.83 that rounds to 3, so it lies just outside the dot.
	EXPECT_EQ(black.s.getPixel(3, 3), 0u);
}

} // namespace
