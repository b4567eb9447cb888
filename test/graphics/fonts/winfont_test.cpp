// Windows raster fonts from hand-made FNT data and font directories: the header, the
// refusals, the column-packed glyph bits, damaged data, the directory lookup and scaling.
#include "graphics/fonts/winfont.h"

#include "backends/fs/temp_tree.h"
#include "common/archive.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "glyph_canvas.h"
#include "graphics/surface.h"
#include "support/byte_builder.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"
#include "support/memory_win_resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace Graphics;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::ByteBuilder;
using TestSupport::LogCapture;

namespace {

// One glyph as rows of '#' (ink) and '.', as wide as the glyph; missing rows are blank.
struct TestGlyph {
	// Set apart from the row strings, so a glyph can be wide without listing any rows. Rows that
	// are given have to be at least this long, because makeFnt indexes them up to this width.
	int width;
	std::vector<std::string> rows;
};

// The fields makeFnt writes into an FNT header, plus the glyphs. The defaults describe a loadable
// proportional raster font of version 3 with three characters, so a test changes just the fields
// it is about.
struct FntSpec {
	uint16 version = 0x0300;
	uint16 type = 0;
	uint16 points = 10, vertRes = 96, horizRes = 96, ascent = 3;
	byte italic = 0, underline = 0, strikeOut = 0;
	uint16 weight = 400;
	// A pixWidth of 0 leaves the widths to the character table; a nonzero one makes the font fixed
	// pitch.
	uint16 pixWidth = 0, pixHeight = 4, maxWidth = 10;
	byte first = 'A', last = 'C', defaultChar = 'B';
	std::vector<TestGlyph> glyphs; // first .. last; missing ones are blank and 1 wide
	const char *face = "Test";
};

// Builds the bytes of an FNT resource. The header comes first, then room for the character table,
// then the glyph bits and the face name. Offsets known only once something is appended are written
// back into the table and header. Contradictory fields are not checked, which lets tests produce
// damaged fonts.
std::string makeFnt(const FntSpec &s) {
	const size_t header = s.version == 0x0300 ? 148 : s.version == 0x0200 ? 118 : 117;
	const size_t entry = s.version == 0x0300 ? 6 : 4;
	// One entry more than there are characters: 'A' to 'C' gives 67 - 65 + 2 = 4. With last two
	// below first, as in the reversed range of DamagedDataIsRefused, the count is 0 and no table
	// is written.
	const int count = s.last - s.first + 2;
	ByteBuilder b;
	b.u16(0, s.version).u16(66, s.type).u16(68, s.points).u16(70, s.vertRes).u16(72, s.horizRes);
	b.u16(74, s.ascent).u8(80, s.italic).u8(81, s.underline).u8(82, s.strikeOut).u16(83, s.weight);
	b.u16(86, s.pixWidth).u16(88, s.pixHeight).u16(93, s.maxWidth);
	b.u8(95, s.first).u8(96, s.last).u8(97, s.defaultChar);
	// The table's room has to exist before bits are appended, since b.size() then serves as the
	// offset of the next glyph. For version 3 and four entries the first bits land at 148 + 4 * 6
	// = 172.
	b.resize(header + count * entry);
	for (int i = 0; i < count; ++i) {
		// Stands in for characters without a given glyph and for the extra last entry, so those
		// entries also point at real bits.
		const TestGlyph blank{1, std::vector<std::string>(s.pixHeight, ".")};
		const TestGlyph &g = i < (int)s.glyphs.size() ? s.glyphs[i] : blank;
		const size_t at = b.size();
		// Rounded up to whole bytes: a width of 3 takes one byte column, a width of 10 takes two.
		const int columns = (g.width + 7) / 8;
		// Column by column, not row by row: the bytes for pixels 0 to 7 of the rows come first,
		// from top to bottom, then those for pixels 8 to 15. A glyph 10 wide and 4 high takes 8
		// bytes, and its pixel 9 in row 0 is bit 0x40 of byte 4.
		for (int c = 0; c < columns; ++c)
			for (int r = 0; r < s.pixHeight; ++r) {
				byte bits = 0;
				// Stopping at the width keeps the index inside the row string and leaves the
				// unused low bits of the last column clear.
				for (int k = 0; k < 8 && 8 * c + k < g.width; ++k)
					if (r < (int)g.rows.size() && g.rows[r][8 * c + k] == '#')
						bits |= 0x80 >> k;
				b.append(std::string(1, (char)bits));
			}
		// Entries are a 16-bit width followed by the offset of the bits, which is 32 bits wide in
		// version 3 and 16 bits in the others.
		const size_t e = header + i * entry;
		b.u16(e, g.width);
		if (entry == 6)
			b.u32(e + 2, (uint32)at);
		else
			b.u16(e + 2, (uint32)at);
	}
	b.u32(105, (uint32)b.append(std::string(s.face) + '\0'));
	// The total size goes in last, when nothing more will be appended.
	b.u32(2, (uint32)b.size());
	return b.str();
}

// Three glyphs of four rows: A 3 wide, B 10 wide (two byte columns), C 2 wide.
FntSpec threeGlyphs() {
	// The widths 3, 10 and 2 all differ, so a width alone tells which glyph was used. B reaches
	// into a second byte column with a different pattern in its upper rows, which shows up a wrong
	// column order.
	FntSpec s;
	s.glyphs = {{3, {"#.#", ".#.", "#.#", "..."}},
	            {10, {"#........#", ".#......#.", "..######..", "##########"}},
	            {2, {"##", "..", "##", ".."}}};
	return s;
}

// The stream ends with this call, so the font must have all it needs by the time loadFromFNT
// returns. The result is handed back unchecked because many tests expect a refusal.
bool load(WinFont &font, const std::string &bytes) {
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	return font.loadFromFNT(stream);
}

using FontTest::Canvas;

// Draws one character in colour 1 on a fresh canvas of w by h and returns its rows as text. The
// position may be negative or past the edges, which is how the clipping tests use it.
std::vector<std::string> drawn(const WinFont &font, uint32 chr, int w, int h, int x = 0, int y = 0) {
	Canvas c(w, h);
	font.drawChar(&c.s, chr, x, y, 1);
	return c.rows();
}

} // namespace

