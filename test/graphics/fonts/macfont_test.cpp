// Macintosh NFNT/FONT strikes and FOND families: reading, drawing, kerning and refusals of
// damaged resources, on resources written by the test's own writer.
#include "graphics/fonts/macfont.h"

#include "common/memstream.h"
#include "glyph_canvas.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"
#include "macfont_writer.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Graphics;
using FontTest::Canvas;
using testing::ElementsAre;

namespace {

// The stream reads the caller's bytes in place and is gone on return, so the font must by then
// hold its own copy of whatever it needs. Tests that pass a family declare it before the font,
// which keeps it alive while kerning is asked for.
bool load(MacFONTFont &font, const std::string &bytes, MacFontFamily *family = nullptr, int size = 12, int style = 0) {
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	return font.loadFont(stream, family, size, style);
}

bool load(MacFontFamily &family, const std::string &bytes) {
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	return family.load(stream);
}

// offset is the raw byte of the offset/width table, not the final kerning: loading adds the font's
// kernMax to it. With kernMax -1 the default of 0 puts the image one pixel left of the pen.
MacFontWriter::Glyph glyph(std::vector<std::string> rows, int width, int offset = 0) {
	MacFontWriter::Glyph g;
	g.rows = std::move(rows);
	g.width = width;
	g.offset = offset;
	return g;
}

// 'A' (3 wide), 'B' missing, 'C' reaching one pixel left of the pen, and a box as the
// missing-character glyph; kernMax -1, so offset byte 1 is kerning 0.
MacFontWriter::Nfnt sampleFont() {
	// Images are packed side by side in the strike: A takes columns 0-2, B none, C 3-4 and the box
	// 5-7. The location table is therefore 0, 3, 3, 5, 8, and a row fits one 16-bit word. Tests
	// below patch these entries by position, so a change of glyph widths here changes what they
	// damage.
	MacFontWriter::Nfnt f;
	f.firstChar = 'A';
	f.lastChar = 'C';
	f.widMax = 4;
	f.kernMax = -1;
	f.fRectWidth = 4;
	f.fRectHeight = 4;
	f.ascent = 3;
	f.descent = 1;
	f.leading = 2;
	f.glyphs.push_back(glyph({".#.", "#.#", "###", "..."}, 4, 1));
	MacFontWriter::Glyph missing;
	missing.missing = true;
	f.glyphs.push_back(missing);
	f.glyphs.push_back(glyph({"##", "#.", "##", ".."}, 2, 0));
	f.missingGlyph = glyph({"###", "#.#", "###", "..."}, 3, 1);
	return f;
}

TEST(MacFontLoad, ReadsMetricsAdvancesAndGlyphs) {
	MacFONTFont font;
	ASSERT_TRUE(load(font, MacFontWriter::writeNfnt(sampleFont())));
	EXPECT_EQ(3, font.getFontAscent());
	EXPECT_EQ(1, font.getFontDescent());
	EXPECT_EQ(2, font.getFontLeading());
	EXPECT_EQ(4 + 2, font.getFontHeight());
	EXPECT_EQ(4, font.getMaxCharWidth());
	EXPECT_EQ(0, font.getKerningOffset('A', 'C')) << "no family";

	// B lies inside the range but is marked missing, so it advances by 0 and does not borrow the
	// box. '@' and 'D' sit just outside either end and, like the wide code, take the box's advance
	// of 3.
	struct Case {
		uint32 chr;
		int width;
	} cases[] = {{'A', 4}, {'B', 0}, {'C', 2}, {'@', 3}, {'D', 3}, {0x263A, 3}};
	for (const Case &c : cases)
		EXPECT_EQ(c.width, font.getCharWidth(c.chr)) << c.chr;

	const MacGlyph *c = font.lookupGlyph('C');
	ASSERT_NE(nullptr, c);
	EXPECT_EQ(3, c->bitmapOffset);
	EXPECT_EQ(2, c->bitmapWidth);
	EXPECT_EQ(-1, c->kerningOffset);
	// The pointers are compared, not the contents: codes outside the range share one
	// missing-character record.
	EXPECT_EQ(font.lookupGlyph('Z'), font.lookupGlyph(0));

	// Missing 'B' draws nothing; 'C' starts one pixel left of its pen; codes outside the
	// range draw the box.
	Canvas canvas(16, 4);
	// The pen goes 1, 5, 5, 7: A advances by 4, B by 0, C by 2. C is drawn from column 4, one left
	// of its pen at 5, and the box fills columns 7-9.
	int x = 1;
	for (char ch : std::string("ABCZ")) {
		font.drawChar(&canvas.s, (byte)ch, x, 0, 1);
		x += font.getCharWidth((byte)ch);
	}
	EXPECT_THAT(canvas.rows(),
	            ElementsAre("..#.##.###......", ".#.##..#.#......", ".#####.###......", "................"));
}

// Before a load there is not even a missing-character glyph to fall back on: the lookup answers
// null, and both the width query and drawing have to manage without a glyph.
TEST(MacFontLoad, EmptyFontAnswersMaxWidthAndDrawsNothing) {
	MacFONTFont font;
	EXPECT_EQ(nullptr, font.lookupGlyph('A'));
	EXPECT_EQ(0, font.getCharWidth('A'));
	Canvas canvas(4, 4);
	font.drawChar(&canvas.s, 'A', 0, 0, 1);
	EXPECT_THAT(canvas.rows(), ElementsAre("....", "....", "....", "...."));
}

TEST(MacFontDraw, WritesEveryPixelSizeAndClips) {
	MacFONTFont font;
	ASSERT_TRUE(load(font, MacFontWriter::writeNfnt(sampleFont())));
	for (int bpp : {1, 2, 4}) {
		Canvas canvas(3, 3, bpp);
		// At (-1, -1) the glyph's first row and first column fall off the surface, so its rows 1
		// and 2 appear as ".#" and "##" in the corner.
		font.drawChar(&canvas.s, 'A', -1, -1, 0xFFFFFFFF);
		EXPECT_THAT(canvas.rows(), ElementsAre(".#.", "##.", "...")) << bpp;
		// The colour is given as 32 set bits; a narrower pixel keeps just the bits it has room
		// for.
		const uint32 full = bpp == 1 ? 0xFF : bpp == 2 ? 0xFFFF : 0xFFFFFFFF;
		EXPECT_EQ(full, canvas.s.getPixel(1, 1)) << bpp;
	}
	// Wholly outside: nothing, and no reads beyond the surface.
	Canvas canvas(3, 3);
	// 3 is the first position past the right and bottom edges, while -10 leaves the whole glyph
	// beyond the left and top ones.
	for (int at : {-10, 3, 4, 100})
		font.drawChar(&canvas.s, 'A', at, at, 1);
	EXPECT_THAT(canvas.rows(), ElementsAre("...", "...", "..."));
}

TEST(MacFontLoad, OffsetWidthTableHighWordComesFromPositiveDescent) {
	// A gap puts the table at byte 16 + 2 * 0x10010: its word offset needs a high word of 1.
	MacFontWriter::Nfnt f = sampleFont();
	// The table closes the resource with five 2-byte entries: three characters, the
	// missing-character glyph and an end entry. That makes the 10 bytes taken off here.
	const size_t base = MacFontWriter::writeNfnt(f).size() - 10; // bytes before the table
	f.gap = 16 + 2 * 0x10010 - base;
	f.highWordInDescent = true;
	const std::string far = MacFontWriter::writeNfnt(f);
	// The header field counts words from its own position at byte 16 and holds just the low half
	// of 0x10010; the 1 that completes it sits in nDescent. Checking both shows that the fixture
	// really needs the high word.
	ASSERT_EQ(0x0010, (byte)far[MacFontWriter::kOWTLoc] << 8 | (byte)far[MacFontWriter::kOWTLoc + 1]);
	ASSERT_EQ(1, far[MacFontWriter::kNDescent + 1]);
	MacFONTFont font;
	ASSERT_TRUE(load(font, far));
	// The loaded record keeps the table's byte position from the start of the resource, not the
	// word count stored in the header.
	EXPECT_EQ(16u + 2 * 0x10010, font.getFontData().owTLoc);
	EXPECT_EQ(4, font.getCharWidth('A'));

	// Zero or negative nDescent is a descent, not a high word.
	for (int16 nDescent : {0, -1}) {
		MacFontWriter::Nfnt n = sampleFont();
		n.nDescent = nDescent;
		MacFONTFont plain;
		ASSERT_TRUE(load(plain, MacFontWriter::writeNfnt(n))) << nDescent;
		EXPECT_EQ(4, plain.getCharWidth('A')) << nDescent;
		EXPECT_EQ(nDescent, plain.getFontData().nDescent);
	}
}

TEST(MacFontLoad, OptionalTablesAreRead) {
	MacFontWriter::Nfnt f = sampleFont();
	// The two low bits of the type announce the optional per-glyph tables. The width table's entry
	// is kept in widthEntry, yet the advance still comes from the offset/width table, so C stays
	// at 2.
	f.fontType = 0x9003;
	f.widthWords = 0x1234;
	f.heightWords = 0x0203;
	TestSupport::LogCapture log;
	MacFONTFont font;
	ASSERT_TRUE(load(font, MacFontWriter::writeNfnt(f)));
	EXPECT_THAT(log.warnings(), ElementsAre("Skipping glyph-width table"));
	EXPECT_EQ(0x1234, font.lookupGlyph('C')->widthEntry);
	EXPECT_EQ(0x0203, font.lookupGlyph('C')->height);
	EXPECT_EQ(2, font.getCharWidth('C'));
}

// A damaged resource is refused with its warning, and the font keeps what it had.
TEST(MacFontLoad, DamagedResourcesAreRefused) {
	const std::string good = MacFontWriter::writeNfnt(sampleFont());
	const size_t strikeEnd = MacFontWriter::kStrike + 2 * 4; // one row word (8 bits), 4 rows
	struct Case {
		const char *name;
		std::string bytes;
		const char *warning;
	};
	std::vector<Case> cases;
	// Changes one 16-bit field in a copy and leaves the rest valid, so the expected warning can be
	// traced to that field alone.
	auto patched = [&](size_t at, uint16 v) {
		std::string b = good;
		MacFontWriter::set16(b, at, v);
		return b;
	};
	// Bits 2 and 3 of the type hold the depth as a power of two: 0x9004 has 1 there, for 2 bits,
	// and 0x900C has 3, for 8 bits.
	cases.push_back(
	    {"2 bits per pixel", patched(MacFontWriter::kFontType, 0x9004), "MacFONTFont: 2bpp fonts are not supported"});
	cases.push_back(
	    {"8 bits per pixel", patched(MacFontWriter::kFontType, 0x900C), "MacFONTFont: 8bpp fonts are not supported"});
	// The header is 26 bytes, so this is one byte short.
	cases.push_back({"short header", good.substr(0, 25), "MacFONTFont: font header is truncated"});
	cases.push_back({"last below first", patched(MacFontWriter::kLastChar, '@'),
	                 "MacFONTFont: last character 64 is below the first 65"});
	// 0x4000 words make rows of 32768 bytes, far more than the resource holds.
	cases.push_back({"strike beyond the resource", patched(MacFontWriter::kRowWords, 0x4000),
	                 "MacFONTFont: the strike is beyond the resource"});
	// Leaves three of the five locations.
	cases.push_back({"location table cut", good.substr(0, strikeEnd + 6),
	                 "MacFONTFont: the location table is beyond the resource"});
	// The last location, normally 8, closes the box's image; 33 lies past the 16 columns of a
	// one-word row.
	cases.push_back({"location beyond the strike", patched(strikeEnd + 2 * 4, 33),
	                 "MacFONTFont: the location table points beyond the strike"});
	// C's start drops from 3 to 1, below B's start at 3, which would give B a width of -2.
	cases.push_back({"locations going back", patched(strikeEnd + 2 * 2, 1),
	                 "MacFONTFont: the location table points beyond the strike"});
	cases.push_back({"offset/width table cut", good.substr(0, good.size() - 4),
	                 "MacFONTFont: the offset/width table is beyond the resource"});
	cases.push_back({"offset/width table far off", patched(MacFontWriter::kOWTLoc, 0x7000),
	                 "MacFONTFont: the offset/width table is beyond the resource"});
	// The type now promises a table that was never written after the offset/width table.
	cases.push_back({"glyph tables cut", patched(MacFontWriter::kFontType, 0x9001),
	                 "MacFONTFont: the glyph tables are beyond the resource"});
	cases.push_back({"empty resource", "", "MacFONTFont: font header is truncated"});

	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		MacFONTFont font;
		// A good load comes first so that the refusal has something to preserve; the log is then
		// cleared so that just the refusal's own warning is counted.
		ASSERT_TRUE(load(font, good));
		log.clear();
		EXPECT_FALSE(load(font, c.bytes)) << c.name;
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.name;
		EXPECT_EQ(4, font.getCharWidth('A')) << c.name;
		EXPECT_EQ(4, font.getFontData().fRectHeight) << c.name;
	}
}

