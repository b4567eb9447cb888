// The Japanese font sources: the FM-Towns, PC-98 and PC Engine ROM dumps (stand-ins written
// here in their layouts), FONT.BMP as ImageMagick writes it, the program's "SJIS.FNT" and the
// factory. Glyph numbers are held against glibc's iconv: the JIS row and cell of every
// two-byte Shift JIS code it decodes.

#include "graphics/sjis.h"

#include "common/searchman.h"
#include "common/system.h"
#include "support/byte_builder.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

uint16 code(uint8 lead, uint8 trail) {
	return (uint16)(lead | trail << 8);
}

// Every glyph of a stand-in table starts with its number, big-endian.
void tag(std::string &table, size_t glyphBytes, size_t count) {
	table.assign(glyphBytes * count, '\0');
	for (size_t n = 0; n < count; ++n) {
		table[n * glyphBytes] = (char)(n >> 8);
		table[n * glyphBytes + 1] = (char)n;
	}
}

int tagOf(const uint8 *glyph) {
	return glyph ? glyph[0] << 8 | glyph[1] : -1;
}

std::string be16(uint32 v) {
	return std::string{(char)(v >> 8), (char)v};
}
std::string be32(uint32 v) {
	return be16(v >> 16) + be16(v & 0xFFFF);
}

// A "SJIS.FNT" with tagged 16x16 and 12x12 glyphs; half-width glyph n starts with 0xA5, n.
std::string sjisFnt(uint32 version = 3, uint16 count16 = 8836, uint16 count8 = 191, uint16 count12 = 8836) {
	std::string t16, t12, t8(count8 * 16, '\0');
	tag(t16, 32, count16);
	tag(t12, 24, count12);
	for (size_t n = 0; n < count8; ++n) {
		t8[n * 16] = (char)0xA5;
		t8[n * 16 + 1] = (char)n;
	}
	return "VNTRSJIS" + be32(version) + be16(count16) + be16(count8) + be16(count12) + t16 + t8 + t12;
}

// "FMT_FNT.ROM": tagged 16x16 glyphs, then at 0x3D800 the half-width glyphs tagged 0xA5, code.
std::string townsRom() {
	std::string rom;
	tag(rom, 32, 7808);
	rom.resize(0x3D800, '\0');
	for (int n = 0; n < 256; ++n)
		rom += std::string{(char)0xA5, (char)n} + std::string(14, '\0');
	return rom;
}

// "FONT.ROM": 0x800 skipped bytes, half-width glyphs, then each glyph as its left half (tagged)
// and its right half (0x5A, 0xC3 ...).
std::string pc98Rom() {
	std::string rom(0x800, '\0');
	for (int n = 0; n < 256; ++n)
		rom += std::string{(char)0xA5, (char)n} + std::string(14, '\0');
	for (int n = 0; n < 8831; ++n) {
		std::string left(16, '\0'), right(16, '\0');
		left[0] = (char)(n >> 8);
		left[1] = (char)n;
		right[0] = 0x5A;
		right[15] = (char)0xC3;
		rom += left + right;
	}
	return rom;
}