// The product is 4294836225, which fits an unsigned 32-bit integer but not a signed one. Dividing
// by 72 brings it back into the range of int.
TEST(WinFontRead, TheScaledSizeOfTheLargestFieldsHoldsItsProduct) {
	FntSpec s = threeGlyphs();
	s.points = 0xFFFF;
	s.vertRes = s.horizRes = 0xFFFF;
	WinFont font;
	ASSERT_TRUE(load(font, makeFnt(s)));
	EXPECT_EQ(59650503, font.getScaledSize(72)); // 65535 * 65535 / 72
}

TEST(WinFontRead, HeaderFieldsOfVersions2And3) {
	for (uint16 version : {0x0200, 0x0300}) {
		FntSpec s = threeGlyphs();
		s.version = version;
		s.points = 10;
		s.vertRes = s.horizRes = 96;
		// Any nonzero byte counts as italic, not just 1.
		s.italic = 5;
		s.strikeOut = 1;
		s.weight = 700;
		WinFont font;
		LogCapture log;
		ASSERT_TRUE(load(font, makeFnt(s))) << std::hex << version;
		EXPECT_THAT(log.warnings(), IsEmpty());
		EXPECT_EQ(4, font.getFontHeight());
		EXPECT_EQ(3, font.getFontAscent());
		EXPECT_EQ(10, font.getMaxCharWidth());
		// Descent and leading are not worked out from the header: an ascent of 3 in a height of 4
		// would leave 1.
		EXPECT_EQ(-1, font.getFontDescent());
		EXPECT_EQ(-1, font.getFontLeading());
		EXPECT_EQ("", font.getFontName());
		EXPECT_EQ(13, font.getScaledSize(72)); // 960 / 72, truncated
		EXPECT_EQ(WinFont::kStyleBold | WinFont::kStyleItalic, font.getStyle());
		EXPECT_TRUE(font.isStrikeOut());
		EXPECT_EQ(3, font.getCharWidth('A'));
		EXPECT_EQ(10, font.getCharWidth('B'));
		EXPECT_EQ(2, font.getCharWidth('C'));
		EXPECT_EQ(15, font.getStringWidth(Common::String("ABC")));
	}
}