// A missing entry does not overwrite the glyph record already in the font. B keeps its advance of
// 5 from the first load, where a fresh font answers 0, so reloading into a used font can differ
// from loading into a new one.
TEST(MacFontLoad, MissingEntryKeepsAnEarlierLoadsGlyph) {
	MacFontWriter::Nfnt f = sampleFont();
	f.glyphs[1] = glyph({"#", "#", "#", "#"}, 5, 1);
	MacFONTFont font;
	ASSERT_TRUE(load(font, MacFontWriter::writeNfnt(f)));
	ASSERT_TRUE(load(font, MacFontWriter::writeNfnt(sampleFont())));
	EXPECT_EQ(5, font.getCharWidth('B'));
}

MacFontWriter::Fond sampleFamily() {
	MacFontWriter::Fond f;
	f.famID = 1234;
	f.firstChar = 'A';
	f.lastChar = 'C';
	f.assoc = {{9, 0, 300}, {12, 0, 301}, {12, 1, 302}};
	// Each style has last - first + 3 = 5 widths: one each for A, B and C, then two closing
	// entries that no character lookup returns.
	f.styleWidths = {{0, {10, 11, 12, 13, 14}}, {1, {20, 21, 22, 23, 24}}};
	// Distances are fixed point with 4096 for one em, so 2048 is half the point size. The repeated
	// pair inside this entry and the second entry for style 0 below exercise two different
	// precedence rules.
	MacFontWriter::Kern plain{0, {{'A', 'V', 2048}, {'T', 'o', -2048}, {'A', 'V', 1024}}};
	MacFontWriter::Kern bold{1, {{'A', 'V', -4096}}};
	MacFontWriter::Kern plainAgain{0, {{'L', 'T', 300}, {'T', 'o', 77}}};
	f.kerns = {plain, bold, plainAgain};
	return f;
}

