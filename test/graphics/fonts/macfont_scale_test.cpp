// Scaling Macintosh fonts and applying the text styles: the strike layout each style makes,
// the glyph images of the style steps, and the refusals.
#include "graphics/fonts/macfont.h"

#include "common/memstream.h"
#include "glyph_canvas.h"
#include "graphics/surface.h"
#include "macfont_writer.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Graphics;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

MacFontWriter::Glyph glyph(std::vector<std::string> rows, int width, int offset) {
	MacFontWriter::Glyph g;
	g.rows = std::move(rows);
	g.width = width;
	g.offset = offset;
	return g;
}

std::unique_ptr<MacFONTFont> loaded(const MacFontWriter::Nfnt &f, int size = 12) {
	const std::string bytes = MacFontWriter::writeNfnt(f);
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	std::unique_ptr<MacFONTFont> font(new MacFONTFont());
	if (!font->loadFont(stream, nullptr, size, 0))
		font.reset();
	return font;
}

// 'A' 3 wide, 'B' 5 wide reaching one pixel left of the pen, a 2-wide missing-character glyph;
// six rows, ascent 4.
MacFontWriter::Nfnt sourceFont() {
	MacFontWriter::Nfnt f;
	f.firstChar = 'A';
	f.lastChar = 'B';
	f.widMax = 5;
	f.kernMax = -1;
	f.fRectWidth = 5;
	f.fRectHeight = 6;
	f.ascent = 4;
	f.descent = 2;
	f.leading = 1;
	f.glyphs.push_back(glyph({".#.", "#.#", "###", "#.#", "...", "..."}, 3, 1));
	f.glyphs.push_back(glyph({"####.", "#...#", "####.", "#...#", "####.", "....."}, 5, 0));
	f.missingGlyph = glyph({"##", "##", "##", "##", "..", ".."}, 2, 1);
	return f;
}

// One glyph's place in the strike and its metrics: A, B, then the missing-character glyph.
struct Slot {
	int offset, bitmapWidth, width, kerning;
	bool operator==(const Slot &o) const {
		return offset == o.offset && bitmapWidth == o.bitmapWidth && width == o.width && kerning == o.kerning;
	}
};

std::ostream &operator<<(std::ostream &os, const Slot &s) {
	return os << "{" << s.offset << ", " << s.bitmapWidth << ", " << s.width << ", " << s.kerning << "}";
}

std::vector<Slot> slots(const MacFONTFont &font) {
	std::vector<Slot> out;
	const MacFONTdata &d = font.getFontData();
	for (uint32 i = 0; i <= d.glyphs.size(); ++i) {
		const MacGlyph &g = i < d.glyphs.size() ? d.glyphs[i] : d.defaultChar;
		out.push_back({g.bitmapOffset, g.bitmapWidth, g.width, g.kerningOffset});
	}
	return out;
}

TEST(MacFontScale, StylesLayOutTheStrike) {
	std::unique_ptr<MacFONTFont> src = loaded(sourceFont());
	ASSERT_TRUE(src);
	struct Case {
		const char *name;
		int size, slant;
		int height, rowBytes;
		std::vector<Slot> slots;
	} cases[] = {
	    // Each slot is the width and the style's extra columns rounded up to whole bytes.
	    {"plain", 12, 0, 6, 3, {{0, 3, 3, 0}, {8, 5, 5, -1}, {16, 2, 2, 0}}},
	    {"plain twice the size", 24, 0, 12, 4, {{0, 6, 6, 0}, {8, 10, 10, -2}, {24, 4, 4, 0}}},
	    // Bold one column and one advance pixel; italic (H - 1) / 2 columns, kerning - (H - 1) / 4.
	    {"bold italic", 12, kMacFontBold | kMacFontItalic, 6, 3, {{0, 6, 4, -1}, {8, 8, 6, -2}, {16, 5, 3, -1}}},
	    // Outline and shadow two more rows; outline 2 columns, shadow 3, both 4.
	    {"outline", 12, kMacFontOutline, 8, 3, {{0, 5, 4, 0}, {8, 7, 6, -1}, {16, 4, 3, 0}}},
	    {"shadow", 12, kMacFontShadow, 8, 3, {{0, 6, 5, 0}, {8, 8, 7, -1}, {16, 5, 4, 0}}},
	    // B's 9 columns take a second byte.
	    {"outline shadow", 12, kMacFontOutline | kMacFontShadow, 8, 4, {{0, 7, 6, 0}, {8, 9, 8, -1}, {24, 6, 5, 0}}},
	    // Underline keeps the row two below the baseline row inside the strike.
	    {"underline", 12, kMacFontUnderline, 7, 3, {{0, 3, 3, 0}, {8, 5, 5, -1}, {16, 2, 2, 0}}},
	    {"condense", 12, kMacFontCondense, 6, 3, {{0, 3, 2, 0}, {8, 5, 4, -1}, {16, 2, 1, 0}}},
	    {"extend", 12, kMacFontExtend, 6, 3, {{0, 3, 4, 0}, {8, 5, 6, -1}, {16, 2, 3, 0}}},
	};
	for (const Case &c : cases) {
		std::unique_ptr<MacFONTFont> font(MacFONTFont::scaleFont(src.get(), c.size, c.slant));
		ASSERT_TRUE(font) << c.name;
		const MacFONTdata &d = font->getFontData();
		EXPECT_EQ(c.height, d.fRectHeight) << c.name;
		EXPECT_EQ(c.height, d.strikeRows) << c.name;
		EXPECT_EQ((uint32)c.rowBytes, d.rowBytes) << c.name;
		EXPECT_EQ((size_t)c.rowBytes * c.height, d.strike.size()) << c.name;
		EXPECT_THAT(slots(*font), ElementsAreArray(c.slots)) << c.name;
		EXPECT_EQ(c.size, font->getFontSize()) << c.name;
		EXPECT_EQ(c.slant, font->getSlant()) << c.name;
	}
}

