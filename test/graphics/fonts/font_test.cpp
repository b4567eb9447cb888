// The string operations of the abstract font, over a font whose facts the tests choose.
#include "graphics/font.h"
#include "graphics/surface.h"
#include "support/dirty_recorder.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace Graphics;
using TestSupport::RectValue;

namespace {

// Every character 5 wide, except '.' (2), ' ' (3) and 'i' (1); 10 high. drawChar records
// where it was asked to draw. With kerning, "AV" pulls V one pixel left; with a box, each
// glyph reaches one pixel left of its cell.
class TestFont : public Font {
public:
	// Off by default, so that the width of a text is the plain sum of its advances until a test
	// asks for the pair.
	bool kerning = false;
	bool wideBox = false;
	// Mutable because drawChar is const. Both records grow over every call on the same font, so a
	// test that draws twice clears them in between.
	mutable std::vector<int> drawnAt;
	mutable std::string drawnText;

	int getFontHeight() const override { return 10; }
	int getMaxCharWidth() const override { return 5; }
	int getCharWidth(uint32 chr) const override { return chr == '.' ? 2 : chr == ' ' ? 3 : chr == 'i' ? 1 : 5; }
	// Only the ordered pair counts: V after A moves, A after V does not.
	int getKerningOffset(uint32 left, uint32 right) const override {
		return kerning && left == 'A' && right == 'V' ? -1 : 0;
	}
	Common::Rect getBoundingBox(uint32 chr) const override {
		// Without wideBox the box comes from the base class, so the tests also cover its default:
		// for 'a' the cell from (0, 0) to (5, 10).
		if (!wideBox)
			return Font::getBoundingBox(chr);
		return Common::Rect(-1, 0, getCharWidth(chr), 10);
	}
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override {
		// Recorded before the bounds test below, so that pens off the surface, such as -2 or
		// INT_MAX, still show up in the expectations.
		drawnAt.push_back(x);
		drawnText += (char)chr;
		// setPixel needs a point on the surface. Only the top left pixel of the cell is set, so
		// any other pixel a test finds coloured was written by the Font code itself.
		if (x >= 0 && y >= 0 && x < dst->w && y < dst->h)
			dst->setPixel(x, y, color);
	}
	using Font::drawChar;
	using Font::getBoundingBox;
};

// The caller owns the pixels and must call free() on the surface it gets back; each test here does
// so at its end.
Surface makeSurface(int w, int h, const PixelFormat &f = PixelFormat::createFormatCLUT8()) {
	Surface s;
	s.create((int16)w, (int16)h, f);
	return s;
}

// Edges in the order left, top, right, bottom; right and bottom are exclusive, so a 5 by 10 cell
// at the origin reads {0, 0, 5, 10}.
RectValue value(const Common::Rect &r) {
	return {r.left, r.top, r.right, r.bottom};
}

std::vector<std::string> toStd(const Common::Array<Common::String> &lines) {
	std::vector<std::string> out;
	for (uint i = 0; i < lines.size(); ++i)
		out.push_back(lines[i].c_str());
	return out;
}

} // namespace

TEST(FontStringWidth, SumsAdvancesAndKerning) {
	TestFont font;
	EXPECT_EQ(0, font.getStringWidth(Common::String()));
	EXPECT_EQ(5 + 3 + 2 + 1, font.getStringWidth(Common::String("a .i")));
	EXPECT_EQ(10, font.getStringWidth(Common::U32String("AV")));
	font.kerning = true;
	// 5 + 5 - 1: the offset belongs to the pair and is added once, between the two advances.
	EXPECT_EQ(9, font.getStringWidth(Common::String("AV")));
	EXPECT_EQ(9, font.getStringWidth(Common::U32String("AV")));
	// Bytes of 8-bit strings are codes 0 to 255, never negative.
	EXPECT_EQ(5, font.getStringWidth(Common::String("\xE9")));
}