// Bold is 1, italic 2 and underline 4, so bold with underline gives 5. Bold starts at a weight of
// exactly 700; 699 with italic gives 2 alone.
TEST(WinFontRead, StyleBits) {
	struct Case {
		uint16 weight;
		byte italic, underline;
		int style;
	} const cases[] = {{700, 0, 1, 5}, {699, 1, 0, 2}, {400, 0, 0, 0}, {900, 1, 1, 7}};
	for (const Case &c : cases) {
		FntSpec s = threeGlyphs();
		s.weight = c.weight;
		s.italic = c.italic;
		s.underline = c.underline;
		WinFont font;
		ASSERT_TRUE(load(font, makeFnt(s)));
		EXPECT_EQ(c.style, font.getStyle()) << c.weight;
	}
}

TEST(WinFontRead, RefusedVersionsAndVectorFonts) {
	struct Case {
		uint16 version, type;
		const char *warning;
	} const cases[] = {
	    {0x0100, 0, "WinFont: 1.0 raster fonts not supported"},
	    {0x0100, 1, "WinFont: vector fonts not supported"},
	    {0x0200, 1, "WinFont: vector fonts not supported"},
	    {0x0300, 3, "WinFont: vector fonts not supported"},
	    {0x0201, 0, "Bad FNT version 0201"},
	    {0x0000, 0, "Bad FNT version 0000"},
	};
	// The vector bit is looked at before the version, so version 0x0100 with type 1 gets the
	// vector warning. Type 3 shows that the low bit decides, not the whole value. One warning is
	// expected per refusal.
	for (const Case &c : cases) {
		FntSpec s = threeGlyphs();
		s.version = c.version;
		s.type = c.type;
		WinFont font;
		LogCapture log;
		EXPECT_FALSE(load(font, makeFnt(s))) << std::hex << c.version;
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
		EXPECT_EQ(0, font.getCharWidth('A'));
	}
	// Refused after the header: what was read stays.
	FntSpec vector = threeGlyphs();
	vector.type = 1;
	WinFont font;
	LogCapture log;
	EXPECT_FALSE(load(font, makeFnt(vector)));
	EXPECT_EQ(4, font.getFontHeight());
	EXPECT_EQ(13, font.getScaledSize(72));
}

TEST(WinFontRead, DifferingResolutionsWarnAndLoad) {
	FntSpec s = threeGlyphs();
	s.horizRes = 96;
	s.vertRes = 72;
	WinFont font;
	LogCapture log;
	EXPECT_TRUE(load(font, makeFnt(s)));
	EXPECT_THAT(log.warnings(), ElementsAre("WinFont::loadFromFNT(): FNT horizontal resolution and vertical "
	                                        "resolution differ (96 vs 72)"));
	// The vertical resolution counts: 10 * 72 / 72 is 10, where the horizontal 96 would give 13.
	EXPECT_EQ(10, font.getScaledSize(72));
}

TEST(WinFontRead, FixedPitchOverridesTheTableWidths) {
	FntSpec s = threeGlyphs();
	s.pixWidth = 8;
	// The widths the table gives are ignored, also for the bits.
	WinFont font;
	ASSERT_TRUE(load(font, makeFnt(s)));
	for (uint32 c : {'A', 'B', 'C', 'Z'})
		EXPECT_EQ(8, font.getCharWidth(c)) << (char)c;
	// At 8 pixels wide just the first of B's two byte columns is read, so its pixels 8 and 9
	// disappear.
	EXPECT_THAT(drawn(font, 'B', 8, 4), ElementsAre("#.......", ".#......", "..######", "########"));
}

