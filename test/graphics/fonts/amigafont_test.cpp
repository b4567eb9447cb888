// The Amiga disk-font reader: the compiled-in font against its source, hand-made proportional
// fonts with spacing and kerning tables, clipping, double height and damaged files.
#include "graphics/fonts/amigafont.h"

#include "common/memstream.h"
#include "glyph_canvas.h"
#include "graphics/surface.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Graphics;
using ::testing::ElementsAre;

namespace {

const char *const kSourceFont = "/usr/share/consolefonts/Lat15-VGA8.psf.gz";

using TestSurface = FontTest::Canvas;

// A disk-font file: a 32-byte hunk header (not read), then the image with the descriptor at 78.
// Glyphs are given as rows of '#' and '.', all of the same height, laid side by side in the strike.
struct FontFile {
	// Code of the first glyph. The others follow without gaps, so three glyphs from 'A' cover 'A'
	// to 'C'.
	int loChar = 'A';
	// A glyph's width is taken from its first row, so its rows must be equally long.
	std::vector<std::vector<std::string>> glyphs;
	std::vector<int> spacing; // empty: no table
	std::vector<int> kerning; // empty: no table
	// The width a character gets when the font has no usable spacing table.
	int xSize = 4;
	int flags = 0x20;

	// Lays out the image as descriptor, strike, location table, then the optional spacing and
	// kerning tables. Offsets stored in the descriptor count from the start of the image; the
	// 32-byte header is put in front only at the end and is not part of them.
	std::string bytes() const {
		// The descriptor is zero-filled, so a table that is left out keeps the offset 0.
		std::string img(110, '\0');
		const int count = (int)glyphs.size();
		const int height = glyphs.empty() ? 0 : (int)glyphs[0].size();
		int bits = 0;
		// Start bit and width of each glyph in a strike row. The three glyphs below give (0, 3),
		// (3, 2) and (5, 1), 6 bits in all.
		std::vector<std::pair<int, int>> loc;
		for (const auto &g : glyphs) {
			const int w = g.empty() ? 0 : (int)g[0].size();
			loc.push_back({bits, w});
			bits += w;
		}
		// Bytes per strike row, rounded up to whole 16-bit words: 6 bits take 2 bytes, 17 bits
		// take 4.
		const int modulo = ((bits + 15) / 16) * 2;
		// Both helpers write the high byte first and do not grow the image, so room must be made
		// before they are called.
		const auto put16 = [&img](size_t at, int v) {
			img[at] = (char)(v >> 8);
			img[at + 1] = (char)v;
		};
		const auto put32 = [&img](size_t at, uint32_t v) {
			for (int i = 0; i < 4; ++i)
				img[at + i] = (char)(v >> (24 - 8 * i));
		};
		put16(78, height);
		img[81] = (char)flags;
		put16(82, xSize);
		img[90] = (char)loChar;
		// Code of the last glyph: 'A' + 3 - 1 is 'C'.
		img[91] = (char)(loChar + count - 1);
		put16(96, modulo);

		// Must be stored before the strike is appended, because the current size is where the
		// strike will begin. The tables below work the same way.
		put32(92, (uint32_t)img.size());
		std::string strike((size_t)modulo * height, '\0');
		for (int i = 0; i < count; ++i)
			for (int r = 0; r < height; ++r)
				for (int b = 0; b < loc[i].second; ++b)
					if (glyphs[i][r][b] == '#') {
						// Column 1 of 'B' is bit 3 + 1 = 4, which is mask 0x08 in the first byte.
						// The top row of the three glyphs becomes 0xFC.
						const int bit = loc[i].first + b;
						strike[(size_t)r * modulo + bit / 8] |= (char)(0x80 >> (bit % 8));
					}
		img += strike;
		put32(98, (uint32_t)img.size());
		for (const auto &l : loc) {
			// Four bytes per glyph, the start bit first and then the width.
			img.resize(img.size() + 4);
			put16(img.size() - 4, l.first);
			put16(img.size() - 2, l.second);
		}
		if (!spacing.empty()) {
			put32(102, (uint32_t)img.size());
			for (int v : spacing) {
				img.resize(img.size() + 2);
				put16(img.size() - 2, v);
			}
		}
		if (!kerning.empty()) {
			put32(106, (uint32_t)img.size());
			for (int v : kerning) {
				img.resize(img.size() + 2);
				// Kerning is signed: -1 is stored as 0xFFFF.
				put16(img.size() - 2, v & 0xFFFF);
			}
		}
		return std::string(32, '\0') + img;
	}
};

// Keeps the bytes, the stream over them and the font together. The order of the members matters:
// they are initialised as declared, and the stream points into data, which is a copy because
// callers pass a temporary string.
struct LoadedFont {
	std::string data;
	Common::MemoryReadStream stream;
	AmigaFont font;
	explicit LoadedFont(const std::string &bytes)
	    : data(bytes), stream((const byte *)data.data(), (uint32)data.size()), font(&stream) {}
};

// Three glyphs 'A' (3 wide), 'B' (2 wide), 'C' (1 wide), 3 rows.
FontFile threeGlyphs() {
	FontFile f;
	f.glyphs = {{"###", "#.#", "###"}, {"##", ".#", "##"}, {"#", "#", "#"}};
	return f;
}

// The same with spacing 4, 3, 2 and kerning 0, 1, -1.
FontFile kernedGlyphs() {
	FontFile f = threeGlyphs();
	f.spacing = {4, 3, 2};
	f.kerning = {0, 1, -1};
	return f;
}

// The code point to glyph map of a PSF1 font with a Unicode table, as the console tools read it.
std::map<int, std::string> psfGlyphs(const std::string &psf) {
	std::map<int, std::string> out;
	// Anything without the PSF1 signature gives an empty map, which the caller's minimum size then
	// rejects.
	if (psf.size() < 4 || (byte)psf[0] != 0x36 || (byte)psf[1] != 0x04)
		return out;
	const int mode = (byte)psf[2], size = (byte)psf[3];
	const int count = (mode & 1) ? 512 : 256;
	// The Unicode table follows the glyph bitmaps: with 256 glyphs of 8 rows it starts at 4 + 2048
	// = 2052.
	size_t pos = 4 + (size_t)count * size;
	int index = 0;
	bool sequence = false;
	while (pos + 2 <= psf.size() && index < count) {
		// Table entries are little-endian, unlike the numbers in the Amiga file.
		const int v = (byte)psf[pos] | ((byte)psf[pos + 1] << 8);
		pos += 2;
		// Ends the list of the current glyph; the next entries belong to the following one.
		if (v == 0xFFFF) {
			++index;
			sequence = false;
		} else if (v == 0xFFFE) {
			// What follows, up to the next 0xFFFF, are combinations of several code points. They
			// are skipped because they do not stand for a single character.
			sequence = true;
		} else if (!sequence && !out.count(v)) {
			// The first glyph that names a code point wins.
			out[v] = psf.substr(4 + (size_t)index * size, size);
		}
	}
	return out;
}

TEST(AmigaFontTest, BuiltInFontIsFixedEightByEight) {
	AmigaFont font;
	EXPECT_EQ(font.getFontHeight(), 8);
	EXPECT_EQ(font.getMaxCharWidth(), 8);
	EXPECT_EQ(font.getLoChar(), 32);
	EXPECT_EQ(font.getHiChar(), 255);
	// Codes 0 to 31 also measure 8, although the font starts at 32. The font with a spacing table
	// further down gives 0 outside its range.
	for (uint32 c = 0; c < 256; ++c) {
		ASSERT_EQ(font.getCharWidth(c), 8) << c;
		ASSERT_EQ(font.getKerningOffset('A', c), 0) << c;
	}
	TestSurface dst(16, 16);
	font.drawChar(&dst.s, 'A', 0, 0, 1);
	EXPECT_GT(dst.inked(), 10);
	// Ink must stay inside the 8 x 8 cell; the canvas is larger so that a spill would show.
	for (int y = 0; y < 16; ++y)
		for (int x = 0; x < 16; ++x)
			if (x >= 8 || y >= 8)
				ASSERT_EQ(dst.s.getPixel(x, y), 0u) << x << "," << y;
}

TEST(AmigaFontTest, BuiltInGlyphsAgreeWithTheSourceFont) {
	struct stat st;
	if (!TestSupport::checkAvailable(stat(kSourceFont, &st) == 0, "console-setup-linux (Lat15-VGA8)"))
		GTEST_SKIP() << "console-setup-linux not installed";
	if (!TestSupport::requireTool("gzip"))
		GTEST_SKIP() << "gzip not installed";
	std::string psf;
	ASSERT_EQ(TestSupport::runTool("gzip -dc " + TestSupport::shellQuote(kSourceFont), &psf), 0);
	const std::map<int, std::string> source = psfGlyphs(psf);
	ASSERT_GE(source.size(), 200u);

	AmigaFont font;
	int compared = 0;
	for (int c = 32; c < 256; ++c) {
		TestSurface dst(8, 8);
		font.drawChar(&dst.s, (uint32)c, 0, 0, 1);
		const auto it = source.find(c); // the font's codes are ISO 8859-1
		for (int y = 0; y < 8; ++y) {
			// A code missing from the source must be drawn blank. Each source row is one byte with
			// the leftmost pixel in its top bit.
			const int bits = it == source.end() ? 0 : (byte)it->second[y];
			for (int x = 0; x < 8; ++x)
				ASSERT_EQ(dst.s.getPixel(x, y) != 0, ((bits >> (7 - x)) & 1) != 0)
				    << "character " << c << " at " << x << "," << y;
		}
		compared += it != source.end();
	}
	// Shows that the loop really compared glyphs: with too few matches, most of the comparisons
	// would only check for blanks.
	EXPECT_EQ(compared, 224 - 33); // 127 to 159 are control codes, absent from the source
}

TEST(AmigaFontTest, ProportionalFontMeasuresAndAdvancesByItsTables) {
	FontFile f = threeGlyphs();
	f.spacing = {4, 9, 2}; // big-endian; read the other way round 9 would be 2304
	LoadedFont lf(f.bytes());
	// The largest spacing, not the nominal width of 4.
	EXPECT_EQ(lf.font.getMaxCharWidth(), 9);
	EXPECT_EQ(lf.font.getCharWidth('A'), 4);
	EXPECT_EQ(lf.font.getCharWidth('B'), 9);
	EXPECT_EQ(lf.font.getStringWidth(Common::String("ABC")), 15);

	TestSurface dst(16, 3);
	lf.font.drawString(&dst.s, Common::String("ABC"), 0, 0, 16, 1);
	// Each character starts where the spacing of those before it ends: A at 0, B at 4, C at 4 + 9
	// = 13.
	EXPECT_THAT(dst.rows(), ElementsAre("###.##.......#..", //
	                                    "#.#..#.......#..", //
	                                    "###.##.......#.."));
}

TEST(AmigaFontTest, NegativeKerningMovesTheCharacterLeft) {
	FontFile f = threeGlyphs();
	f.spacing = {4, 3, 2};
	f.kerning = {0, -2, 0};
	LoadedFont lf(f.bytes());
	EXPECT_EQ(lf.font.getKerningOffset('A', 'B'), -2);
	EXPECT_EQ(lf.font.getKerningOffset('Z', 'B'), -2); // the left character is not looked at
	// 4 for A, then 3 - 2 for B, makes 5.
	EXPECT_EQ(lf.font.getStringWidth(Common::String("AB")), 5);
	TestSurface dst(8, 3);
	lf.font.drawString(&dst.s, Common::String("AB"), 0, 0, 8, 1);
	// B starts at 4 - 2 = 2 and overlaps A's last column. In the middle row B is blank there and
	// A's pixel survives, so unset bits are not painted.
	EXPECT_THAT(dst.rows(), ElementsAre("####....", "#.##....", "####...."));
}

// The first two cases leave a corner of the glyph visible: at -1,-1 its first row and column are
// lost, at 2,2 only its top left 2 x 2 pixels fit. The other two put the 3-wide glyph just outside
// the left and the right edge.
TEST(AmigaFontTest, GlyphsAreClippedPerPixel) {
	FontFile f = threeGlyphs();
	LoadedFont lf(f.bytes());
	struct Case {
		int x, y;
		std::vector<std::string> rows;
	} cases[] = {
	    {-1, -1, {".#..", "##..", "....", "...."}},
	    {2, 2, {"....", "....", "..##", "..#."}},
	    {-3, 0, {"....", "....", "....", "...."}},
	    {4, 0, {"....", "....", "....", "...."}},
	};
	for (const Case &c : cases) {
		TestSurface dst(4, 4);
		lf.font.drawChar(&dst.s, 'A', c.x, c.y, 1);
		EXPECT_EQ(dst.rows(), c.rows) << c.x << "," << c.y;
	}
}

TEST(AmigaFontTest, GlyphsAreWrittenInTheDestinationsPixelSize) {
	AmigaFont font;
	for (const PixelFormat &f : {PixelFormat::createFormatRGB565(), PixelFormat::createFormatARGB8888()}) {
		TestSurface dst(8, 8, f);
		font.drawChar(&dst.s, 'H', 0, 0, 0x12345678u);
		TestSurface ref(8, 8);
		font.drawChar(&ref.s, 'H', 0, 0, 1);
		// A two-byte pixel keeps the low half of the colour.
		const uint32 ink = f.bytesPerPixel == 2 ? 0x5678u : 0x12345678u;
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 8; ++x)
				ASSERT_EQ(dst.s.getPixel(x, y), ref.s.getPixel(x, y) ? ink : 0u) << x << "," << y;
	}
}