// The JIS row and cell of a two-byte Shift JIS code, by glibc's iconv (false when it is none).
class JisOfSjis {
public:
	JisOfSjis() : _cd(iconv_open("EUC-JP", "SHIFT_JIS")) {}
	~JisOfSjis() {
		if (_cd != (iconv_t)-1)
			iconv_close(_cd);
	}
	bool ok() const { return _cd != (iconv_t)-1; }
	bool operator()(uint8 lead, uint8 trail, int &row, int &cell) {
		char in[2] = {(char)lead, (char)trail}, out[8];
		char *ip = in, *op = out;
		size_t il = 2, ol = sizeof(out);
		iconv(_cd, nullptr, nullptr, nullptr, nullptr);
		if (iconv(_cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0 || sizeof(out) - ol != 2)
			return false;
		const uint8 a = (uint8)out[0], b = (uint8)out[1];
		if (a < 0xA1 || a > 0xFE || b < 0xA1 || b > 0xFE)
			return false;
		row = a - 0xA0;
		cell = b - 0xA0;
		return true;
	}

private:
	iconv_t _cd;
};

// Calls f(code, row, cell) for every two-byte code iconv decodes; answers how many there were.
template<class F>
int forEveryJisCode(F f) {
	JisOfSjis jis;
	EXPECT_TRUE(jis.ok());
	int count = 0;
	for (int lead = 0x81; lead <= 0xFC; ++lead)
		for (int trail = 0x40; trail <= 0xFC; ++trail) {
			int row, cell;
			if (!jis((uint8)lead, (uint8)trail, row, cell))
				continue;
			++count;
			f(code((uint8)lead, (uint8)trail), row, cell);
		}
	return count;
}

// The search path without the system's archives: this test program has no file system, and
// the files the fonts look for come from a memory archive.
Common::SearchManager &searchPath() {
	static Common::SearchManager *instance = [] {
		OSystem *system = g_system;
		g_system = nullptr;
		Common::SearchManager *s = &SearchMan;
		g_system = system;
		return s;
	}();
	return *instance;
}

class SjisSources : public ::testing::Test {
protected:
	void SetUp() override { searchPath().add("sjis-test", &_files, 100, false); }
	void TearDown() override { searchPath().remove("sjis-test"); }
	TestSupport::MemoryArchive _files;
};

TEST(SjisChunks, FMTownsChunkNumbers) {
	struct Case {
		uint8 lead, trail;
		int chunk;
	};
	const Case cases[] = {
	    {0x88, 0x40, 993},  // row class 1, group 0x3F: 32 * 31 + 1
	    {0x88, 0x9F, 1025}, // group 0x9F: 32 * 32 + 0 + 1
	    {0x90, 0x9E, 2558}, // lead 0x90 below trail 0x9F keeps base 16: 32 * (16 + 63) + 31 - 1
	    {0x90, 0x9F, 2561}, // ... and from 0x9F on base 48: 32 * (48 + 32) + 1
	    {0x88, 0x7F, 1536}, // 0x7F belongs to group 0x5F at position 32
	    {0x88, 0xBE, 1536}, // 0xBE to group 0xBF at position -1
	    {0x88, 0xDE, 2048}, // 0xDE to group 0xDF at position -1
	    {0x81, 0x40, 33},   // row class 0
	    {0xE0, 0x40, 32 * (32 + 111) + 1},
	    {0x81, 0x20, 1},  // trail below 0x3F: 32 * base + (trail + 1) % 32
	    {0x82, 0xFF, 64}, // trail 0xFF has no group either
	    {0x40, 0x40, 0},  // no lead byte: never negative
	    {0x00, 0xFF, 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Graphics::FontTowns::sjisToChunk(code(c.lead, c.trail)), c.chunk)
		    << std::hex << (int)c.lead << " " << (int)c.trail;
}

TEST_F(SjisSources, FMTownsRomGlyphs) {
	_files.add("FMT_FNT.ROM", townsRom());
	Graphics::FontTowns font;
	ASSERT_TRUE(font.loadData());
	EXPECT_EQ(tagOf(font.getGlyphData(code(0x88, 0x40))), 993);
	EXPECT_EQ(tagOf(font.getGlyphData(code(0x88, 0x9F))), 1025);
	const uint8 *a = font.getGlyphData(0x41);
	ASSERT_TRUE(a);
	EXPECT_EQ(a[0], 0xA5);
	EXPECT_EQ(a[1], 0x41);
	EXPECT_EQ(font.getGlyphData(code(0xFC, 0x40)), nullptr) << "chunk beyond 7807";
	EXPECT_EQ(font.getGlyphData(code(0x40, 0x40)), nullptr) << "no lead byte";
	EXPECT_EQ(font.getGlyphData(code(0x80, 0x30)), nullptr) << "no lead byte";
	// Every chunk of a valid-looking code lies in the ROM or gives no glyph.
	for (int lead = 0x81; lead <= 0xFF; ++lead)
		for (int trail = 1; trail <= 0xFF; ++trail) {
			const uint8 *g = font.getGlyphData(code((uint8)lead, (uint8)trail));
			if (g) {
				EXPECT_LT(tagOf(g), 7808);
			}
		}
}

TEST_F(SjisSources, PC98RomInterleavesItsHalvesAndFollowsJisRows) {
	_files.add("FONT.ROM", pc98Rom());
	Graphics::FontPC98 font;
	ASSERT_TRUE(font.loadData());
	const uint8 *g = font.getGlyphData(code(0x88, 0x9F));
	ASSERT_TRUE(g);
	// Left-half bytes at even, right-half bytes at odd positions.
	EXPECT_EQ(g[0] << 8 | g[2], 1441);
	EXPECT_EQ(g[1], 0x5A);
	EXPECT_EQ(g[31], 0xC3);
	EXPECT_EQ(font.getGlyphData(code(0x88, 0x7F)), nullptr);
	EXPECT_EQ(font.getGlyphData(code(0xA0, 0x40)), nullptr);
	EXPECT_EQ(font.getGlyphData(code(0x81, 0xFD)), nullptr);
	EXPECT_EQ(font.getGlyphData(0xB1)[1], 0xB1);

	// Each lead byte covers two JIS rows of 96 slots; the cell is the slot.
	const int decoded = forEveryJisCode([&](uint16 ch, int row, int cell) {
		const uint8 *glyph = font.getGlyphData(ch);
		ASSERT_TRUE(glyph) << std::hex << ch;
		ASSERT_EQ(glyph[0] << 8 | glyph[2], (row - 1) * 96 + cell) << std::hex << ch;
	});
	EXPECT_GT(decoded, 6800);
}

TEST_F(SjisSources, SingleByteCodesBeyondHalfWidthDrawTheir8PixelGlyph) {
	// 0x80-0xA0 and 0xE0-0xFF count as full-width but have only an 8 x 16 glyph in the ROMs.
	_files.add("FONT.ROM", pc98Rom());
	std::unique_ptr<Graphics::FontPC98> font(new Graphics::FontPC98());
	ASSERT_TRUE(font->loadData());
	EXPECT_EQ(font->getCharWidth(0xFF), 16u);
	for (uint16 ch : {0x80, 0xA0, 0xE0, 0xFF}) {
		std::vector<uint8> canvas(20 * 20, 0);
		font->drawChar(canvas.data(), ch, 20, 1, 1, 2, -1, -1);
		std::string row0, row1;
		for (int x = 0; x < 20; ++x) {
			row0 += canvas[x] ? '#' : '.';
			row1 += canvas[20 + x] ? '#' : '.';
		}
		EXPECT_EQ(row0, "#.#..#.#............") << ch;
		std::string expected1;
		for (int x = 0; x < 20; ++x)
			expected1 += x < 8 && (ch << x & 0x80) ? '#' : '.';
		EXPECT_EQ(row1, expected1) << ch;
		EXPECT_EQ(std::count(canvas.begin() + 40, canvas.end(), 0), 18 * 20) << ch;
	}
}

TEST_F(SjisSources, DataFileGlyphsFollowJisRowsAndCells) {
	_files.add("SJIS.FNT", sjisFnt());
	Graphics::FontSjisKTL font16;
	Graphics::FontSjisKTL font12(12, 12);
	ASSERT_TRUE(font16.loadData());
	ASSERT_TRUE(font12.loadData());
	const int decoded = forEveryJisCode([&](uint16 ch, int row, int cell) {
		ASSERT_EQ(tagOf(font16.getGlyphData(ch)), (row - 1) * 94 + cell - 1) << std::hex << ch;
		ASSERT_EQ(tagOf(font12.getGlyphData(ch)), (row - 1) * 94 + cell - 1) << std::hex << ch;
	});
	EXPECT_GT(decoded, 6800);

	struct Half {
		uint16 ch;
		int glyph;
	};
	for (Half h : {Half{0x00, 0}, Half{0x41, 0x41}, Half{0x7F, 0x7F}, Half{0xA1, 0x80}, Half{0xDF, 0xBE}}) {
		const uint8 *g = font16.getGlyphData(h.ch);
		ASSERT_TRUE(g) << h.ch;
		EXPECT_EQ(g[0], 0xA5);
		EXPECT_EQ(g[1], h.glyph);
		EXPECT_EQ(font12.getGlyphData(h.ch), nullptr) << "no half-width glyphs at 12 pixels";
	}
	EXPECT_EQ(font16.getGlyphData(0x80), nullptr);
	EXPECT_EQ(font16.getGlyphData(0xE0), nullptr);
}

TEST(SjisChunks, DataFileGlyphLocation) {
	struct Case {
		uint8 lead, trail;
		int leadIndex, trailIndex;
	};
	const Case cases[] = {
	    {0x81, 0x40, 0, 0},   {0x9F, 0xFC, 30, 187}, {0xE0, 0x40, 31, 0},  {0xEF, 0x80, 46, 63},
	    {0x88, 0x7E, 7, 62},  {0x88, 0x7F, -1, -1},  {0x88, 0xFD, -1, -1}, {0x88, 0x3F, -1, -1},
	    {0xA0, 0x40, -1, -1}, {0xDF, 0x40, -1, -1},  {0xF0, 0x40, -1, -1}, {0x80, 0x40, -1, -1},
	};
	for (const Case &c : cases) {
		int lead = 99, trail = 99;
		Graphics::FontSjisKTL::locateGlyph(c.lead, c.trail, lead, trail);
		EXPECT_EQ(lead, c.leadIndex) << std::hex << (int)c.lead << " " << (int)c.trail;
		EXPECT_EQ(trail, c.trailIndex) << std::hex << (int)c.lead << " " << (int)c.trail;
	}
}

TEST_F(SjisSources, DataFileGlyphsBeyondItsTablesAreMissing) {
	_files.add("SJIS.FNT", sjisFnt(3, 200, 0x42, 10));
	Graphics::FontSjisKTL font16;
	Graphics::FontSjisKTL font12(12, 12);
	ASSERT_TRUE(font16.loadData());
	ASSERT_TRUE(font12.loadData());
	EXPECT_EQ(tagOf(font16.getGlyphData(code(0x82, 0x40))), 188);
	EXPECT_EQ(tagOf(font16.getGlyphData(code(0x82, 0x4B))), 199);
	EXPECT_EQ(font16.getGlyphData(code(0x82, 0x4C)), nullptr);
	EXPECT_TRUE(font16.getGlyphData(0x41));
	EXPECT_EQ(font16.getGlyphData(0x42), nullptr);
	EXPECT_EQ(tagOf(font12.getGlyphData(code(0x81, 0x49))), 9);
	EXPECT_EQ(font12.getGlyphData(code(0x81, 0x4A)), nullptr);
}

TEST_F(SjisSources, DataFileRefusals) {
	struct Case {
		const char *name;
		std::string file;
		bool ok16; // the 16-pixel font does not read the 12x12 table
		std::vector<std::string> warnings;
	};
	const std::string good = sjisFnt();
	const std::string version = "SJIS font version mismatch, expected: 3 found: 2";
	const Case cases[] = {
	    {"version 2", sjisFnt(2), false, {version, version}},
	    {"wrong magic", "VNTRSJIZ" + good.substr(8), false, {}},
	    {"shorter than its magic", "VNTR", false, {}},
	    {"truncated 16x16 table",
	     good.substr(0, 18 + 100 * 32),
	     false,
	     {"SJIS.FNT is too short: 3218 bytes, 285826 needed", "SJIS.FNT is too short: 3218 bytes, 497890 needed"}},
	    {"truncated 12x12 table",
	     good.substr(0, good.size() - 1),
	     true,
	     {"SJIS.FNT is too short: 497889 bytes, 497890 needed"}},
	};
	for (const Case &c : cases) {
		_files.add("SJIS.FNT", c.file);
		TestSupport::LogCapture log;
		Graphics::FontSjisKTL font16;
		Graphics::FontSjisKTL font12(12, 12);
		EXPECT_EQ(font16.loadData(), c.ok16) << c.name;
		EXPECT_FALSE(font12.loadData()) << c.name;
		EXPECT_EQ(log.warnings(), c.warnings) << c.name;
		EXPECT_EQ(font12.getGlyphData(code(0x81, 0x40)), nullptr) << c.name;
	}
}

TEST(SjisChunks, PCEngineRangesHold3418Glyphs) {
	using Graphics::FontPCEngine;
	struct Case {
		uint16 code;
		int glyph;
	};
	const Case cases[] = {
	    {0x8140, 0},   {0x817E, 62},  {0x817F, -1},   {0x8180, 63},  {0x81AD, -1},
	    {0x8491, 452}, {0x889E, -1},  {0x889F, 453},  {0x88FC, 546}, {0x8940, 547},
	    {0x897F, -1},  {0x8980, 610}, {0x9872, 3417}, {0x9873, -1},  {0x0041, -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(FontPCEngine::glyphNumber(c.code), c.glyph) << std::hex << c.code;
	// Every glyph number is reached by exactly one code.
	std::vector<int> hits(FontPCEngine::kFont12x12Chars, 0);
	for (int w = 0; w <= 0xFFFF; ++w) {
		const int n = FontPCEngine::glyphNumber((uint16)w);
		if (n >= 0) {
			ASSERT_LT(n, FontPCEngine::kFont12x12Chars);
			++hits[n];
		}
	}
	EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), FontPCEngine::kFont12x12Chars);
}

TEST_F(SjisSources, PCEngineBiosFontFollowsTheHeaderBit) {
	for (bool header : {false, true}) {
		std::string bios(header ? 0x30200 : 0x30000, '\0');
		std::string font;
		tag(font, 18, 3418);
		bios += font;
		bios.resize(header ? 0x40200 : 0x40000, '\0');
		_files.add("pce.cdbios", bios);
		TestSupport::LogCapture log;
		Graphics::FontPCEngine pce;
		ASSERT_TRUE(pce.loadData()) << header;
		EXPECT_EQ(pce.getFontHeight(), 12u);
		EXPECT_EQ(pce.getWideCharWidth(), 12u);
		EXPECT_EQ(tagOf(pce.getGlyphData(code(0x88, 0x9F))), 453) << header;
		EXPECT_EQ(tagOf(pce.getGlyphData(code(0x98, 0x72))), 3417) << header;
		EXPECT_EQ(pce.getGlyphData(0x41), nullptr);
		EXPECT_EQ(pce.getGlyphData(code(0x81, 0x7F)), nullptr);
		// Only modes 0, 2 and 3.
		pce.setDrawingMode(1);
		pce.setDrawingMode(3);
		EXPECT_EQ(pce.getFontHeight(), 13u);
		EXPECT_THAT(log.warnings(), ElementsAre("Unsupported drawing mode selected"));
	}
}

TEST_F(SjisSources, ShortRomDumpsAreRefused) {
	using namespace Graphics;
	struct Case {
		const char *file;
		std::string bytes;
		FontSJIS *(*make)();
		const char *warning;
	};
	const Case cases[] = {
	    {"FMT_FNT.ROM", townsRom().substr(0, 0x3E7FF), []() -> FontSJIS * { return new FontTowns(); },
	     "FMT_FNT.ROM is too short: 255999 bytes, 256000 needed"},
	    {"FONT.ROM", pc98Rom().substr(0, 1000), []() -> FontSJIS * { return new FontPC98(); },
	     "FONT.ROM is too short: 1000 bytes, 288736 needed"},
	    {"pce.cdbios", std::string(0x30000, '\0'), []() -> FontSJIS * { return new FontPCEngine(); },
	     "pce.cdbios is too short: 196608 bytes, 258132 needed"},
	    {"pce.cdbios", std::string(0x30300, '\0'), []() -> FontSJIS * { return new FontPCEngine(); },
	     "pce.cdbios is too short: 197376 bytes, 258644 needed"},
	};
	for (const Case &c : cases) {
		_files.add(c.file, c.bytes);
		TestSupport::LogCapture log;
		std::unique_ptr<FontSJIS> font(c.make());
		EXPECT_FALSE(font->loadData()) << c.file;
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.file;
		_files.remove(c.file);
	}
}

// --- FONT.BMP ---

// A 2048 x 2048 bitmap, 1 bit per pixel, top row first; true is ink.
class BitImage {
public:
	BitImage() : _bits(2048 * 256, 0) {}
	void set(int x, int y) { _bits[y * 256 + x / 8] |= (uint8)(0x80 >> (x % 8)); }
	bool get(int x, int y) const { return _bits[y * 256 + x / 8] >> (7 - x % 8) & 1; }
	// PBM: 1 is black.
	std::string pbm() const { return "P4\n2048 2048\n" + std::string(_bits.begin(), _bits.end()); }

private:
	std::vector<uint8> _bits;
};

// Marks glyph n of the grid with its number's low bits in row 0 and a corner pixel in row 15.
void markGridGlyph(BitImage &img, int n) {
	const int k = n / 96, j = n % 96;
	const int x0 = 16 + 16 * k, y0 = 512 + 16 * j;
	for (int b = 0; b < 14; ++b)
		if (n >> b & 1)
			img.set(x0 + b, y0);
	img.set(x0 + 15, y0 + 15);
}

std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}

TEST_F(SjisSources, FontBmpWrittenByImageMagickLoads) {
	if (!TestSupport::requireTool("convert"))
		GTEST_SKIP() << "ImageMagick not installed";
	BitImage img;
	const int glyphs[] = {0, 1, 94, 97, 1441, 5000, 8830};
	for (int n : glyphs)
		markGridGlyph(img, n);
	// Half-width 'A' at columns 8 * 0x41: a diagonal down its 16 rows.
	for (int r = 0; r < 16; ++r)
		img.set(8 * 0x41 + r % 8, r);
	// Ink outside the read areas must not show up anywhere.
	img.set(3, 600);
	img.set(2000, 1000);
	img.set(100, 300);

	TestSupport::TempFile pbm(img.pbm(), ".pbm");
	TestSupport::TempFile bmp("", ".bmp");
	ASSERT_EQ(TestSupport::runTool("convert " + TestSupport::shellQuote(pbm.path()) +
	                               " -type bilevel BMP3:" + TestSupport::shellQuote(bmp.path())),
	          0);
	_files.add("FONT.BMP", readFile(bmp.path()));

	TestSupport::LogCapture log;
	Graphics::FontPC98 font;
	ASSERT_TRUE(font.loadBitmapFont());
	EXPECT_THAT(log.warnings(), IsEmpty());

	// Glyph n = (lead block) * 192 + slot, as getGlyphData addresses it.
	auto glyphCode = [](int n) {
		const int block = n / 192, slot = n % 192;
		const uint8 lead = (uint8)(block <= 30 ? 0x81 + block : 0xC1 + block);
		// Slots 95 and 96 are no trail byte's.
		const uint8 trail = (uint8)(slot <= 0x3F ? slot + 0x3F : (slot <= 0x5E ? slot + 0x40 : slot + 0x3E));
		return code(lead, trail);
	};
	for (int n : glyphs) {
		const uint8 *g = font.getGlyphData(glyphCode(n));
		ASSERT_TRUE(g) << n;
		int row0 = 0;
		for (int b = 0; b < 14; ++b)
			if (n >> b & 1)
				row0 |= 0x8000 >> b;
		EXPECT_EQ(g[0] << 8 | g[1], row0) << n;
		EXPECT_EQ(g[31], 0x01) << n;
		for (int b = 2; b < 31; ++b)
			EXPECT_EQ(g[b], 0) << n << " byte " << b;
	}
	const uint8 *a = font.getGlyphData(0x41);
	for (int r = 0; r < 16; ++r)
		EXPECT_EQ(a[r], 0x80 >> (r % 8)) << r;
	// Everything else is paper.
	const uint8 *space = font.getGlyphData(code(0x81, 0x41));
	for (int b = 0; b < 32; ++b)
		EXPECT_EQ(space[b], 0) << b;
	EXPECT_EQ(font.getGlyphData(0x42)[0], 0);
}

// A bitmap file header and BITMAPINFOHEADER, with the pixel rows after them.
std::string bmpFile(uint32 width, uint32 height, uint16 bpp, uint16 planes = 1, uint32 headerSize = 40,
                    size_t dataBytes = 2048 * 256) {
	TestSupport::ByteBuilder b;
	b.raw(0, "BM").u32(2, 62 + (uint32)dataBytes).u32(10, 62).u32(14, headerSize).u32(18, width).u32(22, height);
	b.u16(26, planes).u16(28, bpp).u32(46, 2).u32(54, 0).u32(58, 0xFFFFFF);
	b.resize(62 + dataBytes);
	return b.str();
}

TEST_F(SjisSources, FontBmpRefusals) {
	struct Case {
		const char *name;
		std::string file;
		const char *warning;
	};
	std::string badMagic = bmpFile(2048, 2048, 1);
	badMagic[1] = 'A';
	const Case cases[] = {
	    {"magic", badMagic, "Invalid header in font.bmp"},
	    {"core header", bmpFile(2048, 2048, 1, 1, 12), "Unexpected header size in font.bmp"},
	    {"width 1024", bmpFile(1024, 2048, 1, 1, 40, 2048 * 128), "font.bmp needs to be 2048x2048"},
	    {"top-down rows", bmpFile(2048, (uint32)-2048, 1), "font.bmp needs to be 2048x2048"},
	    {"two planes", bmpFile(2048, 2048, 1, 2), "font.bmp needs to be single-plane'd"},
	    {"8 bits", bmpFile(2048, 2048, 8), "font.bmp needs to be 1bpp"},
	    {"24 bits", bmpFile(2048, 2048, 24), "font.bmp needs to be 1bpp"},
	    {"truncated", bmpFile(2048, 2048, 1, 1, 40, 2047 * 256), "font.bmp is too short: 524094 bytes, 524350 needed"},
	    {"empty", "", "Invalid header in font.bmp"},
	};
	for (const Case &c : cases) {
		_files.add("FONT.BMP", c.file);
		TestSupport::LogCapture log;
		Graphics::FontPC98 font;
		EXPECT_FALSE(font.loadBitmapFont()) << c.name;
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.name;
	}
}

// --- The factory ---

TEST_F(SjisSources, FactoryPicksThePlatformFontThenTheDataFile) {
	using namespace Graphics;
	TestSupport::LogCapture log;
	// Nothing there: no font.
	for (Common::Platform p :
	     {Common::kPlatformFMTowns, Common::kPlatformPCEngine, Common::kPlatformPC98, Common::kPlatformDOS})
		EXPECT_EQ(FontSJIS::createFont(p), nullptr) << p;

	_files.add("SJIS.FNT", sjisFnt());
	for (Common::Platform p : {Common::kPlatformFMTowns, Common::kPlatformPC98, Common::kPlatformDOS}) {
		std::unique_ptr<FontSJIS> f(FontSJIS::createFont(p));
		ASSERT_TRUE(dynamic_cast<FontSjisKTL *>(f.get())) << p;
		EXPECT_EQ(f->getFontHeight(), 16u);
	}
	std::unique_ptr<FontSJIS> pceFallback(FontSJIS::createFont(Common::kPlatformPCEngine));
	ASSERT_TRUE(dynamic_cast<FontSjisKTL *>(pceFallback.get()));
	EXPECT_EQ(pceFallback->getFontHeight(), 12u);

	_files.add("FMT_FNT.ROM", townsRom());
	_files.add("FONT.ROM", pc98Rom());
	std::string bios(0x30000, '\0');
	bios.resize(0x40000, '\0');
	_files.add("pce.cdbios", bios);
	std::unique_ptr<FontSJIS> towns(FontSJIS::createFont(Common::kPlatformFMTowns));
	std::unique_ptr<FontSJIS> pc98(FontSJIS::createFont(Common::kPlatformPC98));
	std::unique_ptr<FontSJIS> pce(FontSJIS::createFont(Common::kPlatformPCEngine));
	EXPECT_TRUE(dynamic_cast<FontTowns *>(towns.get()));
	EXPECT_TRUE(dynamic_cast<FontPC98 *>(pc98.get()));
	EXPECT_TRUE(dynamic_cast<FontPCEngine *>(pce.get()));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST_F(SjisSources, FactoryRefusalsFallThrough) {
	using namespace Graphics;
	TestSupport::LogCapture log;
	// A FONT.BMP of the wrong width: the PC-98 font goes on with FONT.ROM.
	_files.add("FONT.BMP", bmpFile(1024, 2048, 1, 1, 40, 2048 * 128));
	_files.add("FONT.ROM", pc98Rom());
	std::unique_ptr<FontSJIS> pc98(FontSJIS::createFont(Common::kPlatformPC98));
	EXPECT_TRUE(dynamic_cast<FontPC98 *>(pc98.get()));
	EXPECT_THAT(log.warnings(), ElementsAre("font.bmp needs to be 2048x2048"));

	// A data file of version 2 and no ROM: no font at all.
	log.clear();
	_files.add("SJIS.FNT", sjisFnt(2));
	EXPECT_EQ(FontSJIS::createFont(Common::kPlatformFMTowns), nullptr);
	EXPECT_THAT(log.warnings(), ElementsAre("SJIS font version mismatch, expected: 3 found: 2"));
}

// --- The committed data file ---

TEST_F(SjisSources, CommittedDataFileHasAGlyphForEveryJisCode) {
	_files.add("SJIS.FNT", readFile(VANTREL_SOURCE_DIR "/dists/SJIS.FNT"));
	std::unique_ptr<Graphics::FontSJIS> f16(Graphics::FontSJIS::createFont(Common::kPlatformFMTowns));
	std::unique_ptr<Graphics::FontSJIS> f12(Graphics::FontSJIS::createFont(Common::kPlatformPCEngine));
	auto *font16 = dynamic_cast<Graphics::FontSjisKTL *>(f16.get());
	auto *font12 = dynamic_cast<Graphics::FontSjisKTL *>(f12.get());
	ASSERT_TRUE(font16);
	ASSERT_TRUE(font12);
	auto inked = [](const uint8 *g, int n) {
		for (int i = 0; i < n; ++i)
			if (g[i])
				return true;
		return false;
	};
	int blank = 0;
	forEveryJisCode([&](uint16 ch, int row, int cell) {
		const uint8 *g16 = font16->getGlyphData(ch);
		const uint8 *g12 = font12->getGlyphData(ch);
		ASSERT_TRUE(g16 && g12) << std::hex << ch;
		// Only the ideographic space of row 1 is empty.
		if (!inked(g16, 32) || !inked(g12, 24)) {
			++blank;
			EXPECT_EQ(row * 100 + cell, 101) << std::hex << ch;
		}
		// 12-pixel rows keep their low 4 bits clear.
		for (int y = 0; y < 12; ++y)
			ASSERT_EQ(g12[2 * y + 1] & 0x0F, 0) << std::hex << ch;
	});
	EXPECT_EQ(blank, 1);
	const uint8 *a = font16->getGlyphData(0x41);
	ASSERT_TRUE(a);
	EXPECT_TRUE(inked(a, 16));
	EXPECT_TRUE(inked(font16->getGlyphData(0xB1), 16)) << "half-width katakana";
	EXPECT_FALSE(inked(font16->getGlyphData(0x20), 16));
}

} // namespace
