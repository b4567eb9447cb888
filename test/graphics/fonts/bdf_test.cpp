// The BDF reader, the cache files, the scaler and glyph drawing.
#include "graphics/fonts/bdf.h"
#include "graphics/fonts/builtin-fonts.h"

#include "backends/fs/temp_tree.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/path.h"
#include "graphics/surface.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace Graphics;
using testing::ElementsAre;

namespace {

// Exercises loading, drawing, caching and scaling of bitmap fonts, mostly on tiny fonts built as
// text in memory. A test fills in glyph descriptions, these are turned into BDF text with one
// shared header, and the text is read through a memory stream into a font that the test owns.
// Results are checked as pictures of '#' and '.', as raw metrics, or as the exact list of warnings
// logged. Cache tests write the font to a file, read its bytes back and load them again, whole or
// damaged. Scaling tests look at the glyph bitmaps directly, so neither the line cell nor clipping
// hides a lost pixel.
struct Glyph {
	int encoding; // -1: no ENCODING line
	std::string dwidth = "DWIDTH 4 0";
	std::string bbx = "BBX 4 3 0 0";
	// A hollow box, 4 wide and 3 high: F0 is "####" and 90 is "#..#". Each row is two hex digits,
	// because rows are padded to whole bytes. The hole shows whether clear bits stay clear.
	std::vector<std::string> rows = {"F0", "90", "F0"};
	// Lines put after BBX and before the real BITMAP line, each ending in its own newline.
	std::string extra = "";
};

std::string header(const std::string &extra = "") {
	return "STARTFONT 2.1\nFONT -test-medium\nSIZE 6 75 75\nFONTBOUNDINGBOX 4 3 0 0\nSTARTPROPERTIES 6\n"
	       "FAMILY_NAME \"Test Sans\"\nSLANT \"R\"\nPIXEL_SIZE 6\nFONT_ASCENT 4\nFONT_DESCENT 2\n" +
	       extra + "ENDPROPERTIES\n";
}

std::string glyphText(const Glyph &g) {
	std::string s = "STARTCHAR g\n";
	// Only -1 leaves the line out; a lower number would still be written, as a negative encoding.
	if (g.encoding >= 0 || g.encoding < -1)
		s += "ENCODING " + std::to_string(g.encoding) + "\n";
	s += "SWIDTH 500 0\n" + g.dwidth + "\n" + g.bbx + "\n" + g.extra + "BITMAP\n";
	for (const std::string &r : g.rows)
		s += r + "\n";
	return s + "ENDCHAR\n";
}

// The CHARS count follows the list, so an empty list gives a well-formed file with no glyphs.
std::string bdf(const std::vector<Glyph> &glyphs, const std::string &props = "") {
	std::string s = header(props) + "CHARS " + std::to_string(glyphs.size()) + "\n";
	for (const Glyph &g : glyphs)
		s += glyphText(g);
	return s + "ENDFONT\n";
}

// Gives null when the reader refuses the text. The stream reads from the caller's string, which
// outlives it; the returned font belongs to the caller.
std::unique_ptr<BdfFont> load(const std::string &text) {
	Common::MemoryReadStream stream((const byte *)text.data(), (uint32)text.size());
	return std::unique_ptr<BdfFont>(BdfFont::loadFont(stream));
}

std::unique_ptr<BdfFont> loadCache(const std::string &bytes) {
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	return std::unique_ptr<BdfFont>(BdfFont::loadFromCache(stream));
}

// The glyph as '#' and '.' in its font's line cell (width maxAdvance + margin, height).
std::vector<std::string> render(const Font &font, uint32 chr, int w, int h, int x = 0, int y = 0) {
	// The y given to drawChar is the top of the line, not the baseline, so blank rows above the
	// glyph are part of the picture. The defaults put the pen in the corner, and negative
	// positions push the glyph over the left or top edge. The surface must be freed by hand before
	// returning.
	Surface s;
	s.create((int16)w, (int16)h, PixelFormat::createFormatCLUT8());
	font.drawChar(&s, chr, x, y, 1);
	std::vector<std::string> rows;
	for (int r = 0; r < h; ++r) {
		std::string row;
		for (int c = 0; c < w; ++c)
			row += s.getPixel(c, r) ? '#' : '.';
		rows.push_back(row);
	}
	s.free();
	return rows;
}

// Compares what the cache format keeps; family name, slant and size are left to the callers
// because a cached font doesn't bring the first two back. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void expectSameFont(const BdfFont &a, const BdfFont &b) {
	const BdfFontData &x = a.getFontData(), &y = b.getFontData();
	EXPECT_EQ(x.maxAdvance, y.maxAdvance);
	EXPECT_EQ(x.height, y.height);
	EXPECT_EQ(x.ascent, y.ascent);
	EXPECT_EQ(x.firstCharacter, y.firstCharacter);
	EXPECT_EQ(x.defaultCharacter, y.defaultCharacter);
	// The loop below indexes both fonts with one counter, so it must not run when the tables
	// differ in length. The same goes for the checks that an array is present in both fonts or in
	// neither.
	ASSERT_EQ(x.numCharacters, y.numCharacters);
	EXPECT_EQ(0, memcmp(&x.defaultBox, &y.defaultBox, 4));
	ASSERT_EQ(x.advances == nullptr, y.advances == nullptr);
	ASSERT_EQ(x.boxes == nullptr, y.boxes == nullptr);
	for (int i = 0; i < x.numCharacters; ++i) {
		ASSERT_EQ(x.bitmaps[i] == nullptr, y.bitmaps[i] == nullptr) << i;
		// A font without a boxes array uses the default box for each glyph. The box gives the
		// number of bitmap bytes to compare: 9 x 2 pixels take 2 bytes a row, so 4 bytes.
		const BdfBoundingBox &box = x.boxes ? x.boxes[i] : x.defaultBox;
		if (x.bitmaps[i])
			EXPECT_EQ(0, memcmp(x.bitmaps[i], y.bitmaps[i], ((box.width + 7) / 8) * box.height)) << i;
		if (x.advances)
			EXPECT_EQ(x.advances[i], y.advances[i]) << i;
		if (x.boxes)
			EXPECT_EQ(0, memcmp(&x.boxes[i], &y.boxes[i], 4)) << i;
	}
}