// Only the height doubles: 8 rows become 16, so at y = 2 the glyph covers rows 2 to 17, and
// destination row y shows glyph row (y - 2) / 2.
TEST(AmigaFontTest, DoubleHeightDuplicatesEveryRow) {
	AmigaFont font;
	TestSurface single(8, 8);
	font.drawChar(&single.s, 'g', 0, 0, 1);
	for (const PixelFormat &f :
	     {PixelFormat::createFormatCLUT8(), PixelFormat::createFormatRGB565(), PixelFormat::createFormatARGB8888()}) {
		TestSurface twice(10, 20, f);
		font.drawCharDoubleHeight(&twice.s, 'g', 1, 2, 7);
		for (int y = 0; y < 20; ++y)
			for (int x = 0; x < 10; ++x) {
				const bool inside = x >= 1 && x < 9 && y >= 2 && y < 18;
				const uint32 want = inside && single.s.getPixel(x - 1, (y - 2) / 2) ? 7u : 0u;
				ASSERT_EQ(twice.s.getPixel(x, y), want) << x << "," << y << " bpp " << (int)f.bytesPerPixel;
			}
	}
	// Clipped at every edge without wrapping.
	TestSurface small(4, 5);
	// The odd start at -3 cuts through a doubled pair: the top line is the second copy of glyph
	// row 1, since (0 + 3) / 2 = 1.
	font.drawCharDoubleHeight(&small.s, 'g', -2, -3, 1);
	for (int y = 0; y < 5; ++y)
		for (int x = 0; x < 4; ++x)
			ASSERT_EQ(small.s.getPixel(x, y) != 0, single.s.getPixel(x + 2, (y + 3) / 2) != 0) << x << "," << y;
}