TEST(MacFontScale, MetricsFollowTheScale) {
	std::unique_ptr<MacFONTFont> src = loaded(sourceFont());
	std::unique_ptr<MacFONTFont> font(MacFONTFont::scaleFont(src.get(), 18, 0));
	ASSERT_TRUE(font);
	const MacFONTdata &d = font->getFontData();
	EXPECT_EQ(6, font->getFontAscent());
	EXPECT_EQ(3, font->getFontDescent());
	EXPECT_EQ(1, font->getFontLeading());
	EXPECT_EQ(7, font->getMaxCharWidth());
	EXPECT_EQ(9 + 1, font->getFontHeight());
	EXPECT_EQ(-1, d.kernMax);
	EXPECT_EQ('A', d.firstChar);
	EXPECT_EQ('B', d.lastChar);
	EXPECT_EQ(7 + 2 * 'B', d.fRectWidth);
	EXPECT_EQ(7, font->getCharWidth('B'));
	EXPECT_EQ(3, font->getCharWidth(0)) << "the missing-character glyph";
}

std::vector<std::string> drawn(const MacFONTFont &font, uint32 chr, int w, int h, int x = 0) {
	FontTest::Canvas canvas(w, h);
	font.drawChar(&canvas.s, chr, x, 0, 1);
	return canvas.rows();
}

// A font of the one character 'A' and a blank missing-character glyph, as tall as the rows.
std::unique_ptr<MacFONTFont> oneGlyph(std::vector<std::string> rows, int width, int offset, int ascent) {
	MacFontWriter::Nfnt f;
	f.firstChar = f.lastChar = 'A';
	f.fRectHeight = (uint16)rows.size();
	f.ascent = (uint16)ascent;
	f.descent = (uint16)(rows.size() - ascent);
	f.widMax = (uint16)width;
	f.missingGlyph = glyph(std::vector<std::string>(rows.size(), "."), 1, 0);
	f.glyphs.push_back(glyph(std::move(rows), width, offset));
	return loaded(f);
}

TEST(MacFontScale, StyleStepsDrawTheirImages) {
	std::unique_ptr<MacFONTFont> src = loaded(sourceFont());
	struct Case {
		const char *name;
		int size, slant;
		std::vector<std::string> rows; // 'A' drawn at the pen
	} cases[] = {
	    {"plain", 12, 0, {".#....", "#.#...", "###...", "#.#...", "......", "......", "......", "......"}},
	    {"double", 24, 0, {"..##..", "..##..", "##..##", "##..##", "######", "######", "##..##", "##..##"}},
	    {"bold", 12, kMacFontBold, {".##...", "####..", "####..", "####..", "......", "......", "......", "......"}},
	    // Rows shift right by (H - 1 - y) / 2: 2, 2, 1, 1, 0, 0.
	    {"italic",
	     12,
	     kMacFontItalic,
	     {"...#..", "..#.#.", ".###..", ".#.#..", "......", "......", "......", "......"}},
	    // Row 2 below the baseline row (ascent 4) runs across the advance.
	    {"underline",
	     12,
	     kMacFontUnderline,
	     {".#....", "#.#...", "###...", "#.#...", "......", "......", "###...", "......"}},
	};
	for (const Case &c : cases) {
		std::unique_ptr<MacFONTFont> font(MacFONTFont::scaleFont(src.get(), c.size, c.slant));
		ASSERT_TRUE(font) << c.name;
		const int h = (int)c.rows.size();
		std::vector<std::string> rows = drawn(*font, 'A', 6, h);
		EXPECT_EQ(c.rows, rows) << c.name;
	}
}