// Goes through a real file because cacheFontData takes a path. The bytes come back as a string,
// which lets a test change or cut them before loading.
std::string cacheBytes(const BdfFont &font) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	EXPECT_TRUE(BdfFont::cacheFontData(font, Common::Path(dir.path("font.fcc").c_str())));
	return dir.read("font.fcc");
}

} // namespace

TEST(BdfLoad, ReadsMetricsAndGlyphs) {
	TestSupport::LogCapture log;
	// A keeps the default shape while B differs in advance and box, which forces both per-glyph
	// arrays to exist. The font's maximum advance is then the larger of 4 and 6.
	Glyph a{65}, b{66};
	b.dwidth = "DWIDTH 6 0";
	b.bbx = "BBX 2 2 1 -1";
	b.rows = {"80", "40"};
	std::unique_ptr<BdfFont> font = load(bdf({a, b}, "DEFAULT_CHAR 66\n"));
	ASSERT_TRUE(font);
	EXPECT_TRUE(log.warnings().empty());
	const BdfFontData &d = font->getFontData();
	EXPECT_STREQ("Test Sans", font->getFamilyName());
	EXPECT_STREQ("R", font->getFontSlant());
	EXPECT_EQ(6, font->getFontSize());
	EXPECT_EQ(6, font->getFontHeight());
	EXPECT_EQ(4, font->getFontAscent());
	EXPECT_EQ(6, font->getMaxCharWidth());
	EXPECT_EQ(65, d.firstCharacter);
	EXPECT_EQ(2, d.numCharacters);
	EXPECT_EQ(66, d.defaultCharacter);
	ASSERT_TRUE(d.advances && d.boxes);
	EXPECT_EQ(4, font->getCharWidth('A'));
	EXPECT_EQ(6, font->getCharWidth('z')); // the default character's advance
	EXPECT_THAT(render(*font, 'A', 6, 6), ElementsAre("......", "####..", "#..#..", "####..", "......", "......"));
	// The box sits one below the baseline (row 4) and one to the right.
	EXPECT_THAT(render(*font, 'B', 6, 6), ElementsAre("......", "......", "......", ".#....", "..#...", "......"));
	// 'q' is not in the table, so the default character, B, is drawn in its place.
	EXPECT_EQ(render(*font, 'B', 6, 6), render(*font, 'q', 6, 6));
}

// The per-glyph arrays exist only when glyphs differ. Here the advances are equal and the boxes
// match the font's bounding box, so both pointers are null and code using the font data must test
// them first.
TEST(BdfLoad, FixedFontsCarryNoArrays) {
	std::unique_ptr<BdfFont> font = load(bdf({Glyph{65}, Glyph{66}}));
	ASSERT_TRUE(font);
	EXPECT_EQ(nullptr, font->getFontData().advances);
	EXPECT_EQ(nullptr, font->getFontData().boxes);

	Glyph wide{66};
	// One different advance brings in the advances array alone; the boxes are still equal, so that
	// array stays null. The two are decided separately.
	wide.dwidth = "DWIDTH 5 0";
	font = load(bdf({Glyph{65}, wide}));
	ASSERT_TRUE(font);
	EXPECT_NE(nullptr, font->getFontData().advances);
	EXPECT_EQ(nullptr, font->getFontData().boxes);
	EXPECT_EQ(4, font->getCharWidth('A'));
	EXPECT_EQ(5, font->getCharWidth('B'));
}