// A damaged font may claim advances at the int limit: sums saturate instead of overflowing.
TEST(FontStringWidth, HugeAdvancesSaturate) {
	class HugeFont : public TestFont {
	public:
		int getCharWidth(uint32) const override { return INT_MAX; }
	} font;
	EXPECT_EQ(INT_MAX, font.getStringWidth(Common::String("abc")));
	Surface dst = makeSurface(8, 12);
	// With centring and an ellipsis the widths also pass through subtraction and halving. Where
	// the characters land is not checked, so the record is cleared before the next call.
	font.drawString(&dst, Common::String("abc"), 0, 0, INT_MAX, 1, kTextAlignCenter, 0, true, true);
	font.drawnAt.clear();
	// The pen starts at 0 + INT_MAX. The first character is recorded there; the next pen would lie
	// past the int range, so drawing ends after one character although overflow is on.
	font.drawString(&dst, Common::String("abcd"), 0, 0, INT_MAX, 1, kTextAlignLeft, INT_MAX, false, true);
	EXPECT_EQ((std::vector<int>{INT_MAX}), font.drawnAt) << "pens beyond the int range are off every surface";
	dst.free();
	// Only the arithmetic is exercised here, with x, deltax and the advances all at the limit; the
	// box itself is not compared.
	font.getBoundingBox(Common::String("abc"), INT_MAX, 0, 0, kTextAlignLeft, INT_MAX, false, true);
	Common::Array<Common::String> lines;
	EXPECT_EQ(INT_MAX, font.wordWrapText(Common::String("a b"), 100, lines));
}

TEST(FontResolveTextAlign, MapsStartAndEndByDirection) {
	// The flag is true for right-to-left text, where the start is the right side. Start and end
	// swap with it; centre and invalid pass through unchanged.
	EXPECT_EQ(kTextAlignLeft, resolveTextAlign(kTextAlignStart, false));
	EXPECT_EQ(kTextAlignRight, resolveTextAlign(kTextAlignStart, true));
	EXPECT_EQ(kTextAlignRight, resolveTextAlign(kTextAlignEnd, false));
	EXPECT_EQ(kTextAlignLeft, resolveTextAlign(kTextAlignEnd, true));
	EXPECT_EQ(kTextAlignCenter, resolveTextAlign(kTextAlignCenter, true));
	EXPECT_EQ(kTextAlignInvalid, resolveTextAlign(kTextAlignInvalid, true));
}

// One call of drawString and the x of each drawChar it should make. The band runs from x for w
// pixels, deltax shifts the pen before the first character, and overflow lifts the limit on the
// right.
struct DrawCase {
	const char *name;
	const char *text;
	int x, w;
	TextAlign align;
	int deltax;
	bool overflow;
	std::vector<int> positions;
};

TEST(FontDrawString, PlacesCharactersInTheBand) {
	// A character is drawn while its right edge is at most x + w + 1: at width 14 the third one
	// ends at 15 and passes, at width 11 the limit is 12 and it stops. On the left, its right edge
	// must reach x, or 0 when x is negative: with deltax -7 the first ends at -2 and is skipped,
	// the second starts at -2, ends at 3 and is drawn. Centring "abcd" in 15 gives (15 - 20) / 2,
	// which is -2. Start and end are not resolved here, so a caller that wants direction goes
	// through resolveTextAlign first.
	const DrawCase cases[] = {
	    {"left", "ab", 10, 20, kTextAlignLeft, 0, false, {10, 15}},
	    {"right", "ab", 0, 15, kTextAlignRight, 0, false, {5, 10}},
	    {"centre rounds toward zero (narrower)", "ab", 0, 15, kTextAlignCenter, 0, false, {2, 7}},
	    {"centre rounds toward zero (wider)", "abcd", 0, 15, kTextAlignCenter, 0, false, {-2, 3, 8}},
	    {"start is left", "ab", 0, 15, kTextAlignStart, 0, false, {0, 5}},
	    {"end is left", "ab", 0, 15, kTextAlignEnd, 0, false, {0, 5}},
	    {"invalid is left", "ab", 0, 15, kTextAlignInvalid, 0, false, {0, 5}},
	    {"stops at the first character past the band", "abcd", 0, 11, kTextAlignLeft, 0, false, {0, 5}},
	    {"right edge may touch x + w + 1", "abcd", 0, 14, kTextAlignLeft, 0, false, {0, 5, 10}},
	    {"overflow draws on", "abcd", 0, 11, kTextAlignLeft, 0, true, {0, 5, 10, 15}},
	    {"zero width draws nothing wider than a pixel", "ab", 0, 0, kTextAlignLeft, 0, false, {}},
	    {"zero width draws a one-pixel character", "ia", 0, 0, kTextAlignLeft, 0, false, {0}},
	    {"negative deltax skips characters left of x", "abcd", 0, 20, kTextAlignLeft, -7, false, {-2, 3, 8}},
	    {"negative deltax with x inside", "abcd", 4, 20, kTextAlignLeft, -7, false, {2, 7, 12}},
	    {"negative x bounds at 0", "abcd", -6, 30, kTextAlignLeft, 0, false, {-1, 4, 9}},
	};
	for (const DrawCase &c : cases) {
		// A new font for each case, so that the positions of one case cannot leak into the next.
		TestFont font;
		Surface dst = makeSurface(40, 12);
		font.drawString(&dst, Common::String(c.text), c.x, 0, c.w, 1, c.align, c.deltax, false, c.overflow);
		EXPECT_EQ(c.positions, font.drawnAt) << c.name;
		font.drawnAt.clear();
		// The 8-bit and the U32 overload must place every character alike, so the same
		// expectations serve both.
		font.drawString(&dst, Common::U32String(c.text), c.x, 0, c.w, 1, c.align, c.deltax, false, c.overflow);
		EXPECT_EQ(c.positions, font.drawnAt) << c.name << " (U32)";
		dst.free();
	}
}