TEST(WinFontDraw, ColumnPackedBitsAndClipping) {
	WinFont font;
	ASSERT_TRUE(load(font, makeFnt(threeGlyphs())));
	// The second byte column gives pixels 8 and 9 from its top bits; the rest is not ink.
	EXPECT_THAT(drawn(font, 'B', 12, 4), ElementsAre("#........#..", ".#......#...", "..######....", "##########.."));
	EXPECT_THAT(drawn(font, 'A', 5, 5, 1, 1), ElementsAre(".....", ".#.#.", "..#..", ".#.#.", "....."));
	// Clipped at every edge.
	EXPECT_THAT(drawn(font, 'A', 2, 2, -1, -1), ElementsAre("#.", ".#"));
	EXPECT_THAT(drawn(font, 'B', 3, 2, 8, 2), ElementsAre("...", "..."));
	// Shifted left by 8, B shows its second byte column: pixel 9 of its first row lands at x 1,
	// and pixel 8 of its second row at x 0.
	EXPECT_THAT(drawn(font, 'B', 3, 3, -8, 1), ElementsAre("...", ".#.", "#.."));
	// At these positions adding the glyph's width or height can leave the range of int, so
	// clipping must not depend on such a sum. Nothing is drawn.
	EXPECT_THAT(drawn(font, 'A', 2, 2, INT_MIN, INT_MAX), ElementsAre("..", ".."));
	EXPECT_THAT(drawn(font, 'A', 2, 2, INT_MAX, INT_MIN), ElementsAre("..", ".."));

	// The colour in the destination's pixel size.
	for (const PixelFormat &format :
	     {PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0), PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0)}) {
		Canvas c(3, 4, format);
		font.drawChar(&c.s, 'A', 0, 0, 0x12345678);
		// A 16-bit surface keeps the low half of the colour value; it is not converted from one
		// pixel format to another.
		const uint32 want = format.bytesPerPixel == 2 ? 0x5678u : 0x12345678u;
		EXPECT_EQ(want, c.s.getPixel(0, 0));
		EXPECT_EQ(0u, c.s.getPixel(1, 0));
		EXPECT_EQ(want, c.s.getPixel(1, 1));
	}
}

TEST(WinFontDraw, CharactersOutsideTheFontUseTheDefault) {
	struct Case {
		byte defaultChar;
		uint32 expected; // the character whose glyph stands in
		bool warns;
	} const cases[] = {
	    {'B', 'B', false},
	    // Below the first character: counted from it, as the format defines the field.
	    {2, 'C', false},
	    {0, 'A', false},
	    // Neither reading lands in the font.
	    {'@' - 60, 'A', true},
	    {'D', 'A', true},
	    {255, 'A', true},
	};
	// A default inside 'A' to 'C' is taken as a character code. One below 'A' is an offset from
	// it: 2 gives 65 + 2, 'C'. '@' - 60 is 4, which would give 'E', past the end, so the first
	// character is used with a warning. 'D' and 255 lie above the range and end the same way.
	for (const Case &c : cases) {
		FntSpec s = threeGlyphs();
		s.defaultChar = c.defaultChar;
		WinFont font;
		LogCapture log;
		ASSERT_TRUE(load(font, makeFnt(s)));
		EXPECT_EQ(c.warns ? 1u : 0u, log.warnings().size()) << (int)c.defaultChar;
		// Just below the range, just above it, zero, and a code too large for a byte.
		for (uint32 chr : {(uint32)'@', (uint32)'D', 0u, 0x263Au}) {
			EXPECT_EQ(font.getCharWidth(c.expected), font.getCharWidth(chr)) << (int)c.defaultChar;
			EXPECT_EQ(drawn(font, c.expected, 12, 4), drawn(font, chr, 12, 4)) << (int)c.defaultChar;
		}
	}
}