TEST(BdfLoad, PrintableRangeOnly) {
	std::vector<Glyph> glyphs;
	for (int c = 32; c <= 126; ++c)
		glyphs.push_back(Glyph{c});
	// The table runs from 32 to 126, which is 126 - 32 + 1 = 95 entries. DEFAULT_CHAR 0 lies
	// outside it and is stored as -1, so character 200 has nothing to fall back on: it draws
	// nothing and takes the maximum advance, 4.
	std::unique_ptr<BdfFont> font = load(bdf(glyphs, "DEFAULT_CHAR 0\n"));
	ASSERT_TRUE(font);
	EXPECT_EQ(32, font->getFontData().firstCharacter);
	EXPECT_EQ(95, font->getFontData().numCharacters);
	EXPECT_EQ(-1, font->getFontData().defaultCharacter);
	EXPECT_LT(font->mapToIndex(200), 0);
	EXPECT_EQ(4, font->getCharWidth(200));
	EXPECT_THAT(render(*font, 200, 6, 6), ElementsAre("......", "......", "......", "......", "......", "......"));
}

TEST(BdfLoad, SkipsCharactersOutsideTheTable) {
	TestSupport::LogCapture log;
	Glyph noEncoding{-1}, high{300}, bad{65};
	noEncoding.rows = {"F0"}; // malformed, but never placed
	high.rows = {"ZZZ"};
	// Both odd glyphs are still parsed, so each logs its own size warning: the first runs out of
	// rows and reads ENDCHAR as one, the second has three digits where two are due. Neither
	// belongs in the table, so the font loads with 66 alone.
	std::unique_ptr<BdfFont> font = load(bdf({noEncoding, high, Glyph{66}}));
	ASSERT_TRUE(font);
	EXPECT_EQ(66, font->getFontData().firstCharacter);
	EXPECT_THAT(log.warnings(), ElementsAre("BdfFont::loadCharacter: Pixel line has wrong size",
	                                        "BdfFont::loadCharacter: Pixel line has wrong size"));
	// Drops the two warnings already checked, so the next list holds only those of the second
	// load.
	log.clear();
	// Too few rows: the ENDCHAR line is taken as a row, and a malformed glyph in the table
	// fails the whole font.
	bad.rows = {"F0"};
	EXPECT_FALSE(load(bdf({bad, Glyph{66}})));
	EXPECT_THAT(log.warnings(), ElementsAre("BdfFont::loadCharacter: Pixel line has wrong size",
	                                        "BdfFont::loadFont: Character 65 invalid"));
}

// The warnings are compared as a whole list, so a missing, additional or reordered message fails
// the case.
struct BadCase {
	const char *name;
	std::string text;
	std::vector<std::string> warnings;
};