TEST(MacFontFamily, ReadsAssociationsWidthsAndKerning) {
	MacFontFamily family("Sample");
	ASSERT_TRUE(load(family, MacFontWriter::writeFond(sampleFamily())));
	EXPECT_EQ("Sample", family.getName());
	EXPECT_EQ(1234, family.getFontFamilyId());
	ASSERT_EQ(3u, family.getAssocTable().size());
	EXPECT_EQ(12, family.getAssocTable()[2]._fontSize);
	EXPECT_EQ(1, family.getAssocTable()[2]._fontStyle);
	EXPECT_EQ(302, family.getAssocTable()[2]._fontID);
	ASSERT_EQ(3u, family.getKernTable().size());
	// Loading keeps the duplicate pair and both entries for style 0; precedence is settled when a
	// pair is looked up.
	EXPECT_EQ(3u, family.getKernTable()[0]._kernTable.size());

	// Inside one entry the last duplicate wins, but across entries of a style the first one
	// holding the pair wins: T-o gives -2048, not 77, while L-T is found by going on to the later
	// entry. A style never borrows from another, so bold T-o is 0.
	struct Kerning {
		int style, left, right, distance;
	} kernings[] = {
	    {0, 'A', 'V', 1024},  // a later duplicate in the entry replaces the earlier
	    {0, 'T', 'o', -2048}, // the first entry of the style holding the pair answers
	    {0, 'L', 'T', 300},   {1, 'A', 'V', -4096}, {1, 'T', 'o', 0},
	    {2, 'A', 'V', 0},     {0, 'V', 'A', 0},     {0, 0x141, 'V', 0}, // a wider code does not alias 'A'
	    {0, 'A', 0x156, 0},
	};
	for (const Kerning &k : kernings)
		EXPECT_EQ(k.distance, family.getKerning(k.style, k.left, k.right)) << k.style << (char)k.left << (char)k.right;

	// -1 means no width is known, either because the style has no table or because the character
	// is outside the range; 0 would look like a real width.
	struct Width {
		int style;
		uint32 chr;
		int width;
	} widths[] = {{0, 'A', 10}, {0, 'C', 12}, {1, 'B', 21}, {0, '@', -1}, {0, 'D', -1}, {2, 'A', -1}};
	for (const Width &w : widths)
		EXPECT_EQ(w.width, family.getStyleWidth(w.style, w.chr)) << w.style << (char)w.chr;
}