TEST(WinFontRead, DamagedDataIsRefused) {
	const std::string good = makeFnt(threeGlyphs());
	struct Case {
		const char *name;
		std::string bytes;
		const char *warning;
	};
	FntSpec backwards = threeGlyphs();
	backwards.first = 'C';
	backwards.last = 'A';
	std::string outside = good;
	// Skips the header, A's entry and B's width to reach the top byte of B's little-endian offset,
	// which becomes at least 0x10000000.
	outside[148 + 6 + 2 + 3] = 0x10; // B's offset far past the end
	std::string tall = good;
	// A's single byte column would now need 40 bytes from offset 172, up to 212, but the data ends
	// at 197.
	tall[88] = 40; // the glyphs' bits would run off the data
	// 255 glyphs 2048 wide and 256 high that all point at the bits of the first: each fits the
	// data, together they would unpack to 133 MB.
	FntSpec wide;
	wide.pixHeight = 256;
	wide.first = 0;
	wide.last = 254;
	wide.defaultChar = 0;
	wide.glyphs = {{2048, {}}};
	std::string shared = makeFnt(wide);
	const uint32 firstBits = READ_LE_UINT32(shared.data() + 148 + 2);
	// The extra last entry is left alone; only the 255 characters are redirected. Unpacked to a
	// byte per pixel they need 255 * 2048 * 256 = 133693440 bytes, while the shared bits take
	// 65536.
	for (int i = 0; i < 255; ++i) {
		WRITE_LE_UINT16(&shared[148 + i * 6], 2048);
		WRITE_LE_UINT32(&shared[148 + i * 6 + 2], firstBits);
	}
	// The cuts sit one byte short of a limit where they can: 147 of 148 header bytes, and 171 of
	// the 172 that header and table need. Cutting 10 bytes leaves 187, and C's bits run from 184
	// to 188, so C is the first glyph outside.
	const Case cases[] = {
	    {"empty", "", "WinFont: FNT header truncated"},
	    {"one byte", good.substr(0, 1), "WinFont: FNT header truncated"},
	    {"short header", good.substr(0, 147), "WinFont: FNT header truncated"},
	    {"short table", good.substr(0, 148 + 4 * 6 - 1), "WinFont: FNT character table truncated"},
	    {"last below first", makeFnt(backwards), "WinFont: FNT last character 65 is below the first 67"},
	    {"offset outside", outside, "WinFont: FNT glyph of character 66 lies outside the font data"},
	    {"too tall", tall, "WinFont: FNT glyph of character 65 lies outside the font data"},
	    {"bits cut off", good.substr(0, good.size() - 10),
	     "WinFont: FNT glyph of character 67 lies outside the font data"},
	    {"shared bits", shared, nullptr},
	};
	for (const Case &c : cases) {
		WinFont font;
		LogCapture log;
		EXPECT_FALSE(load(font, c.bytes)) << c.name;
		if (c.warning)
			EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.name;
		else
			EXPECT_THAT(log.warnings(),
			            ElementsAre(testing::StartsWith("WinFont: FNT glyphs unpack to 133693440 bytes")))
			    << c.name;
		// No glyph survives a refusal, not even A and B when just the bits of C are cut off.
		EXPECT_EQ(0, font.getCharWidth('A')) << c.name;
	}
}

// A font that fails to load over a loaded one keeps none of the old glyphs, which would not
// fit the new header's height.
TEST(WinFontRead, FailedReloadDropsTheOldGlyphs) {
	WinFont font;
	ASSERT_TRUE(load(font, makeFnt(threeGlyphs())));
	FntSpec tall = threeGlyphs();
	tall.pixHeight = 200;
	// The vector type is refused after the header has been read, so the new height of 200 is in
	// place when the load fails.
	tall.type = 1;
	LogCapture log;
	EXPECT_FALSE(load(font, makeFnt(tall)));
	EXPECT_EQ(200, font.getFontHeight());
	EXPECT_EQ(0, font.getCharWidth('B'));
	EXPECT_EQ(nullptr, WinFont::scaleFont(&font, 10));
}

// Offsets count from where the font starts in its stream.
TEST(WinFontRead, OffsetsAreRelativeToTheStartPosition) {
	// The offsets written by makeFnt count from the font's own first byte. C's bits are at 184 in
	// the font and thus at 191 in this stream.
	const std::string bytes = std::string(7, 'x') + makeFnt(threeGlyphs());
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	stream.seek(7);
	WinFont font;
	ASSERT_TRUE(font.loadFromFNT(stream));
	EXPECT_THAT(drawn(font, 'C', 2, 4), ElementsAre("##", "..", "##", ".."));
}