TEST(BdfLoad, BadDataGivesAWarningAndNoFont) {
	// Changes the glyph before it becomes text, for faults within one glyph; the other helper
	// changes the finished text, for faults in the header or in the line structure.
	auto with = [](void (*edit)(Glyph &)) {
		Glyph g{65};
		edit(g);
		return bdf({g});
	};
	const std::string good = bdf({Glyph{65}});
	auto replaced = [&](const std::string &from, const std::string &to) {
		std::string s = good;
		// Changes the first match only. The text must occur in the good file: std::string::replace
		// throws when find returned npos.
		s.replace(s.find(from), from.size(), to);
		return s;
	};
	// Cutting 10 characters from BITMAP keeps that line (7 with its newline) and the first row
	// (3), so the file ends inside the glyph. Cutting at 40 ends within the SIZE line. A fault in
	// a placed glyph logs its cause and then "Character 65 invalid"; a header fault logs one line.
	// The huge ascent is one that fits an int by itself but no longer does once the descent of 2
	// is added.
	const BadCase cases[] = {
	    {"truncated in a glyph",
	     good.substr(0, good.find("BITMAP") + 10),
	     {"BdfFont::loadCharacter: Premature end of file", "BdfFont::loadFont: Character 65 invalid"}},
	    {"truncated after a glyph", good.substr(0, good.find("ENDFONT")), {"BdfFont::loadFont: Premature end of file"}},
	    {"truncated header", good.substr(0, 40), {"BdfFont::loadFont: Premature end of file"}},
	    {"empty", "", {"BdfFont::loadFont: Premature end of file"}},
	    {"ENDFONT with a space", replaced("ENDFONT\n", "ENDFONT \n"), {"BdfFont::loadFont: Premature end of file"}},
	    {"row with spaces",
	     with([](Glyph &g) { g.rows[1] = " 90 "; }),
	     {"BdfFont::loadCharacter: Pixel line has wrong size", "BdfFont::loadFont: Character 65 invalid"}},
	    {"row too long",
	     with([](Glyph &g) { g.rows[1] = "900"; }),
	     {"BdfFont::loadCharacter: Pixel line has wrong size", "BdfFont::loadFont: Character 65 invalid"}},
	    // A glyph without a valid encoding is dropped, failed or not; here it was the only one.
	    {"bad ENCODING",
	     replaced("ENCODING 65", "ENCODING x"),
	     {"BdfFont::loadCharacter: Invalid ENCODING", "BdfFont::loadFont: No glyphs found"}},
	    {"negative DWIDTH",
	     with([](Glyph &g) { g.dwidth = "DWIDTH -4 0"; }),
	     {"BdfFont::loadCharacter: Character 65 has an x advance of -4", "BdfFont::loadFont: Character 65 invalid"}},
	    {"vertical DWIDTH",
	     with([](Glyph &g) { g.dwidth = "DWIDTH 4 1"; }),
	     {"BdfFont::loadCharacter: Character 65 has an y advance of 1", "BdfFont::loadFont: Character 65 invalid"}},
	    {"short DWIDTH",
	     with([](Glyph &g) { g.dwidth = "DWIDTH 4"; }),
	     {"BdfFont::loadCharacter: Invalid DWIDTH", "BdfFont::loadFont: Character 65 invalid"}},
	    {"bad BBX",
	     with([](Glyph &g) { g.bbx = "BBX 4 3 0"; }),
	     {"BdfFont::loadCharacter: Invalid BBX", "BdfFont::loadFont: Character 65 invalid"}},
	    {"no BITMAP", replaced("BITMAP\nF0\n90\nF0\n", ""), {"BdfFont::loadFont: Character 65 invalid"}},
	    {"no glyphs", bdf({}), {"BdfFont::loadFont: No glyphs found"}},
	    {"no ascent", replaced("FONT_ASCENT 4\n", ""), {"BdfFont::loadFont: Invalid ascent or descent"}},
	    {"huge ascent",
	     replaced("FONT_ASCENT 4", "FONT_ASCENT 2147483647"),
	     {"BdfFont::loadFont: Invalid ascent or descent"}},
	    {"bad FONTBOUNDINGBOX",
	     replaced("FONTBOUNDINGBOX 4 3 0 0", "FONTBOUNDINGBOX 4 3"),
	     {"BdfFont::loadFont: Invalid FONTBOUNDINGBOX"}},
	    {"bad PIXEL_SIZE", replaced("PIXEL_SIZE 6", "PIXEL_SIZE six"), {"BdfFont::loadFont: Invalid PIXEL_SIZE"}},
	    {"bad FONT_ASCENT", replaced("FONT_ASCENT 4", "FONT_ASCENT -"), {"BdfFont::loadFont: Invalid FONT_ASCENT"}},
	    {"bad FONT_DESCENT", replaced("FONT_DESCENT 2", "FONT_DESCENT x"), {"BdfFont::loadFont: Invalid FONT_DESCENT"}},
	    {"bad DEFAULT_CHAR",
	     replaced("PIXEL_SIZE", "DEFAULT_CHAR z\nPIXEL_SIZE"),
	     {"BdfFont::loadFont: Invalid DEFAULT_CHAR"}},
	    {"unclosed FAMILY_NAME", replaced("\"Test Sans\"", "\"Test Sans"), {"BdfFont::loadFont: Invalid FAMILY_NAME"}},
	    {"empty SLANT", replaced("\"R\"", "\"\""), {"BdfFont::loadFont: Invalid SLANT"}},
	};
	for (const BadCase &c : cases) {
		// A new capture for each case keeps the warnings of one from showing up in the next.
		TestSupport::LogCapture log;
		EXPECT_FALSE(load(c.text)) << c.name;
		EXPECT_EQ(c.warnings, log.warnings()) << c.name;
	}
}

TEST(BdfLoad, DuplicatesWarnAndTheLastWins) {
	TestSupport::LogCapture log;
	Glyph g{65};
	// A full blank bitmap ahead of the real one. If the first were kept, the picture at the end
	// would be empty.
	g.extra = "BITMAP\n00\n00\n00\n";
	// The header already has both properties, so these are the second ones. Only the outer quotes
	// are removed from the name; the inner pair stays.
	std::unique_ptr<BdfFont> font = load(bdf({g}, "FAMILY_NAME \"Other \"Name\"\"\nSLANT \"I\"\n"));
	ASSERT_TRUE(font);
	EXPECT_STREQ("Other \"Name\"", font->getFamilyName());
	EXPECT_STREQ("I", font->getFontSlant());
	EXPECT_THAT(log.warnings(),
	            ElementsAre("BdfFont::loadFont: Duplicated FAMILY_NAME", "BdfFont::loadFont: Duplicated SLANT",
	                        "Bdf::loadCharacter(): Double BITMAP definitions"));
	EXPECT_THAT(render(*font, 'A', 4, 4), ElementsAre("....", "####", "#..#", "####"));
}