TEST(FontDrawString, KerningMovesThePen) {
	TestFont font;
	font.kerning = true;
	Surface dst = makeSurface(40, 12);
	font.drawString(&dst, Common::String("AVA"), 0, 0, 40, 1);
	// V lands at 0 + 5 - 1 = 4, and the second A at 4 + 5 = 9 because "VA" has no offset.
	EXPECT_EQ((std::vector<int>{0, 4, 9}), font.drawnAt);
	dst.free();
}

struct EllipsisCase {
	const char *text;
	int w;
	const char *expected;
};

TEST(FontShortenToWidth, PutsTheEllipsisInTheMiddle) {
	// For "abcdefgh" at 22 the three dots take 6, and half of the remaining 16 is 8, room for one
	// letter of 5 as the head. That leaves 22 - 5 - 6 = 11 for the tail, which holds two letters:
	// 21 in all.
	const EllipsisCase cases[] = {
	    {"abcdef", 30, "abcdef"},   // fits exactly
	    {"abcdefgh", 22, "a...gh"}, // 40 wide: head within (22 - 6) / 2, tail as needed
	    {"abcdefgh", 40, "abcdefgh"},       {"abcd...", 26, "abcd..."}, // ends in dots and fits: unchanged
	    {"abcdefgh...", 22, "a...gh"}, // its own dots dropped first: never two ellipses
	    {"abcdefgh...", 46, "abcdefgh..."}, {"", 0, ""},
	};
	TestFont font;
	for (const EllipsisCase &c : cases) {
		EXPECT_STREQ(c.expected, font.shortenToWidth(Common::String(c.text), c.w).c_str()) << c.text << " " << c.w;
		EXPECT_EQ(Common::U32String(c.expected), font.shortenToWidth(Common::U32String(c.text), c.w)) << c.text;
		// Whatever is cut, the result must fit the width it was asked for; every row of the table
		// keeps to that.
		EXPECT_LE(font.getStringWidth(font.shortenToWidth(Common::String(c.text), c.w)), MAX(c.w, 0)) << c.text;
	}
	// Exactly "..." is not a text ending in dots: it is not dropped to nothing.
	EXPECT_STREQ("...", font.shortenToWidth(Common::String("..."), 4).c_str());
}

TEST(FontDrawString, EllipsisIsDrawnWhenAsked) {
	TestFont font;
	Surface dst = makeSurface(40, 12);
	// The text is shortened before it is drawn, so the dots reach drawChar as ordinary characters.
	font.drawString(&dst, Common::String("abcdefgh"), 0, 0, 22, 1, kTextAlignLeft, 0, true);
	EXPECT_EQ("a...gh", font.drawnText);
	font.drawnText.clear();
	// Without the ellipsis the band does the cutting: 'd' ends at 20, within 22 + 1, while 'e'
	// would end at 25.
	font.drawString(&dst, Common::String("abcdefgh"), 0, 0, 22, 1, kTextAlignLeft, 0, false);
	EXPECT_EQ("abcd", font.drawnText);
	dst.free();
}