// The path forms open files through the search path, and name them with '/' in messages.
TEST(WinFontRead, FilesThroughTheSearchPath) {
	TestSupport::FsLogCapture log;
	TestSupport::MemoryArchive files;
	files.add("fonts/test.fnt", makeFnt(threeGlyphs()));
	files.add("fonts/sserife.fon", TestSupport::fixtureBytes("winfont/sserife.fon"));
	// The archive is a local object registered with the global search path, so it has to be
	// removed before the test returns. The checks in between are EXPECT, not ASSERT, because an
	// early return would skip the removal.
	SearchMan.add("winfont-test", &files, 0, false);
	WinFont fnt, fon, noFace, notExe;
	EXPECT_TRUE(fnt.loadFromFNT(Common::Path("fonts/test.fnt")));
	EXPECT_EQ(10, fnt.getCharWidth('B'));
	EXPECT_TRUE(fon.loadFromEXE(Common::Path("fonts/sserife.fon"), WinFontFace("MS Sans Serif", 10)));
	EXPECT_EQ(16, fon.getFontHeight());
	// The library has this face, but not at 9 points. This is the one failure here that warns; the
	// wrong file type and the missing files fail silently.
	EXPECT_FALSE(noFace.loadFromEXE(Common::Path("fonts/sserife.fon"), WinFontFace("MS Sans Serif", 9)));
	EXPECT_FALSE(notExe.loadFromEXE(Common::Path("fonts/test.fnt"), WinFontFace()));
	EXPECT_FALSE(notExe.loadFromEXE(Common::Path("fonts/none.fon"), WinFontFace()));
	EXPECT_FALSE(notExe.loadFromFNT(Common::Path("fonts/none.fnt")));
	SearchMan.remove("winfont-test");
	EXPECT_THAT(log.warnings(), ElementsAre("Could not find face 'MS Sans Serif' in 'fonts/sserife.fon'"));
}

namespace {

// A font directory of full entries: id, the header copy, device and face names.
struct DirEntry {
	uint16 id, points;
	std::string face;
};

// Writes the entry count, then the entries back to back. An entry has no fixed size: 2 bytes of
// id, 113 of header, an empty device name and the face name with its terminator, so "Small" takes
// 122 bytes.
std::string makeDirectory(const std::vector<DirEntry> &entries) {
	ByteBuilder b;
	b.u16(0, (uint32)entries.size());
	for (const DirEntry &e : entries) {
		const size_t at = b.size();
		b.u16(at, e.id).u16(at + 2, 0x0300).u16(at + 2 + 68, e.points).resize(at + 2 + 113);
		// The explicit length matters: built from "\0" alone, the string would be empty and the
		// terminators would be lost.
		b.append(std::string("\0", 1) + e.face + std::string("\0", 1));
	}
	return b.str();
}

// The ascent serves as a mark that tells which of several fonts was loaded.
std::string fontWith(uint16 points, byte ascent) {
	FntSpec s = threeGlyphs();
	s.points = points;
	s.ascent = ascent;
	return makeFnt(s);
}

} // namespace

TEST(WinFontExe, DirectoryLookup) {
	TestSupport::MemoryWinResources exe;
	// MemoryWinResources answers numeric ids only: the directory is found as the type's
	// only resource.
	exe.resources[{7, 1}] = makeDirectory({{3, 8, "MS Sans Serif"}, {4, 10, "MS Sans Serif"}, {5, 10, "System"}});
	// The fonts themselves carry the face name "Test", so the requests below can match only
	// through the names in the directory.
	exe.resources[{8, 3}] = fontWith(8, 1);
	exe.resources[{8, 4}] = fontWith(10, 2);
	exe.resources[{8, 5}] = fontWith(10, 3);

	struct Case {
		WinFontFace face;
		int ascent; // of the font taken, 0 for none
		const char *name;
		std::vector<std::string> warnings;
	} const cases[] = {
	    {WinFontFace(), 1, "MS Sans Serif", {}},
	    {WinFontFace("ms sans serif", 10), 2, "", {}},
	    {WinFontFace("SYSTEM", 10), 3, "", {}},
	    {WinFontFace("System", 8), 0, "", {"Could not find face 'System' in 'game.exe'"}},
	    {WinFontFace("Courier", 10), 0, "", {"Could not find face 'Courier' in 'game.exe'"}},
	};
	// Names match without regard to case, and name and size must belong to the same entry: System
	// exists at 10 points and 8 points exists for another face, yet System at 8 is not found. The
	// font's name is filled in only for the empty request.
	for (const Case &c : cases) {
		WinFont font;
		LogCapture log;
		EXPECT_EQ(c.ascent != 0, font.loadFromEXE(exe, "game.exe", c.face)) << c.face.faceName.c_str();
		EXPECT_EQ(c.warnings, log.warnings()) << c.face.faceName.c_str();
		if (c.ascent) {
			EXPECT_EQ(c.ascent, font.getFontAscent());
		}
		EXPECT_EQ(c.name, font.getName()) << c.face.faceName.c_str();
	}
}