TEST(AmigaFontTest, DoubleHeightHonoursKerningAndTheCellWidth) {
	LoadedFont lf(kernedGlyphs().bytes());
	TestSurface dst(6, 6);
	lf.font.drawCharDoubleHeight(&dst.s, 'B', 0, 0, 1); // positive kerning: drawn one to the right
	EXPECT_THAT(dst.rows(), ElementsAre(".##...", ".##...", "..#...", "..#...", ".##...", ".##..."));
	// Two rows high, so only the first glyph row and its copy fit.
	TestSurface left(6, 2);
	lf.font.drawCharDoubleHeight(&left.s, 'C', 2, 0, 1); // negative kerning: shifted left
	EXPECT_THAT(left.rows(), ElementsAre(".#....", ".#...."));
}

// A glyph 17 pixels wide is drawn in full at normal height, but double height leaves it out
// altogether rather than cutting it off.
TEST(AmigaFontTest, GlyphsBeyondTheScratchAreaAreNotDrawnDoubleHeight) {
	FontFile f;
	f.glyphs = {{std::string(17, '#')}};
	f.spacing = {17};
	LoadedFont lf(f.bytes());
	TestSurface dst(20, 2);
	lf.font.drawChar(&dst.s, 'A', 0, 0, 1);
	EXPECT_EQ(dst.inked(), 17);
	TestSurface twice(20, 2);
	lf.font.drawCharDoubleHeight(&twice.s, 'A', 0, 0, 1);
	EXPECT_EQ(twice.inked(), 0);
}