TEST(FontBoundingBox, CoversWhatIsDrawn) {
	TestFont font;
	EXPECT_EQ((RectValue{0, 0, 0, 0}), value(font.getBoundingBox(Common::String())));
	EXPECT_EQ((RectValue{0, 0, 5, 10}), value(font.getBoundingBox('a')));
	// No width is given here, and for the box that means no band at all: the whole text is
	// measured. drawString treats a width of 0 as a real band that holds at most a one-pixel
	// character.
	EXPECT_EQ((RectValue{3, 4, 13, 14}), value(font.getBoundingBox(Common::String("ab"), 3, 4)));
	// The band cuts the text as drawString does.
	EXPECT_EQ((RectValue{0, 0, 10, 10}), value(font.getBoundingBox(Common::String("abcd"), 0, 0, 11)));
	EXPECT_EQ((RectValue{5, 0, 15, 10}),
	          value(font.getBoundingBox(Common::U32String("ab"), 0, 0, 15, kTextAlignRight)));
	// The box is that of the shortened text "a...gh", 5 + 6 + 10 = 21 wide, not that of the band
	// of 22.
	EXPECT_EQ((RectValue{0, 0, 21, 10}),
	          value(font.getBoundingBox(Common::String("abcdefgh"), 0, 0, 22, kTextAlignLeft, 0, true)));
	// A character counts once its right edge reaches x.
	EXPECT_EQ((RectValue{-2, 0, 13, 10}),
	          value(font.getBoundingBox(Common::String("abcd"), 0, 0, 20, kTextAlignLeft, -7)));
	font.wideBox = true;
	// The boxes are joined, not the advances: 'a' covers -1 to 5 and 'b', with its pen at 5,
	// covers 4 to 10, so together they reach from -1 to 10.
	EXPECT_EQ((RectValue{-1, 0, 10, 10}), value(font.getBoundingBox(Common::String("ab"))));
}

TEST(FontBoundingBox, ZeroWidthWarnsAboutEllipsisAndAlignment) {
	// Must be alive before the call below, or the warnings would not be caught.
	TestSupport::LogCapture log;
	TestFont font;
	// Both requests are dropped when the width is 0: all eight letters count, 8 * 5 = 40, and the
	// box starts at x instead of being centred.
	EXPECT_EQ((RectValue{0, 0, 40, 10}),
	          value(font.getBoundingBox(Common::String("abcdefgh"), 0, 0, 0, kTextAlignCenter, 0, true)));
	// ElementsAre checks number and order too: exactly these two warnings, the ellipsis first.
	EXPECT_THAT(log.warnings(),
	            testing::ElementsAre("Font::getBoundingBox: Requested ellipsis when no width was specified",
	                                 "Font::getBoundingBox: Requested text alignment when no width was specified"));
}

TEST(FontDrawString, ManagedSurfaceMarksCharactersAndTheTextDirty) {
	TestFont font;
	TestSupport::DirtyRecorder dst(40, 12, PixelFormat::createFormatCLUT8());
	font.drawString(&dst, Common::String("ab"), 2, 1, 20, 1);
	// One rectangle for each character as it is drawn, then their union for the text as a whole.
	// 'a' covers x 2 to 7 and 'b' 7 to 12, both from y 1 to 11.
	EXPECT_EQ((std::vector<RectValue>{{2, 1, 7, 11}, {7, 1, 12, 11}, {2, 1, 12, 11}}), dst.dirty);
	dst.dirty.clear();
	// Without a width only a one-pixel character fits, and no box of the text is added.
	font.drawString(&dst, Common::U32String("ia"), 2, 1, 0, 1);
	// 'i' ends at 3, which is 2 + 0 + 1 and still passes; 'a' would end at 8 and is left out.
	EXPECT_EQ((std::vector<RectValue>{{2, 1, 3, 11}}), dst.dirty);
}

