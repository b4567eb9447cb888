// The drawing side of the Japanese fonts: modes, limits, fat print, flipping and metrics, on
// a font whose glyphs the tests set.

#include "graphics/sjis.h"

#include "graphics/surface.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const uint16 kWide = 0x4F88; // lead 0x88, trail 0x4F
const uint16 kHalf = 0x41;   // 'A'
// No test stores a glyph for this code, so the lookup in TestFont returns null. The warning prints
// its low byte first, as 81 40.
const uint16 kMissing = 0x4081;

// Supplies only glyphs, size and feature bits; the drawing under test runs in the base class. The
// defaults give a 16 x 16 font with feature bits 0 to 5 set.
class TestFont : public Graphics::FontSJISBase {
public:
	explicit TestFont(int features = 0x3F, int width = 16, int height = 16, uint8 rowStartMask = 0)
	    : _features(features) {
		_width = width;
		_height = height;
		_rowStartMask = rowStartMask;
	}
	bool loadData() override { return true; }
	// The pointer leads into the vector held by the map, so it is valid only until that code gets
	// another glyph or the font is destroyed.
	const uint8 *getGlyphData(uint16 ch) const override {
		auto it = _glyphs.find(ch);
		return it == _glyphs.end() ? nullptr : it->second.data();
	}
	// The mask decides what the base class accepts: 0x0D, for one, makes it refuse mode 1,
	// flipping and fat print.
	bool supportsFeature(int feature) const override { return (feature & _features) != 0; }

	// Sets the glyph from rows of '#' (ink) and '.', in the usual byte-per-row layout.
	void setGlyph(uint16 ch, const std::vector<std::string> &rows) {
		const int w = isHalfWidth(ch) ? 8 : _width;
		const int rowBytes = (w + 7) / 8;
		// Room for 16 rows of 2 bytes, blank at first, so short or absent rows need no padding. In
		// a wide glyph, '#' at column 4 of row 3 sets 0x80 >> 4 = 0x08 in byte 3 * 2 + 0 = 6.
		std::vector<uint8> bytes(32, 0);
		for (size_t y = 0; y < rows.size(); ++y)
			for (size_t x = 0; x < rows[y].size(); ++x)
				if (rows[y][x] == '#')
					bytes[y * rowBytes + x / 8] |= (uint8)(0x80 >> (x % 8));
		_glyphs[ch] = bytes;
	}
	void setRawGlyph(uint16 ch, const std::vector<uint8> &bytes) { _glyphs[ch] = bytes; }

private:
	int _features;
	std::map<uint16, std::vector<uint8>> _glyphs;
};

// Turns (x, y) positions into rows of text, so that a failed comparison shows a picture. Positions
// must lie within w x h, as the strings are indexed without a check.
std::vector<std::string> pixelRows(const std::set<std::pair<int, int>> &pixels, int w, int h) {
	std::vector<std::string> rows(h, std::string(w, '.'));
	for (auto p : pixels)
		rows[p.second][p.first] = '#';
	return rows;
}

// A 1-byte canvas with a margin of 2 pixels around the cell, so that writes outside the cell
// (the left shadow, or a fault) show. Pixels are read back as '.', '#' (c1) and 'o' (c2).
class Canvas {
public:
	static const int kMargin = 2;
	Canvas(int w = 20, int h = 20) : _w(w + 2 * kMargin), _h(h + 2 * kMargin), _px(_w * _h, 0) {}

	void draw(Graphics::FontSJIS &font, uint16 ch, int maxW = -1, int maxH = -1) {
		// The font gets the address of the cell's origin: at the default width of 24 that is byte
		// 2 * 24 + 2 = 50. The pitch is in bytes and equals _w only because a pixel is 1 byte.
		font.drawChar(&_px[kMargin * _w + kMargin], ch, _w, 1, '#', 'o', maxW, maxH);
	}
	// The pixel at (x, y) of the cell (x and y may be negative down to -kMargin).
	char at(int x, int y) const {
		const uint8 v = _px[(y + kMargin) * _w + x + kMargin];
		return v ? (char)v : '.';
	}
	// The margin is scanned too, so a stray pixel there adds an entry and breaks an exact
	// comparison.
	std::map<std::pair<int, int>, char> written() const {
		std::map<std::pair<int, int>, char> out;
		for (int y = -kMargin; y < _h - kMargin; ++y)
			for (int x = -kMargin; x < _w - kMargin; ++x)
				if (at(x, y) != '.')
					out[{x, y}] = at(x, y);
		return out;
	}

private:
	// _w and _h must stay declared before _px, whose initial size is computed from them.
	int _w, _h;
	std::vector<uint8> _px;
};