TEST(WinFontExe, MissingPieces) {
	struct Case {
		const char *name;
		std::string directory; // empty for none
		bool withFont;
		std::vector<std::string> warnings;
	};
	// The first case holds a good font, which shows that a missing directory ends the search. Two
	// zero bytes are a directory with a count of 0, a different case from none at all, and give
	// two warnings.
	const Case cases[] = {
	    {"no directory", "", true, {"No font directory in 'game.exe'"}},
	    {"no fonts", std::string(2, '\0'), true, {"No fonts in exe", "Could not find face '' in 'game.exe'"}},
	    {"no such font", makeDirectory({{9, 10, "Face"}}), false, {"Could not find font 9 in game.exe"}},
	    {"refused font", makeDirectory({{9, 10, "Face"}}), true, {"Bad FNT version 0201"}},
	};
	for (const Case &c : cases) {
		TestSupport::MemoryWinResources exe;
		if (!c.directory.empty())
			exe.resources[{7, 1}] = c.directory;
		if (c.withFont) {
			std::string font = makeFnt(threeGlyphs());
			// Little-endian, these two bytes make the version 0x0201, which loadFromFNT refuses.
			font[0] = 1, font[1] = 2;
			exe.resources[{8, 9}] = c.directory.empty() ? makeFnt(threeGlyphs()) : font;
		}
		WinFont font;
		LogCapture log;
		EXPECT_FALSE(font.loadFromEXE(exe, "game.exe", WinFontFace())) << c.name;
		EXPECT_EQ(c.warnings, log.warnings()) << c.name;
	}
}

// A directory that does not hold its entries (GNU windres writes such) is passed over for
// the fonts' own headers; damaged fonts among them are skipped.
TEST(WinFontExe, ShortDirectoryFallsBackToTheFonts) {
	TestSupport::MemoryWinResources exe;
	// The count still says one entry, but a whole directory would be 124 bytes.
	exe.resources[{7, 1}] = makeDirectory({{3, 8, "Small"}}).substr(0, 60);
	// The lowest id of all, so the empty request has to get past it to reach Big at id 4.
	exe.resources[{8, 2}] = "damaged";
	FntSpec small = threeGlyphs();
	small.face = "Small";
	small.points = 8;
	small.ascent = 1;
	exe.resources[{8, 7}] = makeFnt(small);
	FntSpec big = small;
	big.face = "Big";
	big.points = 12;
	big.ascent = 2;
	exe.resources[{8, 4}] = makeFnt(big);

	struct Case {
		WinFontFace face;
		int ascent;
		const char *name;
	} const cases[] = {
	    {WinFontFace(), 2, "Big"}, // the lowest id first
	    {WinFontFace("small", 8), 1, ""},
	    {WinFontFace("Big", 12), 2, ""},
	    {WinFontFace("Big", 8), 0, ""},
	};
	// Big at 8 points finds nothing, although Small has that size: the fallback also needs name
	// and size in one font.
	for (const Case &c : cases) {
		WinFont font;
		LogCapture log;
		EXPECT_EQ(c.ascent != 0, font.loadFromEXE(exe, "f.exe", c.face)) << c.face.faceName.c_str();
		if (c.ascent) {
			EXPECT_EQ(c.ascent, font.getFontAscent());
		}
		EXPECT_EQ(c.name, font.getName());
	}
}