// '@' and 'D' are the direct neighbours of the range 'A' to 'C', as 0x1F and 0x100 are for the
// built-in font. Everything is drawn on one canvas, so a single count at the end covers the lot.
TEST(AmigaFontTest, CharactersOutsideTheRangeAreDrawnEmpty) {
	LoadedFont lf(kernedGlyphs().bytes());
	TestSurface dst(8, 8);
	for (uint32 c : {0u, (uint32)'@', (uint32)'D', 255u, 0x10000u}) {
		lf.font.drawChar(&dst.s, c, 0, 0, 1);
		lf.font.drawCharDoubleHeight(&dst.s, c, 0, 0, 1);
		EXPECT_EQ(lf.font.getCharWidth(c), 0) << c;
		EXPECT_EQ(lf.font.getKerningOffset('A', c), 0) << c;
	}
	EXPECT_EQ(dst.inked(), 0);
	AmigaFont builtIn;
	builtIn.drawChar(&dst.s, 0x1F, 0, 0, 1);
	builtIn.drawChar(&dst.s, 0x100, 0, 0, 1);
	EXPECT_EQ(dst.inked(), 0);
}

TEST(AmigaFontTest, DamagedFilesAreReadWithoutOverrun) {
	const std::string good = threeGlyphs().bytes();
	// Both helpers take offsets within the image and add the 32-byte header themselves. The string
	// is passed by value, so the good file stays whole for the next case.
	const auto with32 = [](std::string s, size_t at, uint32_t v) {
		for (int i = 0; i < 4; ++i)
			s[32 + at + i] = (char)(v >> (24 - 8 * i));
		return s;
	};
	const auto with16 = [](std::string s, size_t at, int v) {
		s[32 + at] = (char)(v >> 8);
		s[32 + at + 1] = (char)v;
		return s;
	};
	// First character 67 and last 65, an empty range.
	std::string swapped = good;
	swapped[32 + 90] = 'C';
	swapped[32 + 91] = 'A';
	// The image: descriptor to 110, strike (2 bytes x 3 rows) at 110, locations at 116.
	struct Case {
		const char *name;
		// The intact image has 128 bytes. Two bytes less cut into the 12-byte location table at
		// 116. A spacing table at 124 would need 6 bytes and end at 130. The 0x7FF0 at 120
		// replaces the start bit of 'B', far beyond its 16-bit row.
		std::string bytes;
		const char *warning; // "" for some warning, null for none
		// Expected metrics. A strike or location table that cannot be used costs the ink but not
		// the height and width, while a bad spacing or kerning table is merely dropped and the
		// glyphs are still drawn.
		int height, widthB;
		bool inkA, inkB;
	} cases[] = {
	    {"no image", std::string(20, '\0'), "AmigaFont: the font file is too short", 0, 0, false, false},
	    {"short descriptor", good.substr(0, 32 + 100), "AmigaFont: the font file is too short", 0, 0, false, false},
	    {"no characters", swapped, "AmigaFont: the font has no characters (67 to 65)", 3, 4, false, false},
	    {"location table cut", good.substr(0, good.size() - 2),
	     "AmigaFont: the location table at 116 does not fit in the font file of 126 bytes", 3, 4, false, false},
	    {"strike beyond the image", with32(good, 92, 0xFFFFFFF0u), "", 3, 4, false, false},
	    {"strike too tall", with16(good, 78, 0xFFFF), "", 0xFFFF, 4, false, false},
	    {"spacing table beyond", with32(good, 102, 124), "", 3, 4, true, true},
	    {"kerning table beyond", with32(good, 106, 0x7FFFFFFFu), "", 3, 4, true, true},
	    {"glyph past the strike row", with16(good, 120, 0x7FF0), nullptr, 3, 4, true, false},
	};
	for (const Case &c : cases) {
		// Made anew for each case and before the font, because loading is what warns.
		TestSupport::LogCapture log;
		LoadedFont lf(c.bytes);
		if (!c.warning)
			EXPECT_TRUE(log.warnings().empty()) << c.name;
		else if (*c.warning)
			EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.name;
		else
			EXPECT_EQ(log.warnings().size(), 1u) << c.name;
		EXPECT_EQ(lf.font.getFontHeight(), c.height) << c.name;
		EXPECT_EQ(lf.font.getCharWidth('B'), c.widthB) << c.name;
		for (uint32 ch : {(uint32)'A', (uint32)'B'}) {
			TestSurface dst(8, 8), twice(8, 8);
			lf.font.drawChar(&dst.s, ch, 0, 0, 1);
			lf.font.drawCharDoubleHeight(&twice.s, ch, 0, 0, 1);
			const bool ink = ch == 'A' ? c.inkA : c.inkB;
			EXPECT_EQ(dst.inked() > 0, ink) << c.name << " " << (char)ch;
			// Both ways of drawing must agree on whether the character leaves ink.
			EXPECT_EQ(twice.inked() > 0, ink) << c.name << " " << (char)ch;
		}
	}
}

} // namespace