using Pixels = std::map<std::pair<int, int>, char>;

// Each case starts from one ink pixel at (4, 3). The outline needs a border on every side and so
// moves the glyph by (1, 1); the shadows leave it in place. Modes 2 and 5 give equal pixels here,
// and mode 4 lacks the diagonal one.
TEST(SjisDrawing, EachModeDrawsItsBorderAndShadowsAroundOnePixel) {
	struct Case {
		int mode;
		Pixels expected;
	};
	const Case cases[] = {
	    {0, {{{4, 3}, '#'}}},
	    {1,
	     {{{4, 3}, 'o'},
	      {{5, 3}, 'o'},
	      {{6, 3}, 'o'},
	      {{4, 4}, 'o'},
	      {{5, 4}, '#'},
	      {{6, 4}, 'o'},
	      {{4, 5}, 'o'},
	      {{5, 5}, 'o'},
	      {{6, 5}, 'o'}}},
	    {2, {{{4, 3}, '#'}, {{5, 3}, 'o'}, {{4, 4}, 'o'}, {{5, 4}, 'o'}}},
	    {3, {{{4, 3}, '#'}, {{3, 3}, 'o'}, {{4, 4}, 'o'}, {{3, 4}, 'o'}}},
	    {4, {{{4, 3}, '#'}, {{5, 3}, 'o'}, {{4, 4}, 'o'}}},
	    {5, {{{4, 3}, '#'}, {{5, 3}, 'o'}, {{4, 4}, 'o'}, {{5, 4}, 'o'}}},
	};
	for (const Case &c : cases) {
		TestFont font;
		font.setGlyph(kWide, {"", "", "", "....#"});
		font.setDrawingMode(c.mode);
		Canvas canvas;
		canvas.draw(font, kWide);
		EXPECT_EQ(canvas.written(), c.expected) << "mode " << c.mode;
	}
}

// A caller that passes a raw pointer in mode 3 must have a writable column to the left of the
// cell, because ink in column 0 puts shadow at x = -1.
TEST(SjisDrawing, ShadowsOfTheLeftColumnReachOneColumnLeftOfTheCell) {
	TestFont font;
	font.setGlyph(kWide, {"#"});
	font.setDrawingMode(3);
	Canvas canvas;
	canvas.draw(font, kWide);
	EXPECT_EQ(canvas.written(), (Pixels{{{0, 0}, '#'}, {{-1, 0}, 'o'}, {{0, 1}, 'o'}, {{-1, 1}, 'o'}}));
}

TEST(SjisDrawing, MetricsFollowTheMode) {
	struct Case {
		int mode;
		uint height, wide, half;
	};
	// The outline adds 2 pixels, one per side, and each shadow mode adds 1: a half-width character
	// grows from 8 to 10 or to 9.
	const Case cases[] = {{0, 16, 16, 8}, {1, 18, 18, 10}, {2, 17, 17, 9},
	                      {3, 17, 17, 9}, {4, 17, 17, 9},  {5, 17, 17, 9}};
	for (const Case &c : cases) {
		TestFont font;
		font.setDrawingMode(c.mode);
		EXPECT_EQ(font.getFontHeight(), c.height) << c.mode;
		EXPECT_EQ(font.getWideCharWidth(), c.wide) << c.mode;
		EXPECT_EQ(font.getCharWidth(kWide), c.wide) << c.mode;
		EXPECT_EQ(font.getCharWidth(kHalf), c.half) << c.mode;
		EXPECT_EQ(font.getCharWidth(0xB1), c.half) << "half-width katakana, mode " << c.mode;
	}
	TestFont twelve(0x0F, 12, 12);
	twelve.setDrawingMode(2);
	EXPECT_EQ(twelve.getFontHeight(), 13u);
	EXPECT_EQ(twelve.getCharWidth(kWide), 13u);
}