// Found by fuzzing: a BBX after the rows made the glyph claim a bigger bitmap than it had.
TEST(BdfLoad, ABoxAfterTheBitmapDoesNotResizeIt) {
	std::string text = bdf({Glyph{65}});
	// A 16 x 9 box would need 2 * 9 = 18 bytes, but the rows read before it filled only 3. Taking
	// the late box would make drawing read past the bitmap, so the glyph must keep its 4 x 3 box,
	// which equals the default and leaves the boxes array null.
	text.replace(text.find("ENDCHAR"), 7, "BBX 16 9 -1 -2\nENDCHAR");
	std::unique_ptr<BdfFont> font = load(text);
	ASSERT_TRUE(font);
	EXPECT_EQ(nullptr, font->getFontData().boxes);
	EXPECT_THAT(render(*font, 'A', 6, 6), ElementsAre("......", "####..", "#..#..", "####..", "......", "......"));
}

// Found by fuzzing: an advance at the int limit becomes the advance of every missing glyph.
TEST(BdfLoad, AHugeAdvanceDoesNotOverflowWidths) {
	Glyph g{65};
	g.dwidth = "DWIDTH 2147483647 0";
	std::unique_ptr<BdfFont> font = load(bdf({g}));
	ASSERT_TRUE(font);
	EXPECT_EQ(INT_MAX, font->getMaxCharWidth());
	// 'z' is missing and there is no default character, so each one counts the maximum advance.
	// Two of them exceed an int, and the sum must stop at INT_MAX instead of wrapping to a
	// negative width.
	EXPECT_EQ(INT_MAX, font->getStringWidth(Common::String("zz")));
}

TEST(BdfLoad, LowercaseHexAndJunkDigits) {
	Glyph g{65};
	// A character that is no hex digit counts as 0 and doesn't fail the glyph, unlike a row of the
	// wrong length. So "z9" gives a blank row, and 'A', binary 1010, gives "#.#.".
	g.rows = {"f0", "z9", "Ab"}; // only the first digit of each row is inside the 4-wide glyph
	std::unique_ptr<BdfFont> font = load(bdf({g}));
	ASSERT_TRUE(font);
	EXPECT_THAT(render(*font, 'A', 4, 4), ElementsAre("....", "####", "....", "#.#."));
}

TEST(BdfDraw, ClipsAtEveryEdgeAndWritesEveryDepth) {
	std::unique_ptr<BdfFont> font = load(bdf({Glyph{65}}));
	ASSERT_TRUE(font);
	// The box covers rows 1 to 3 of the cell; moved by -2, its first row is above the surface and
	// its first two columns are left of it.
	EXPECT_THAT(render(*font, 'A', 3, 3, -2, -2),
	            ElementsAre(".#.", "##.", "...")); // rows 1, 2, columns 2, 3 of the box
	EXPECT_THAT(render(*font, 'A', 3, 3, 1, 0), ElementsAre("...", ".##", ".#."));
	EXPECT_THAT(render(*font, 'A', 3, 3, 10, 10), ElementsAre("...", "...", "..."));
	for (int bpp : {2, 4}) {
		Surface s;
		s.create(6, 6, bpp == 2 ? PixelFormat::createFormatRGB565() : PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24));
		font->drawChar(&s, 'A', 0, 0, 0xABCD1234);
		// Two-byte pixels keep the low 16 bits of the colour, 0x1234 out of 0xABCD1234. Pixel (0,
		// 1) is the box's top left corner and (1, 2) lies in its hole, which must stay untouched.
		EXPECT_EQ(bpp == 2 ? 0x1234u : 0xABCD1234u, s.getPixel(0, 1));
		EXPECT_EQ(0u, s.getPixel(1, 2));
		s.free();
	}
}