TEST(FontDrawCharOnClearBox, FillsTheBoxTransparentAndDrawsOpaque) {
	TestFont font;
	// Alpha sits in the top byte, then red, green and blue, so 0x80FF0000 is a half-transparent
	// red.
	const PixelFormat argb(4, 8, 8, 8, 8, 16, 8, 0, 24);
	Surface dst = makeSurface(8, 12, argb);
	// A background unlike both the glyph and the box colour, so that pixels the call leaves alone
	// can be told apart.
	dst.fillRect(Common::Rect(8, 12), 0x12345678);
	// The alpha of the colour passed in is not kept: it becomes FF for the glyph and 00 for the
	// box. The box is the cell of 'a' at x 1, so it covers x 1 to 5 and y 0 to 9.
	font.drawStringOnClearBox(&dst, Common::String("a"), 1, 0, 8, 0x80FF0000);
	EXPECT_EQ(0xFFFF0000u, dst.getPixel(1, 0)); // the glyph, alpha set
	EXPECT_EQ(0x00FF0000u, dst.getPixel(2, 0)); // the box, alpha cleared
	EXPECT_EQ(0x00FF0000u, dst.getPixel(5, 9));
	EXPECT_EQ(0x12345678u, dst.getPixel(6, 0)); // outside the box
	EXPECT_EQ(0x12345678u, dst.getPixel(0, 0));
	dst.free();

	// Without alpha the box takes the colour itself.
	Surface clut = makeSurface(8, 12);
	// Box and glyph get the same value here. The pixel checked lies in the last column and row of
	// the cell, which TestFont::drawChar never sets, so it can only come from the box.
	font.drawCharOnClearBox(&clut, 'a', 0, 0, 7);
	EXPECT_EQ(7u, clut.getPixel(4, 9));
	clut.free();
}

// The expected lines, with one flag for each: true when the line ended inside a word, false at a
// space, a newline or the end of the text. The result is the width of the widest line, initWidth
// included.
struct WrapCase {
	const char *name;
	const char *text;
	int maxWidth;
	// Width already taken on the first line before the text begins.
	int initWidth;
	uint32 mode;
	std::vector<std::string> lines;
	std::vector<bool> breaks;
	int result;
};