TEST(SjisDrawing, OutlineOfAFullGlyphCovers18By18) {
	TestFont font;
	font.setGlyph(kWide, std::vector<std::string>(16, std::string(16, '#')));
	font.setDrawingMode(1);
	Canvas canvas;
	canvas.draw(font, kWide);
	const Pixels px = canvas.written();
	EXPECT_EQ(px.size(), 18u * 18u);
	for (auto &p : px) {
		const bool inner = p.first.first >= 1 && p.first.first <= 16 && p.first.second >= 1 && p.first.second <= 16;
		EXPECT_EQ(p.second, inner ? '#' : 'o') << p.first.first << "," << p.first.second;
	}
}

// A glyph with ink everywhere but a diagonal, so that cut columns would show.
std::vector<std::string> busyGlyph() {
	std::vector<std::string> rows;
	for (int y = 0; y < 16; ++y) {
		std::string r(16, '#');
		// The gap moves one column per row, so a drawing shifted sideways differs as well.
		r[y] = '.';
		rows.push_back(r);
	}
	return rows;
}

TEST(SjisDrawing, WidthLimitCutsPlainGlyphExactly) {
	TestFont font;
	font.setGlyph(kWide, busyGlyph());
	Canvas full, cut;
	full.draw(font, kWide);
	cut.draw(font, kWide, 10);
	Pixels expected;
	for (auto &p : full.written())
		if (p.first.first < 10)
			expected.insert(p);
	EXPECT_EQ(cut.written(), expected);
}

TEST(SjisDrawing, OutlineCutAtTheGlyphWidthDropsBothBorderColumns) {
	TestFont font;
	font.setGlyph(kWide, std::vector<std::string>(16, std::string(16, '#')));
	font.setDrawingMode(1);
	Canvas canvas;
	// The limit counts output columns, border included. Of the 18 that the outline needs, 0 to 15
	// remain: the left border and 15 glyph columns. Column 16, the glyph's last, and 17, the right
	// border, are lost. The height is unlimited, so 16 x 18 pixels are left.
	canvas.draw(font, kWide, 16);
	const Pixels px = canvas.written();
	for (int y = 0; y < 18; ++y) {
		EXPECT_EQ(canvas.at(0, y), 'o') << y;
		EXPECT_EQ(canvas.at(16, y), '.') << y;
		EXPECT_EQ(canvas.at(17, y), '.') << y;
	}
	// The glyph at (1, 1) over 15 columns.
	for (int x = 1; x <= 15; ++x)
		EXPECT_EQ(canvas.at(x, 8), '#') << x;
	EXPECT_EQ(px.size(), 16u * 18u);
}

TEST(SjisDrawing, NothingIsWrittenAtOrBeyondTheLimits) {
	const std::pair<int, int> limits[] = {{16, 16}, {17, 17}, {10, -1}, {-1, 7}, {5, 5}, {2, 2}};
	for (int mode = 0; mode <= 5; ++mode) {
		for (auto lim : limits) {
			TestFont font;
			font.setGlyph(kWide, busyGlyph());
			font.setGlyph(kHalf, busyGlyph());
			font.setDrawingMode(mode);
			for (uint16 ch : {kWide, kHalf}) {
				Canvas canvas;
				canvas.draw(font, ch, lim.first, lim.second);
				const Pixels px = canvas.written();
				// An empty drawing would otherwise pass, as the loop below would have nothing to
				// check. Only the right and lower bounds are tested, since the shadow of mode 3
				// may still reach x = -1.
				EXPECT_FALSE(px.empty());
				for (auto &p : px) {
					EXPECT_TRUE(lim.first == -1 || p.first.first < lim.first)
					    << "mode " << mode << " maxW " << lim.first << " x " << p.first.first;
					EXPECT_TRUE(lim.second == -1 || p.first.second < lim.second)
					    << "mode " << mode << " maxH " << lim.second << " y " << p.first.second;
				}
			}
		}
	}
}

TEST(SjisDrawing, ZeroOrNegativeLimitsDrawNothing) {
	TestFont font;
	font.setGlyph(kWide, busyGlyph());
	font.setDrawingMode(1);
	// Only -1 lifts a limit; -5 leaves no room, just as 0 does. One such limit is enough to
	// suppress the glyph, whatever the other allows.
	for (auto lim : {std::make_pair(0, -1), std::make_pair(-1, 0), std::make_pair(-5, 16)}) {
		Canvas canvas;
		canvas.draw(font, kWide, lim.first, lim.second);
		EXPECT_THAT(canvas.written(), IsEmpty()) << lim.first << "," << lim.second;
	}
}