TEST(BdfCache, RoundTripKeepsMetricsAndGlyphs) {
	// The codes leave gaps between 32 and 200, so the table also has null bitmaps that must come
	// back null. The space is the opposite case: a glyph with no bytes, which must not come back
	// as missing.
	Glyph space{32}, a{65}, b{66}, c{200};
	space.dwidth = "DWIDTH 3 0";
	space.bbx = "BBX 0 0 0 0"; // as otf2bdf writes a space: no bitmap bytes, still a glyph
	space.rows = {};
	b.dwidth = "DWIDTH 7 0";
	// Nine pixels need two bytes a row, so this checks row padding as well as negative offsets.
	b.bbx = "BBX 9 2 -1 -2";
	b.rows = {"FF80", "8080"};
	std::unique_ptr<BdfFont> font = load(bdf({space, a, b, c}, "DEFAULT_CHAR 66\n"));
	ASSERT_TRUE(font);
	std::unique_ptr<BdfFont> back = loadCache(cacheBytes(*font));
	ASSERT_TRUE(back);
	expectSameFont(*font, *back);
	EXPECT_EQ(3, back->getCharWidth(' '));
	// The cache has no names, so these are null after loading, and the pixel size is taken from
	// the line height.
	EXPECT_EQ(nullptr, back->getFamilyName());
	EXPECT_EQ(nullptr, back->getFontSlant());
	EXPECT_EQ(font->getFontHeight(), back->getFontSize());

	std::unique_ptr<BdfFont> fixed = load(bdf({a}));
	back = loadCache(cacheBytes(*fixed));
	ASSERT_TRUE(back);
	expectSameFont(*fixed, *back);

	// Real fonts, fixed and proportional, as converted by pcf2bdf and otf2bdf.
	for (const char *name : {"5x8-ISO8859-1.bdf", "helvB12-ISO8859-1.bdf", "DejaVuSans-11.bdf"}) {
		std::unique_ptr<BdfFont> real = load(TestSupport::fixtureBytes(std::string("graphics/fonts/") + name));
		ASSERT_TRUE(real) << name;
		back = loadCache(cacheBytes(*real));
		ASSERT_TRUE(back) << name;
		expectSameFont(*real, *back);
	}
}

TEST(BdfCache, DamagedFilesAreRefused) {
	Glyph a{65}, b{66};
	b.bbx = "BBX 2 2 0 0";
	b.rows = {"C0", "C0"};
	std::unique_ptr<BdfFont> font = load(bdf({a, b}));
	ASSERT_TRUE(font);
	const std::string good = cacheBytes(*font);
	ASSERT_TRUE(loadCache(good));
	// numCharacters 2 at offset 20, then the first glyph's byte count, 3.
	ASSERT_EQ(std::string("\x00\x02\x00\x00\x00\x03", 6), good.substr(20, 6));

	std::string magic = good, version = good, zero = good, huge = good, mismatch = good;
	magic[0] = 'X';
	version[7] = 2;
	zero[20] = zero[21] = 0;                                // numCharacters
	huge[22] = huge[23] = huge[24] = huge[25] = (char)0xFF; // a 4 GB glyph
	mismatch[25] = 4;                                       // 4 bytes for a 4 x 3 glyph of 3
	std::vector<std::string> bad = {magic, version, huge, mismatch};
	// Takes each shorter length, from an empty file to one byte short of the full file, so a cut
	// in any field or bitmap has to be noticed.
	for (size_t cut = 0; cut < good.size(); ++cut)
		bad.push_back(good.substr(0, cut));
	for (const std::string &bytes : bad) {
		TestSupport::LogCapture log;
		EXPECT_FALSE(loadCache(bytes)) << bytes.size();
		// These files are refused without a message. The one with zero characters does warn, which
		// is why it is kept out of the list and checked by itself.
		EXPECT_TRUE(log.warnings().empty()) << bytes.size();
	}
	TestSupport::LogCapture log;
	EXPECT_FALSE(loadCache(zero));
	EXPECT_THAT(log.warnings(), ElementsAre("BdfFont::loadFromCache(): Requested to load 0 characters font"));
}

TEST(BdfCache, UnwritableFileWarns) {
	TestSupport::FsLogCapture log;
	std::unique_ptr<BdfFont> font = load(bdf({Glyph{65}}));
	ASSERT_TRUE(font);
	// The directory must not exist, so opening the file fails; the result is false and a warning
	// with the path.
	EXPECT_FALSE(BdfFont::cacheFontData(*font, Common::Path("/nonexistent-dir/x/font.fcc")));
	EXPECT_THAT(log.warnings(),
	            ElementsAre("BdfFont::cacheFontData: Couldn't open file '/nonexistent-dir/x/font.fcc' for writing"));
}