TEST(MacFontScale, OutlineAndShadowDrawARingPushedRightAndDown) {
	// One ink pixel in the top-left corner.
	std::unique_ptr<MacFONTFont> src = oneGlyph({"#", ".", "."}, 1, 0, 2);
	ASSERT_TRUE(src);
	struct Case {
		const char *name;
		int slant;
		std::vector<std::string> rows;
	} cases[] = {
	    // The ring around the pixel moved one column right, the pixel itself clear.
	    {"outline", kMacFontOutline, {"#.#..", "###..", ".....", ".....", "....."}},
	    // Then one pixel right of each row's last ink and below each column's lowest.
	    {"shadow", kMacFontShadow, {"#.##.", "####.", "####.", ".....", "....."}},
	    {"outline shadow", kMacFontOutline | kMacFontShadow, {"#.###", "#####", "#####", "#####", "....."}},
	};
	for (const Case &c : cases) {
		std::unique_ptr<MacFONTFont> font(MacFONTFont::scaleFont(src.get(), 12, c.slant));
		ASSERT_TRUE(font) << c.name;
		EXPECT_EQ(5, font->getFontData().fRectHeight) << c.name;
		EXPECT_EQ(c.rows, drawn(*font, 'A', 5, 5)) << c.name;
	}
}

TEST(MacFontScale, NinthColumnIsPacked) {
	std::unique_ptr<MacFONTFont> src = oneGlyph({"#########", "#.......#"}, 9, 0, 2);
	ASSERT_TRUE(src);
	std::unique_ptr<MacFONTFont> font(MacFONTFont::scaleFont(src.get(), 12, 0));
	ASSERT_TRUE(font);
	const MacFONTdata &d = font->getFontData();
	EXPECT_EQ(9, d.glyphs[0].bitmapWidth);
	EXPECT_EQ(16, d.defaultChar.bitmapOffset);
	EXPECT_EQ(0xFF, d.strike[0]);
	EXPECT_EQ(0x80, d.strike[1]) << "the ninth column, left-aligned in the second byte";
	EXPECT_EQ(0, d.strike[2]) << "nothing spills into the next slot";
	EXPECT_THAT(drawn(*font, 'A', 10, 2), ElementsAre("#########.", "#.......#."));
}

TEST(MacFontScale, KerningOffsetIsScaledOnce) {
	// A glyph whose bitmap starts one pixel right of the pen lands two pixels right at double
	// size, its bitmap not shifted again.
	std::unique_ptr<MacFONTFont> src = oneGlyph({"#", "#"}, 2, 1, 2);
	ASSERT_TRUE(src);
	EXPECT_THAT(drawn(*src, 'A', 6, 2), ElementsAre(".#....", ".#...."));
	std::unique_ptr<MacFONTFont> font(MacFONTFont::scaleFont(src.get(), 24, 0));
	ASSERT_TRUE(font);
	EXPECT_EQ(2, font->lookupGlyph('A')->kerningOffset);
	EXPECT_THAT(drawn(*font, 'A', 6, 4), ElementsAre("..##..", "..##..", "..##..", "..##.."));
}