TEST(MacFontFamily, KerningScalesWithThePointSize) {
	MacFontWriter::Fond f = sampleFamily();
	f.kerns = {{0, {{'A', 'V', 2048}, {'T', 'o', -2048}}}, {1, {{'A', 'V', 4096}}}};
	MacFontFamily family("Sample");
	ASSERT_TRUE(load(family, MacFontWriter::writeFond(f)));
	struct Case {
		// Half an em at 9 points is 4.5 pixels, cut toward zero: 4 for A-V and -4, not -5, for
		// T-o. The style given at load time picks the kerning entry.
		int size, style;
		uint32 left, right;
		int offset;
	} cases[] = {
	    {12, 0, 'A', 'V', 6}, {9, 0, 'A', 'V', 4}, {9, 0, 'T', 'o', -4}, {9, 1, 'A', 'V', 9}, {12, 0, 'V', 'A', 0}};
	for (const Case &c : cases) {
		MacFONTFont font;
		// The strike covers just A to C, yet pairs with V, T and o still kern: the answer depends
		// on the family, size and style, not on the glyphs present.
		ASSERT_TRUE(load(font, MacFontWriter::writeNfnt(sampleFont()), &family, c.size, c.style));
		EXPECT_EQ(c.offset, font.getKerningOffset(c.left, c.right)) << c.size << " " << c.style;
	}
}