TEST(BdfScale, DoublesBoxesAndReplicatesPixels) {
	Glyph a{65}, b{66};
	b.bbx = "BBX 3 2 -1 -1";
	b.dwidth = "DWIDTH 3 0";
	b.rows = {"A0", "40"};
	std::unique_ptr<BdfFont> font = load(bdf({a, b}));
	ASSERT_TRUE(font);
	// Going from size 6 to 12 doubles each metric, offsets included: ascent 4 becomes 8, and the
	// box 3 x 2 at (-1, -1) becomes 6 x 4 at (-2, -2).
	std::unique_ptr<BdfFont> big(BdfFont::scaleFont(font.get(), 12));
	ASSERT_TRUE(big);
	const BdfFontData &d = big->getFontData();
	EXPECT_EQ(12, d.height);
	EXPECT_EQ(12, d.size);
	EXPECT_EQ(8, d.ascent);
	EXPECT_EQ(8, d.maxAdvance);
	ASSERT_TRUE(d.boxes && d.advances);
	EXPECT_EQ(6, d.boxes[1].width);
	EXPECT_EQ(4, d.boxes[1].height);
	EXPECT_EQ(-2, d.boxes[1].xOffset);
	EXPECT_EQ(-2, d.boxes[1].yOffset);
	EXPECT_EQ(6, d.advances[1]);
	// The pen starts at 1, and at 2 in the large font, to make up for the negative x offset; at 0
	// the left column would be clipped.
	const std::vector<std::string> small = render(*font, 'B', 4, 6, 1, 0);
	const std::vector<std::string> large = render(*big, 'B', 8, 12, 2, 0);
	for (int y = 0; y < 12; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(small[y / 2][x / 2], large[y][x]) << x << "," << y;

	// Scaling to the current size still gives a separate font that the caller owns, with equal
	// data and, unlike a cached one, its family name.
	std::unique_ptr<BdfFont> same(BdfFont::scaleFont(font.get(), 6));
	ASSERT_TRUE(same);
	expectSameFont(*font, *same);
	EXPECT_STREQ("Test Sans", same->getFamilyName());
}

// The ink of a glyph as rows of '#' and '.' over its own box; empty when it has no glyph.
std::vector<std::string> glyphInk(const BdfFont &font, uint32 chr) {
	const BdfFontData &d = font.getFontData();
	const int index = font.mapToIndex(chr);
	if (index < 0 || !d.bitmaps[index])
		return {};
	const BdfBoundingBox &b = d.boxes ? d.boxes[index] : d.defaultBox;
	// Rows start on whole bytes and the leftmost pixel is the highest bit: x = 9 is in the row's
	// second byte, under mask 0x40.
	const int pitch = (b.width + 7) / 8;
	std::vector<std::string> rows;
	for (int y = 0; y < b.height; ++y) {
		std::string row;
		for (int x = 0; x < b.width; ++x)
			row += (d.bitmaps[index][y * pitch + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
		rows.push_back(row);
	}
	return rows;
}

// False for a blank glyph as well as for one that doesn't exist.
bool hasInk(const std::vector<std::string> &rows) {
	for (const std::string &row : rows)
		if (row.find('#') != std::string::npos)
			return true;
	return false;
}

// Shrinking keeps every stroke: the one-pixel bars of '-', '_', '+', '=' and 'e' that sampling
// pixel centres skipped. The sizes are those the built-in theme asks at each GUI scale (12 points
// times 25% to 100%).
TEST(BdfScale, ShrinkingBuiltinFontsKeepsEveryStroke) {
	const BdfFontData *fonts[] = {&kConsoleFontData, &kGuiFontData, &kBigGuiFontData};
	for (const BdfFontData *data : fonts) {
		const BdfFont font(*data, DisposeAfterUse::NO);
		for (int size : {3, 6, 9, 12}) {
			// Only shrinking is tested here, so sizes at or above the font's own are passed over.
			if (size >= font.getFontSize())
				continue;
			std::unique_ptr<BdfFont> small(BdfFont::scaleFont(&font, size));
			ASSERT_TRUE(small);
			for (uint32 chr = 0x20; chr <= 0x17E; ++chr) {
				// Spaces and codes without a glyph have no ink to lose.
				if (!hasInk(glyphInk(font, chr)))
					continue;
				EXPECT_TRUE(hasInk(glyphInk(*small, chr)))
				    << font.getFamilyName() << " at " << size << " loses U+" << std::hex << chr;
			}
			// '-' stays a solid bar at least as wide as it is thick.
			int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
			const std::vector<std::string> dash = glyphInk(*small, '-');
			for (int y = 0; y < (int)dash.size(); ++y)
				for (int x = 0; x < (int)dash[y].size(); ++x)
					if (dash[y][x] == '#') {
						top = std::min(top, y), bottom = std::max(bottom, y);
						left = std::min(left, x), right = std::max(right, x);
					}
			// If no pixel was found, bottom is still -1 and the other limits are only their
			// starting values, so the checks below would mean nothing.
			ASSERT_GE(bottom, 0) << font.getFamilyName() << " at " << size;
			// Both sides are one less than the real width and thickness, so comparing them
			// compares those.
			EXPECT_GE(right - left, bottom - top) << font.getFamilyName() << " at " << size;
			// Each row between the limits must be filled from edge to edge, so a bar with a hole
			// or a ragged end fails.
			for (int y = top; y <= bottom; ++y)
				EXPECT_EQ(std::string(right - left + 1, '#'), dash[y].substr(left, right - left + 1))
				    << font.getFamilyName() << " at " << size;
		}
	}
}

// The 'e' of the built-in fonts shrunk keeps the gap below its bar: a row inked at the left but
// not at the right edge, between rows that reach the right edge (the bar above, the bowl's
// bottom below).
TEST(BdfScale, AShrunkEKeepsTheGapBelowItsBar) {
	struct Case {
		const BdfFontData *data;
		int size;
	} cases[] = {
	    {&kBigGuiFontData, 12}, // the default: the theme's 12 points of the 14-point Helvetica
	    {&kBigGuiFontData, 13},
	};
	for (const Case &c : cases) {
		const BdfFont font(*c.data, DisposeAfterUse::NO);
		std::unique_ptr<BdfFont> small(BdfFont::scaleFont(&font, c.size));
		ASSERT_TRUE(small);
		const std::vector<std::string> e = glyphInk(*small, 'e');
		// The rightmost inked column over all rows, not the box edge, since the box may have blank
		// columns. Blank rows are skipped because npos would win the maximum.
		size_t right = 0;
		for (const std::string &row : e)
			if (row.find_last_of('#') != std::string::npos)
				right = std::max(right, row.find_last_of('#'));
		bool gap = false;
		// The first and last rows can't be the gap, as it needs a row on either side. Writing y +
		// 1 < size avoids the unsigned wrap of size - 1 when there are no rows.
		for (size_t y = 1; y + 1 < e.size(); ++y) {
			auto reaches = [&](size_t r) { return e[r].size() > right && e[r][right] == '#'; };
			bool above = false, below = false;
			for (size_t k = 0; k < y; ++k)
				above = above || reaches(k);
			for (size_t k = y + 1; k < e.size(); ++k)
				below = below || reaches(k);
			// For ".##.", "#..#", "####", "#...", ".###" the right column is 3. Row 3 has ink at
			// column 0 but not at 3, row 1 reaches it above and row 4 below, so row 3 is the gap.
			gap = gap || (e[y][0] == '#' && !reaches(y) && above && below);
		}
		std::string picture;
		for (const std::string &row : e)
			picture += row + "\n";
		EXPECT_TRUE(gap) << font.getFamilyName() << " at " << c.size << "\n" << picture;
	}
}

// Where sampling already keeps every row and column, shrinking gives what it gave: a 6 x 6 box
// halved keeps the cells at odd offsets, and the cells it skips are blank.
TEST(BdfScale, ShrinkingKeepsSampledPixelsAndAddsSkippedStrokes) {
	Glyph a{65};
	a.dwidth = "DWIDTH 6 0";
	a.bbx = "BBX 6 6 0 0";
	// 54 is binary 01010100, ink at columns 1, 3 and 5, on rows 1, 3 and 5. Those are the cells
	// sampling keeps, so the halved glyph is solid.
	a.rows = {"00", "54", "00", "54", "00", "54"};
	Glyph b = a;
	b.encoding = 66;
	b.rows = {"00", "00", "FC", "00", "00", "00"}; // one bar on a row sampling skips
	std::unique_ptr<BdfFont> font = load(bdf({a, b}));
	ASSERT_TRUE(font);
	std::unique_ptr<BdfFont> half(BdfFont::scaleFont(font.get(), 3));
	ASSERT_TRUE(half);
	EXPECT_EQ((std::vector<std::string>{"###", "###", "###"}), glyphInk(*half, 'A'));
	// The bar is on source row 2, which sampling passes over. It must appear in output row 1,
	// which stands for source rows 2 and 3, and must not spread to its neighbours.
	EXPECT_EQ((std::vector<std::string>{"...", "###", "..."}), glyphInk(*half, 'B'));
}

TEST(BdfScale, RefusesWhatCannotBeScaled) {
	TestSupport::LogCapture log;
	EXPECT_EQ(nullptr, BdfFont::scaleFont(nullptr, 12));
	std::unique_ptr<BdfFont> font = load(bdf({Glyph{65}}));
	ASSERT_TRUE(font);
	EXPECT_EQ(nullptr, BdfFont::scaleFont(font.get(), 0));
	EXPECT_EQ(nullptr, BdfFont::scaleFont(font.get(), -1));
	// The position is found in a font without glyphs, which works because the header is the same
	// in both texts and comes before the glyphs. The reader accepts a size of 0; it is the scaler
	// that refuses it.
	std::unique_ptr<BdfFont> noSize = load(bdf({Glyph{65}}).replace(bdf({}).find("PIXEL_SIZE 6"), 12, "PIXEL_SIZE 0"));
	ASSERT_TRUE(noSize);
	EXPECT_EQ(nullptr, BdfFont::scaleFont(noSize.get(), 12));
	EXPECT_THAT(log.warnings(), ElementsAre("BdfFont::scaleFont(): Empty font reference in scale font",
	                                        "BdfFont::scaleFont(): Requested to scale to size 0",
	                                        "BdfFont::scaleFont(): Requested to scale to size -1",
	                                        "BdfFont::scaleFont(): Requested to scale 0 size font"));
}