TEST(WinFontExe, FilesThatAreNoExecutables) {
	LogCapture log;
	WinFont font;
	const std::string fnt = makeFnt(threeGlyphs());
	Common::MemoryReadStream stream((const byte *)fnt.data(), (uint32)fnt.size());
	// A bare FNT is not searched for as if it were a library; it is turned down without a warning.
	EXPECT_FALSE(font.loadFromEXE(&stream, WinFontFace()));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(WinFontScale, DoublingReplicatesEveryPixel) {
	FntSpec s = threeGlyphs();
	s.italic = 1;
	s.weight = 700;
	WinFont font;
	ASSERT_TRUE(load(font, makeFnt(s)));
	// The caller owns the scaled font. The size is a height in pixels, so 8 from a height of 4
	// means a factor of 2.
	std::unique_ptr<WinFont> big(WinFont::scaleFont(&font, 8));
	ASSERT_TRUE(big);
	EXPECT_EQ(8, big->getFontHeight());
	EXPECT_EQ(6, big->getFontAscent());
	EXPECT_EQ(20, big->getMaxCharWidth());
	EXPECT_EQ(font.getStyle(), big->getStyle());
	// The point size is not carried over, so a scaled font reports 0 here.
	EXPECT_EQ(0, big->getScaledSize(72));
	for (uint32 chr : {'A', 'B', 'C', 'Z'}) {
		const int w = font.getCharWidth(chr);
		// An ASSERT, since the loops below index the rows by this width.
		ASSERT_EQ(2 * w, big->getCharWidth(chr)) << (char)chr;
		const std::vector<std::string> small = drawn(font, chr, w, 4), twice = drawn(*big, chr, 2 * w, 8);
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 2 * w; ++x)
				EXPECT_EQ(small[y / 2][x / 2], twice[y][x]) << (char)chr << " at " << x << "," << y;
	}
}

TEST(WinFontScale, Refusals) {
	LogCapture log;
	WinFont empty;
	EXPECT_EQ(nullptr, WinFont::scaleFont(nullptr, 12));
	EXPECT_EQ(nullptr, WinFont::scaleFont(&empty, 12));
	WinFont font;
	ASSERT_TRUE(load(font, makeFnt(threeGlyphs())));
	EXPECT_EQ(nullptr, WinFont::scaleFont(&font, 0));
	EXPECT_EQ(nullptr, WinFont::scaleFont(&font, -3));
	// Far too large for memory, and past the 16-bit glyph fields.
	EXPECT_EQ(nullptr, WinFont::scaleFont(&font, 40000));
	// The glyph is 4000 wide and 1 high, so a requested size is also the factor: 20 would make it
	// 80000 wide, more than 16 bits hold, while 2 gives 8000.
	FntSpec wide = threeGlyphs();
	wide.pixHeight = 1;
	wide.glyphs = {{4000, {std::string(4000, '#')}}};
	WinFont wideFont;
	ASSERT_TRUE(load(wideFont, makeFnt(wide)));
	EXPECT_EQ(nullptr, WinFont::scaleFont(&wideFont, 20));
	EXPECT_THAT(log.warnings(), ElementsAre("WinFont::scaleFont(): Empty font reference in scale font",
	                                        "WinFont::scaleFont(): Requested to scale 0 size font",
	                                        "WinFont::scaleFont(): Requested to scale to size 0",
	                                        "WinFont::scaleFont(): Requested to scale to size -3",
	                                        "WinFont::scaleFont(): Requested size 40000 is too large for this font",
	                                        "WinFont::scaleFont(): Requested size 20 is too large for this font"));
	// The same wide font at a size that fits.
	std::unique_ptr<WinFont> fits(WinFont::scaleFont(&wideFont, 2));
	ASSERT_TRUE(fits);
	EXPECT_EQ(8000, fits->getCharWidth('A'));
	Canvas c(8000, 2);
	fits->drawChar(&c.s, 'A', 0, 0, 1);
	// The bottom right pixel comes from source pixel 3999 of the single row, so the scaling
	// reaches the far end.
	EXPECT_EQ(1u, c.s.getPixel(7999, 1));
}