// A family may stop after its associations without counting as damaged; its lookups then give the
// same answers as for an unknown pair or style.
TEST(MacFontFamily, HeaderOnlyFamilyEndsAfterItsAssociations) {
	MacFontWriter::Fond f = sampleFamily();
	f.tables = false;
	f.styleWidths.clear();
	f.kerns.clear();
	MacFontFamily family("Sample");
	ASSERT_TRUE(load(family, MacFontWriter::writeFond(f)));
	EXPECT_EQ(3u, family.getAssocTable().size());
	EXPECT_EQ(0, family.getKerning(0, 'A', 'V'));
	EXPECT_EQ(-1, family.getStyleWidth(0, 'A'));
}

TEST(MacFontFamily, DamagedFamiliesAreRefused) {
	const std::string good = MacFontWriter::writeFond(sampleFamily());
	// Table offsets are 32 bits wide. The resource is small enough for the low half, at + 2, to
	// hold the whole value, and the patches below change that half too.
	const size_t kernOff = (byte)good[MacFontWriter::kFfKernOff + 2] << 8 | (byte)good[MacFontWriter::kFfKernOff + 3];
	auto patched = [&](size_t at, uint16 v) {
		std::string b = good;
		MacFontWriter::set16(b, at, v);
		return b;
	};
	// The 60-byte cut leaves the 52-byte header, the count and one of three 6-byte associations.
	// Widening the range to 'Z' raises each style's widths from 5 to 28. The word at kernOff + 4
	// is the first entry's pair count, and 256 pairs of 4 bytes overrun the end. Kerning comes
	// last, so dropping 2 bytes cuts its final distance.
	struct Case {
		const char *name;
		std::string bytes;
		const char *warning;
	} cases[] = {
	    {"last below first", patched(MacFontWriter::kFfLastChar, '@'),
	     "MacFontFamily: last character 64 is below the first 65"},
	    {"short header", good.substr(0, 40), "MacFontFamily: FOND header is truncated"},
	    {"association table cut", good.substr(0, 60), "MacFontFamily: association table beyond the resource"},
	    {"too many associations", patched(MacFontWriter::kFfNumAssoc, 0x7000),
	     "MacFontFamily: association table beyond the resource"},
	    {"width table far off", patched(MacFontWriter::kFfWTabOff + 2, 0xFFF0),
	     "MacFontFamily: style-width table beyond the resource"},
	    {"wider character range", patched(MacFontWriter::kFfLastChar, 'Z'),
	     "MacFontFamily: style-width table beyond the resource"},
	    {"kerning table far off", patched(MacFontWriter::kFfKernOff + 2, 0xFFF0),
	     "MacFontFamily: kerning table beyond the resource"},
	    {"too many pairs", patched(kernOff + 4, 0x0100), "MacFontFamily: kerning table beyond the resource"},
	    {"kerning cut", good.substr(0, good.size() - 2), "MacFontFamily: kerning table beyond the resource"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		MacFontFamily family("Sample");
		EXPECT_FALSE(load(family, c.bytes)) << c.name;
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.name;
		// Associations come before the width and kerning tables, so a failure in a later table
		// must not leave them behind in the family.
		EXPECT_TRUE(family.getAssocTable().empty()) << c.name;
		EXPECT_EQ(0, family.getKerning(0, 'A', 'V')) << c.name;
	}
}

TEST(MacFontFamily, DebugOutputNamesTheTables) {
	TestSupport::LogCapture log;
	// The level is a global and has to be raised before the load, which is when these lines are
	// written.
	g_debugLevel = 10;
	MacFontFamily family("Sample");
	ASSERT_TRUE(load(family, MacFontWriter::writeFond(sampleFamily())));
	// Joining the lines keeps the checks independent of how the output is split between debug
	// calls.
	std::string all;
	for (const std::string &l : log.debugLines())
		all += l;
	EXPECT_NE(std::string::npos, all.find("flags: 9000 famid: 1234 first: 65 last: 67"));
	EXPECT_NE(std::string::npos, all.find("association cnt: 3"));
	EXPECT_NE(std::string::npos, all.find("  size: 12 style: 1 id: 302"));
	EXPECT_NE(std::string::npos, all.find("style widths entries: 2"));
	EXPECT_NE(std::string::npos, all.find("  style: 1 kernpairs: 1"));
}

// Hand-built records for what only styled fonts do.
MacFONTdata strikeRecord(int slant) {
	MacFONTdata d;
	d.firstChar = 'A';
	d.lastChar = 'A';
	// Two rows of 10 bytes make 80 columns, enough to place ink beyond the first 64 bits of a row.
	// The glyph itself uses just columns 0-1.
	d.fRectHeight = d.strikeRows = 2;
	d.ascent = 1;
	d.rowBytes = 10;
	d.strike.resize(20, 0);
	d.strike[0] = 0xC0;  // columns 0-1 of row 0
	d.strike[8] = 0xA0;  // columns 64 and 66 of row 0
	d.strike[18] = 0x40; // column 65 of row 1
	MacGlyph g;
	g.bitmapWidth = 2;
	g.width = 2;
	g.kerningOffset = 2;
	d.glyphs.push_back(g);
	d.slant = slant;
	return d;
}

TEST(MacFontDraw, StyledFontIgnoresKerningAndUnderlinesTheGap) {
	// With the pen at 6 and a kerning offset of 2, the plain glyph lands on columns 8-9 and the
	// styled ones on 6-7. The underline drawn here fills the two columns before the pen, 4-5, on
	// row 3, which is the ascent of 1 plus 2 and lies below the two-row strike.
	struct Case {
		int slant;
		std::vector<std::string> rows;
	} cases[] = {
	    {0, {"........##", ".........."}},            // plain: drawn at its kerning offset
	    {kMacFontBold, {"......##..", ".........."}}, // styled: at the pen
	    {kMacFontUnderline, {"......##..", "..........", "..........", "....##...."}},
	};
	for (const Case &c : cases) {
		MacFONTFont font(strikeRecord(c.slant));
		Canvas canvas(10, (int)c.rows.size());
		font.drawChar(&canvas.s, 'A', 6, 0, 1);
		EXPECT_EQ(c.rows, canvas.rows()) << c.slant;
	}
}

TEST(MacFontDraw, StrikeRunReadsFromBit64) {
	MacFONTFont font(strikeRecord(0));
	ManagedSurface dst;
	dst.create(5, 3, PixelFormat::createFormatCLUT8());
	// Strike columns 64-66 land on x 1-3: row 0 inks x 1 and 3 at y 1, and row 1 inks x 2 at y 2.
	font.drawStrikeRun(&dst, 7, 1, 1, 3);
	// Only 16 columns remain after column 64, so a width of 100 runs past the row, and y 5 is
	// already below the three-row surface.
	font.drawStrikeRun(&dst, 7, -2, 5, 100); // off the surface and past the strike: clipped
	std::vector<std::string> rows;
	for (int y = 0; y < 3; ++y) {
		std::string r;
		for (int x = 0; x < 5; ++x)
			r += dst.rawSurface().getPixel(x, y) == 7 ? '#' : '.';
		rows.push_back(r);
	}
	EXPECT_THAT(rows, ElementsAre(".....", ".#.#.", "..#.."));
}

} // namespace