TEST(MacFontScale, DownscaledGlyphsLeaveNothingBehind) {
	// At half size the source glyph, drawn whole for resampling, reaches past the scaled box;
	// the outline must ring only the scaled image.
	std::unique_ptr<MacFONTFont> src = loaded(sourceFont());
	std::unique_ptr<MacFONTFont> plain(MacFONTFont::scaleFont(src.get(), 6, 0));
	std::unique_ptr<MacFONTFont> outline(MacFONTFont::scaleFont(src.get(), 6, kMacFontOutline));
	ASSERT_TRUE(plain && outline);
	ASSERT_EQ(0, plain->lookupGlyph('B')->kerningOffset);
	const int w = 8, h = 8;
	const std::vector<std::string> p = drawn(*plain, 'B', w, h);
	ASSERT_NE(std::string::npos, p[0].find('#')) << "the plain image should hold ink";
	auto ink = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && p[y][x] == '#'; };
	std::vector<std::string> ring(h, std::string(w, '.'));
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			if (!ink(x - 1, y))
				for (int dy = -1; dy <= 1; ++dy)
					for (int dx = -1; dx <= 1; ++dx)
						if ((dx || dy) && ink(x - 1 + dx, y + dy))
							ring[y][x] = '#';
	EXPECT_EQ(ring, drawn(*outline, 'B', w, h));
}

TEST(MacFontScale, MissingGlyphsStayMissingWhenCondensed) {
	MacFontWriter::Nfnt f = sourceFont();
	f.glyphs[0].missing = true;
	std::unique_ptr<MacFONTFont> src = loaded(f);
	ASSERT_TRUE(src);
	std::unique_ptr<MacFONTFont> font(MacFONTFont::scaleFont(src.get(), 12, kMacFontCondense));
	ASSERT_TRUE(font);
	EXPECT_EQ(0, font->getCharWidth('A'));
	EXPECT_EQ(4, font->getCharWidth('B'));
}

TEST(MacFontScale, SourceWithoutGlyphsGivesOnlyTheDefaultGlyph) {
	MacFONTFont empty;
	std::unique_ptr<MacFONTFont> font(MacFONTFont::scaleFont(&empty, 24, kMacFontBold));
	ASSERT_TRUE(font);
	EXPECT_TRUE(font->getFontData().glyphs.empty());
	EXPECT_EQ(1, font->getFontData().defaultChar.width);
	EXPECT_EQ(nullptr, font->lookupGlyph('A'));
}

TEST(MacFontScale, UnscalableRequestsAreRefused) {
	std::unique_ptr<MacFONTFont> src = loaded(sourceFont());
	MacFONTdata zero;
	zero.size = 0;
	MacFONTFont zeroSize(zero);

	// A font of full-width glyphs: at its own size bold needs 256 * 256 strike columns.
	MacFontWriter::Nfnt wide;
	wide.firstChar = 0;
	wide.lastChar = 254;
	wide.fRectHeight = 1;
	wide.ascent = 1;
	wide.widMax = 255;
	for (int i = 0; i < 255; ++i)
		wide.glyphs.push_back(glyph({""}, 255, 0));
	wide.missingGlyph = glyph({""}, 255, 0);
	std::unique_ptr<MacFONTFont> wideFont = loaded(wide);
	ASSERT_TRUE(wideFont);

	struct Case {
		const char *name;
		const MacFONTFont *src;
		int size, slant;
		const char *warning;
	} cases[] = {
	    {"no font", nullptr, 12, 0, "Empty font reference in scale font"},
	    {"source of size 0", &zeroSize, 12, 0, "Requested to scale 0 size font"},
	    {"to size 0", src.get(), 0, 0, "MacFONTFont: cannot scale a 12 size font to size 0"},
	    {"to a negative size", src.get(), -4, 0, "MacFONTFont: cannot scale a 12 size font to size -4"},
	    {"advances beyond 255", wideFont.get(), 24, 0, "MacFONTFont: font scaled to size 24 is too large"},
	    {"advances beyond 255 once bold", wideFont.get(), 12, kMacFontBold,
	     "MacFONTFont: font scaled to size 12 is too large"},
	    {"too tall", src.get(), 12 * 6000, 0, "MacFONTFont: font scaled to size 72000 is too large"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		EXPECT_EQ(nullptr, MacFONTFont::scaleFont(c.src, c.size, c.slant)) << c.name;
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.name;
	}

	// Narrower glyphs fit the advance but not the 16-bit strike.
	for (MacFontWriter::Glyph &g : wide.glyphs)
		g.width = 250;
	wide.missingGlyph.width = 250;
	std::unique_ptr<MacFONTFont> many = loaded(wide);
	ASSERT_TRUE(many);
	TestSupport::LogCapture log;
	EXPECT_EQ(nullptr, MacFONTFont::scaleFont(many.get(), 12, kMacFontBold));
	EXPECT_THAT(log.warnings(), ElementsAre("MacFONTFont: font scaled to size 12 does not fit a strike"));
}

} // namespace