TEST(FontWordWrap, Cases) {
	// With letters of 5 and spaces of 3, "a b" is 13 wide: it breaks at 10 and fits at 14. With
	// initWidth 8, "ab" would reach 18 of 12, so the first line stays empty. Kept trailing spaces
	// may pass the limit: "ab" and three spaces make 19 at width 14. In the even case six words
	// take 75 and a seventh would make 88, over the target of 81; plain wrapping goes on to 88,
	// since an eighth word would make 101 of 100.
	const WrapCase cases[] = {
	    {"two one-letter words", "a b", 10, 0, kWrapOnNewlines, {"a", "b"}, {false, false}, 5},
	    {"fits on one line", "a b", 14, 0, kWrapOnNewlines, {"a b"}, {false}, 13},
	    {"a word too wide is split", "abcdefgh", 16, 0, kWrapOnNewlines, {"abc", "def", "gh"}, {true, true, false}, 15},
	    {"the split word continues after a line",
	     "ab cdefgh",
	     16,
	     0,
	     kWrapOnNewlines,
	     {"ab", "cde", "fgh"},
	     {false, true, false},
	     15},
	    {"newlines end lines", "a\n\nb", 50, 0, kWrapOnNewlines, {"a", "", "b"}, {false, false, false}, 5},
	    {"CR LF and lone CR end lines", "a\r\nb\rc", 50, 0, kWrapOnNewlines, {"a", "b", "c"}, {false, false, false}, 5},
	    {"without the bit newlines are spaces", "a\n\nb", 50, 0, kWrapPlain, {"a  b"}, {false}, 16},
	    {"CR LF counts as one space", "a\r\nb", 50, 0, kWrapPlain, {"a b"}, {false}, 13},
	    {"a space at a break is dropped", "aa bb", 16, 0, kWrapPlain, {"aa", "bb"}, {false, false}, 10},
	    {"trailing whitespace stays", "a ", 50, 0, kWrapOnNewlines, {"a "}, {false}, 8},
	    {"empty text", "", 50, 0, kWrapOnNewlines, {}, {}, 0},
	    {"empty text with initWidth", "", 50, 5, kWrapOnNewlines, {""}, {false}, 5},
	    {"initWidth pushes the first word down", "ab", 12, 8, kWrapOnNewlines, {"", "ab"}, {false, false}, 10},
	    // Spaces never break, but the one pending when the word breaks is still dropped.
	    {"keep trailing space", "ab    c", 14, 0, kWrapKeepTrailingSpace, {"ab   ", "c"}, {false, false}, 19},
	    {"even lines: fits once", "ab ab", 200, 0, kWrapEvenLines, {"ab ab"}, {false}, 23},
	    // 153 wide: the target is 153 + 2 over 3, plus ten spaces, 81; at 100 the lines hold 7 and 5.
	    {"even lines spread the words",
	     "aa aa aa aa aa aa aa aa aa aa aa aa",
	     100,
	     0,
	     kWrapEvenLines,
	     {"aa aa aa aa aa aa", "aa aa aa aa aa aa"},
	     {false, false},
	     75},
	    {"plain lines fill up",
	     "aa aa aa aa aa aa aa aa aa aa aa aa",
	     100,
	     0,
	     kWrapPlain,
	     {"aa aa aa aa aa aa aa", "aa aa aa aa aa"},
	     {false, false},
	     88},
	    {"even lines with a text that fits once", "aa aa aa aa", 60, 0, kWrapEvenLines, {"aa aa aa aa"}, {false}, 49},
	    {"even lines give way to newlines",
	     "aa\naa aa",
	     30,
	     0,
	     kWrapEvenLines | kWrapOnNewlines,
	     {"aa", "aa aa"},
	     {false, false},
	     23},
	    // Ten spaces (30) are wider than the width: no target of the series fits, so the text
	    // is wrapped at the width instead of looping for ever.
	    {"even lines with no target", "aa aa aa", 25, 0, kWrapEvenLines, {"aa aa", "aa"}, {false, false}, 23},
	};
	for (const WrapCase &c : cases) {
		TestFont font;
		Common::Array<Common::String> lines;
		Common::Array<bool> breaks;
		EXPECT_EQ(c.result, font.wordWrapText(Common::String(c.text), c.maxWidth, lines, breaks, c.initWidth, c.mode))
		    << c.name;
		EXPECT_EQ(c.lines, toStd(lines)) << c.name;
		EXPECT_EQ(c.breaks, std::vector<bool>(breaks.begin(), breaks.end())) << c.name;

		// This overload reports no breaks; lines and result must match those of the 8-bit text.
		Common::Array<Common::U32String> wide;
		EXPECT_EQ(c.result, font.wordWrapText(Common::U32String(c.text), c.maxWidth, wide, c.initWidth, c.mode))
		    << c.name;
		// Must stop the test on a mismatch, because the loop below indexes c.lines by the size of
		// wide.
		ASSERT_EQ(c.lines.size(), wide.size()) << c.name;
		for (uint i = 0; i < wide.size(); ++i)
			EXPECT_EQ(Common::U32String(c.lines[i].c_str()), wide[i]) << c.name;
	}
}

TEST(FontWordWrap, NonAsciiIsNeverWhitespace) {
	TestFont font;
	Common::Array<Common::U32String> lines;
	// A no-break space and an ideographic space, appended by code. The font makes each 5 wide, so
	// both fit in 12 and the 'a' would reach 15: it goes to a second line, and neither space is
	// dropped at the break.
	Common::U32String text;
	text += (Common::U32String::value_type)0xA0;
	text += (Common::U32String::value_type)0x3000;
	text += 'a';
	font.wordWrapText(text, 12, lines);
	ASSERT_EQ(2u, lines.size());
	EXPECT_EQ(2u, lines[0].size());
}

TEST(FontResampleGlyph, FullCoverageDoublesPixels) {
	TestFont font; // draws one pixel at the pen position
	Surface scratch = makeSurface(8, 8);
	int cover[64];
	// At scale 2 the single pixel that drawChar sets becomes a block of 2 by 2, each with the full
	// colour 1. The caller supplies the working memory: a scratch surface and 64 ints.
	font.resampleGlyph(&scratch, cover, 64, 2, 2, 0, 0, 0, 'a', 1, 1, 2.0f);
	for (int y = 0; y < 2; ++y)
		for (int x = 0; x < 2; ++x)
			EXPECT_EQ(1u, scratch.getPixel(x, y)) << x << "," << y;
	// The first pixel to the right of the block: the enlargement must not spill over.
	EXPECT_EQ(0u, scratch.getPixel(2, 0));
	EXPECT_EQ(1, cover[0]);
	scratch.free();
}