TEST(SjisDrawing, FatPrintWidensByOnePixelToTheRight) {
	struct Case {
		uint16 ch;
		std::string row, fat;
	};
	// In the first case the ink spreads from column 7 to 8, across a byte boundary of the stored
	// row. In the last, each gap is filled by the ink to its left.
	const Case cases[] = {
	    {kWide, "......##", "......###"},
	    {kWide, "..............##", "..............##"}, // the shift out of the right edge is lost
	    {kHalf, "..##", "..###"},
	    {kHalf, "#.#.#.#.", "########"},
	};
	for (const Case &c : cases) {
		TestFont font;
		font.setGlyph(c.ch, std::vector<std::string>(16, c.row));
		font.toggleFatPrint(true);
		Canvas canvas;
		canvas.draw(font, c.ch);
		std::set<std::pair<int, int>> expected;
		for (int y = 0; y < 16; ++y)
			for (size_t x = 0; x < c.fat.size(); ++x)
				if (c.fat[x] == '#')
					expected.insert({(int)x, y});
		std::set<std::pair<int, int>> got;
		for (auto &p : canvas.written())
			got.insert(p.first);
		EXPECT_EQ(pixelRows(got, 16, 16), pixelRows(expected, 16, 16)) << c.row;
	}
}

TEST(SjisDrawing, FlippedDrawingTurnsTheGlyphHalfARound) {
	struct Case {
		uint16 ch;
		bool fat;
		Pixels expected;
	};
	// The fat case proves the order: (0, 0) widens to (1, 0), then both turn. If the turn came
	// first, the pixel would sit at (15, 15) and its widening would be lost at the right edge.
	const Case cases[] = {
	    {kWide, false, {{{15, 15}, '#'}}},
	    {kHalf, false, {{{7, 15}, '#'}}},
	    // Fat print comes first, then the turn.
	    {kWide, true, {{{15, 15}, '#'}, {{14, 15}, '#'}}},
	};
	for (const Case &c : cases) {
		TestFont font;
		font.setGlyph(c.ch, {"#"});
		font.toggleFlippedMode(true);
		font.toggleFatPrint(c.fat);
		Canvas canvas;
		canvas.draw(font, c.ch);
		EXPECT_EQ(canvas.written(), c.expected) << c.ch << " fat " << c.fat;
	}
	// Turned off again, the glyph is as stored.
	TestFont font;
	font.setGlyph(kWide, {"#"});
	font.toggleFlippedMode(true);
	font.toggleFlippedMode(false);
	Canvas canvas;
	canvas.draw(font, kWide);
	EXPECT_EQ(canvas.written(), (Pixels{{{0, 0}, '#'}}));
}

TEST(SjisDrawing, TwelveBitRowsOfThePCEngineFontAreDecoded) {
	// Row y starts at bit 12 * y: rows 0 and 1 share byte 1.
	TestFont font(0x0D, 12, 12, 4);
	// 12 rows of 12 bits make 144 bits, or 18 bytes without padding. setGlyph() cannot build this,
	// because it starts every row on a new byte.
	std::vector<uint8> glyph(18, 0);
	glyph[0] = 0x80; // (0, 0)
	// In binary 0001 1000: the upper four bits end row 0 at column 11, the lower four begin row 1
	// at column 0.
	glyph[1] = 0x18; // (11, 0) and (0, 1)
	glyph[2] = 0x01; // (11, 1)
	font.setRawGlyph(kWide, glyph);
	Canvas canvas;
	canvas.draw(font, kWide);
	EXPECT_EQ(canvas.written(), (Pixels{{{0, 0}, '#'}, {{11, 0}, '#'}, {{0, 1}, '#'}, {{11, 1}, '#'}}));
}

TEST(SjisDrawing, UnsupportedModesAndFlagsWarnAndKeepTheState) {
	TestSupport::LogCapture log;
	TestFont font(0x0D); // modes 0, 2 and 3, as the PC Engine font
	font.setGlyph(kWide, {"#"});
	font.setDrawingMode(2);
	font.setDrawingMode(1);
	// Numbers outside the mode range get the same warning as a known mode that the font lacks.
	font.setDrawingMode(7);
	font.setDrawingMode(-1);
	font.toggleFlippedMode(true);
	font.toggleFatPrint(true);
	EXPECT_THAT(log.warnings(),
	            ElementsAre("Unsupported drawing mode selected", "Unsupported drawing mode selected",
	                        "Unsupported drawing mode selected", "Flipped mode unsupported by this font",
	                        "Fat print unsupported by this font"));
	// 16 + 1 means mode 2 is still set; the outline would give 18. The pixels below clear the
	// flags too: flipping would have moved the ink to (15, 15), and fat print would have inked (1,
	// 0).
	EXPECT_EQ(font.getFontHeight(), 17u);
	Canvas canvas;
	canvas.draw(font, kWide);
	EXPECT_EQ(canvas.written(), (Pixels{{{0, 0}, '#'}, {{1, 0}, 'o'}, {{0, 1}, 'o'}, {{1, 1}, 'o'}}));
}

TEST(SjisDrawing, MissingGlyphWarnsWithItsBytesAndDrawsNothing) {
	TestSupport::LogCapture log;
	TestFont font;
	Canvas canvas;
	canvas.draw(font, kMissing);
	EXPECT_THAT(canvas.written(), IsEmpty());
	EXPECT_THAT(log.warnings(), ElementsAre("FontSJISBase::drawChar: Font does not offer data for 81 40"));
}

TEST(SjisDrawing, TwoBytePixelsTakeTheLow16BitsOfTheColours) {
	TestFont font;
	font.setGlyph(kWide, {"#"});
	font.setDrawingMode(4);
	std::vector<uint16> px(20 * 20, 0);
	// The pitch is 20 pixels of 2 bytes, so px[20] lies directly below px[0]. Both colours have a
	// bit above the low 16 that must be dropped: 0x1F801 is stored as 0xF801.
	font.drawChar(px.data(), kWide, 40, 2, 0x1F801u, 0x2ABCDu, -1, -1);
	EXPECT_EQ(px[0], 0xF801);
	EXPECT_EQ(px[1], 0xABCD);
	EXPECT_EQ(px[20], 0xABCD);
	EXPECT_EQ(std::count(px.begin(), px.end(), 0), 20 * 20 - 3);
}

TEST(SjisDrawingDeathTest, FourBytePixelsEndTheProgram) {
	TestFont font;
	font.setGlyph(kWide, {"#"});
	std::vector<uint32> px(16 * 16, 0);
	EXPECT_DEATH(font.drawChar(px.data(), kWide, 64, 4, 1, 2, -1, -1), "FontSJISBase::drawChar: unsupported bpp: 4");
}

TEST(SjisDrawing, SurfaceFormStaysInsideTheSurface) {
	TestFont font;
	font.setGlyph(kWide, std::vector<std::string>(16, std::string(16, '#')));
	font.setDrawingMode(3);
	Graphics::Surface s;
	s.create(24, 20, Graphics::PixelFormat::createFormatCLUT8());
	// Mode 3 at x = 0 would put its shadow in column -1, which in memory is the end of the row
	// above. Starting at y = 10, only 10 of the 16 rows fit.
	font.drawChar(s, kWide, 0, 10, 7, 9);
	const uint8 *p = (const uint8 *)s.getPixels();
	// Nothing left of column 0: the previous row's end stays untouched.
	EXPECT_EQ(p[9 * s.pitch + 23], 0);
	EXPECT_EQ(p[10 * s.pitch + 0], 7);
	// Cut at the bottom edge: rows 10..19 only, shadow included.
	for (int x = 0; x < 17; ++x)
		EXPECT_EQ(p[19 * s.pitch + x], x < 16 ? 7 : 0) << x;
	// At the right edge, cut at the surface's width.
	font.setDrawingMode(2);
	font.drawChar(s, kWide, 12, 0, 5, 6);
	EXPECT_EQ(p[0 * s.pitch + 23], 5);
	EXPECT_EQ(p[0 * s.pitch + 11], 0);
	// Outside the surface, nothing is drawn.
	font.drawChar(s, kWide, 24, 0, 1, 1);
	// A negative start is refused as a whole, not clipped; otherwise the glyph's second column
	// would land on (0, 0).
	font.drawChar(s, kWide, -1, 0, 1, 1);
	EXPECT_EQ(p[0], 0);
	s.free();
}

} // namespace
