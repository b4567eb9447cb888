// The double-byte fonts: the Korean multi and single fonts, the Chinese font, the Sega CD's
// glyphs from charset 5 and the FM-Towns ROM font, loaded at start-up; glyphs outside a font
// draw nothing; the Korean shadow types and the FM-Towns renderers' choice of ROM characters.

#include "common/searchman.h"
#include "engines/quarn/gfx/charset.h"
#include "gfx_rig.h"
#include "graphics/sjis.h"
#include "support/memory_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using namespace QuarnTest;

// A font file: its header, then count glyphs of width x height whose first two bytes are the
// glyph's number (little-endian), the rest 0x55.
std::string fontFile(const std::string &header, int count, int width, int height) {
	// Rows are padded to whole bytes: a 12-pixel row takes (12 + 7) / 8 = 2 bytes, so a 12 x 12
	// glyph is 24 bytes and a 16 x 16 glyph is 32.
	const int size = (width + 7) / 8 * height;
	std::string out = header;
	for (int i = 0; i < count; ++i) {
		std::string g((size_t)size, (char)0x55);
		g[0] = (char)(i & 0xFF);
		// A glyph of one byte has no room for the number's high byte, so writing g[1] would fall
		// outside its data.
		if (size > 1)
			g[1] = (char)(i >> 8);
		out += g;
	}
	return out;
}
// The header is four bytes: 0, the shadow type, the width and the height. It is built from an
// initializer list because a C string would end at the leading 0. The default count is 25 lead
// bytes (0xB0 to 0xC8) times 94 trail bytes, which is 2350.
std::string koreanMulti(int shadow, int width, int height, int count = 2350) {
	return fontFile(std::string{0, (char)shadow, (char)width, (char)height}, count, width, height);
}

// Reads back the number that fontFile wrote: glyph 2349 is stored as 0x2D 0x09 and comes back as
// 0x2D | 0x09 << 8. A null pointer gives -1, so a missing glyph can stand in the same table of
// expected values as a real one.
int glyphNumber(const byte *g) {
	return g ? g[0] | g[1] << 8 : -1;
}

// The files a test puts on the search path, taken off again at its end.
class Files {
public:
	// The search path holds a pointer to the member _files, so the entry must not outlive this
	// object. The destructor removes it under the same name before _files itself is destroyed.
	Files() { SearchMan.add("cjk-fonts", &_files, 0, false); }
	~Files() { SearchMan.remove("cjk-fonts"); }
	void add(const std::string &name, const std::string &bytes) { _files.add(name, bytes); }

private:
	TestSupport::MemoryArchive _files;
};

// Opened in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A glyph's index is (lead - 0xB0) * 94 + (trail - 0xA1). For 0xC8 0xFE that is 24 * 94 + 93 =
// 2349, the last one; 0xC9 0xA1 would be 2350, one past the end.
TEST(QuarnCJKFont, KoreanGlyphsAreFoundByLeadAndTrailAndNothingOutsideTheirSet) {
	ScriptRig rig(5);
	Files files;
	files.add("korean00.fnt", koreanMulti(2, 16, 16));
	Quarn::QuarnEngine &vm = rig.vm();
	// loadCJKFont goes by the engine's language, so the language has to be set before the call.
	vm._language = Common::kLangKorean;
	vm.loadCJKFont();
	ASSERT_TRUE(vm._useCJKMode);
	EXPECT_TRUE(vm._useMultiFont);
	EXPECT_EQ(vm._numLoadedFont, 1);
	EXPECT_EQ(vm._2byteWidth, 16);
	EXPECT_EQ(vm._2byteHeight, 16);
	EXPECT_EQ(vm._2byteShadow, 2);
	const struct {
		int lead, trail, glyph;
	} rows[] = {
	    {0xB0, 0xA1, 0},  {0xB1, 0xA1, 94}, {0xC8, 0xFE, 2349}, // the last syllable
	    {0xC9, 0xA1, -1},                                       // past the 2350
	    {0xA0, 0xA1, -1},                                       // a lead byte below the syllables
	    {0xB0, 0xA0, -1},                                       // a trail byte below them
	};
	// The engine takes a double-byte character with its lead byte in the low half: lead 0xB1 and
	// trail 0xA1 are passed as 0xA1B1.
	for (const auto &r : rows)
		EXPECT_EQ(glyphNumber(vm.get2byteCharPtr(r.lead | r.trail << 8)), r.glyph)
		    << std::hex << r.lead << " " << r.trail;
}

TEST(QuarnCJKFont, KoreanFontFilesTooShortAreRefusedAndWithoutAnyTheGameStops) {
	// Each case gives the two files, the expected message and which kind of font is left in use. A
	// multi font of 2349 glyphs has 4 + 2349 * 32 = 75172 bytes, 32 fewer than a full one, and the
	// loader then falls back to korean.fnt.
	const struct {
		const char *what;
		std::string multi, single;
		const char *fatal; // "" none
		bool multiFont;
	} cases[] = {
	    {"no file", "", "", "Couldn't load any font: korean.fnt", false},
	    {"a 10-byte multi font and no single font", std::string(10, 'x'), "", "Couldn't load any font: korean.fnt",
	     false},
	    {"a multi font a glyph short, the single font", koreanMulti(1, 16, 16, 2349),
	     fontFile(std::string(2, 0) + "\x0C\x0C", 2350, 12, 12), "", false},
	    {"a single font a byte short", "", fontFile(std::string(2, 0) + "\x0C\x0C", 2350, 12, 12).substr(1),
	     "Couldn't load any font: korean.fnt", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case has its own engine and search path, so a font from one case cannot satisfy the
		// next.
		ScriptRig rig(5);
		Files files;
		// An empty string in the table means that the file is absent, not that it is there with no
		// bytes.
		if (!c.multi.empty())
			files.add("korean00.fnt", c.multi);
		if (!c.single.empty())
			files.add("korean.fnt", c.single);
		Quarn::QuarnEngine &vm = rig.vm();
		vm._language = Common::kLangKorean;
		const std::string err = rig.expectFatal([&] { vm.loadCJKFont(); });
		// expectFatal returns the message of the fatal error, or an empty string when there was
		// none. After a fatal error the font state is not looked at.
		if (*c.fatal) {
			EXPECT_NE(err.find(c.fatal), std::string::npos) << err;
			continue;
		}
		EXPECT_EQ(err, "");
		EXPECT_EQ(vm._useMultiFont, c.multiFont);
		// The multi font was 16 wide and the single one 12, so the width tells which of the two
		// was taken.
		EXPECT_EQ(vm._2byteWidth, 12);
		EXPECT_EQ(glyphNumber(vm.get2byteCharPtr(0xB1 | 0xA1 << 8)), 94);
	}
}

// A charset takes the set of its own number when there is one. The font height decides just for
// charsets without a set, apart from charset 6, which takes set 0 although a height of 8 is nearer
// to the sets of 12.
TEST(QuarnCJKFont, EachCharsetTakesItsKoreanSetOrTheNearestInHeight) {
	ScriptRig rig(5);
	Files files;
	// The three sets differ in width and in shadow type, so those two values identify the set that
	// was chosen.
	files.add("korean00.fnt", koreanMulti(1, 16, 16));
	files.add("korean03.fnt", koreanMulti(3, 12, 12));
	files.add("korean04.fnt", koreanMulti(0, 8, 12));
	Quarn::QuarnEngine &vm = rig.vm();
	vm._language = Common::kLangKorean;
	vm.loadCJKFont();
	// The numbers 01 and 02 are missing between the files, and the loader still finds 03 and 04.
	ASSERT_EQ(vm._numLoadedFont, 3);
	const struct {
		int charset, fontHeight, width, shadow;
	} rows[] = {
	    {3, 8, 12, 3},  {6, 8, 16, 1},  // charset 6 takes set 0
	    {5, 15, 16, 1},                 // no set 5: the nearest height, 16
	    {7, 12, 8, 0},                  // two sets of 12: the higher number
	    {0, 20, 16, 1}, {25, 12, 8, 0}, // a charset past the sets
	};
	// The rows run on one engine, so each selection also has to replace the width and shadow that
	// the row before it left.
	for (const auto &r : rows) {
		vm.selectKoreanFontSet(r.charset, r.fontHeight);
		EXPECT_EQ(vm._2byteWidth, r.width) << r.charset;
		EXPECT_EQ(vm._2byteShadow, r.shadow) << r.charset;
	}
}

// The set has 87 lead bytes (0xA1 to 0xF7) of 94 glyphs each, 8178 in all, and the index is (lead
// - 0xA1) * 94 + (trail - 0xA1). The loader must refuse a game that has no such font even when the
// file is on the search path.
TEST(QuarnCJKFont, TheChineseFontHoldsItsGlyphsAndOnlyItsGamesHaveOne) {
	// This font has no header: its 8178 * 24 = 196272 bytes are glyphs alone. Dropping the first
	// 24 bytes therefore leaves it exactly one glyph short.
	const std::string font = fontFile("", 8178, 12, 12);
	const struct {
		const char *what;
		byte id;
		std::string file;
		const char *fatal;
	} cases[] = {
	    {"Day of the Tentacle", Quarn::GID_TENTACLE, font, ""},
	    {"a game without a font", Quarn::GID_MANIAC, font, "QUARN::Font: Could not load any font"},
	    {"no file", Quarn::GID_MONKEY2, "", "QUARN::Font: Could not open chinese_gb16x12.fnt"},
	    {"a glyph short", Quarn::GID_MONKEY2, font.substr(24), "chinese_gb16x12.fnt holds fewer than its 8178 glyphs"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ScriptRig rig(5, 0, c.id);
		Files files;
		if (!c.file.empty())
			files.add("chinese_gb16x12.fnt", c.file);
		Quarn::QuarnEngine &vm = rig.vm();
		vm._language = Common::kLangChineseSimplified;
		const std::string err = rig.expectFatal([&] { vm.loadCJKFont(); });
		if (*c.fatal) {
			EXPECT_NE(err.find(c.fatal), std::string::npos) << err;
			continue;
		}
		ASSERT_EQ(err, "");
		EXPECT_EQ(vm._newLineCharacter, '!');
		EXPECT_EQ(glyphNumber(vm.get2byteCharPtr(0xA1 | 0xA1 << 8)), 0);
		// 0xA2 0xA3 is one lead byte and two trail bytes on from the first glyph: 1 * 94 + 2 = 96.
		EXPECT_EQ(glyphNumber(vm.get2byteCharPtr(0xA2 | 0xA3 << 8)), 96);
		EXPECT_EQ(glyphNumber(vm.get2byteCharPtr(0xF7 | 0xFE << 8)), 8177);
		EXPECT_EQ(vm.get2byteCharPtr(0xF8 | 0xA1 << 8), nullptr) << "past the 8178 glyphs";
		EXPECT_EQ(vm.get2byteCharPtr(0xA0 | 0xA1 << 8), nullptr);
		// The last glyph with a shadow: the box grows by one, the glyph's rows do not.
		Quarn::CharsetRendererClassic pen(&vm);
		// The shadow makes the box 13 wide for a glyph of 12. The last glyph ends the font's data,
		// so taking a 13th row from the glyph would read past the font.
		pen._shadowMode = 1;
		Graphics::Surface s;
		s.create(16, 16, Graphics::PixelFormat::createFormatCLUT8());
		pen.drawChar(0xF7 | 0xFE << 8, s, 0, 0);
		EXPECT_EQ(pen._width, 13);
		s.free();
	}
}

// The first engine has an entry for charset 5 but no data behind it, so the first request for a
// glyph is fatal. The second engine has the charset and shows that glyphs come from a copy,
// bounded by the size of that copy.
TEST(QuarnCJKFont, TheSegaCDCopiesCharsetFiveOnceAndStaysInsideItsBuffer) {
	ScriptRig rig(5, 0, Quarn::GID_MONKEY, Common::kPlatformSegaCD);
	Quarn::QuarnEngine &vm = rig.vm();
	vm._language = Common::kLangJapanese;
	vm.loadCJKFont();
	ASSERT_TRUE(vm._useCJKMode);
	EXPECT_EQ(vm._newLineCharacter, '_');
	// Eight entries, so that number 5 is a valid index and the failure is about the missing data.
	vm._res->allocResTypeData(Quarn::rtCharset, Quarn::makeTag('C', 'H', 'A', 'R'), 8, Quarn::kResModeStatic);
	vm._res->_types[Quarn::rtCharset][5]._roomOffset = 0xFFFFFFFF; // in no room
	const std::string missing = rig.expectFatal([&] { vm.get2byteCharPtr(0x8140); });
	EXPECT_NE(missing.find("charset 5 not found"), std::string::npos) << missing;

	// The test goes on with a new engine, since the first one has been through a fatal error.
	ScriptRig fresh(5, 0, Quarn::GID_MONKEY, Common::kPlatformSegaCD);
	Quarn::QuarnEngine &v = fresh.vm();
	v._language = Common::kLangJapanese;
	v.loadCJKFont();
	v._res->allocResTypeData(Quarn::rtCharset, Quarn::makeTag('C', 'H', 'A', 'R'), 8, Quarn::kResModeStatic);
	// 14 bytes stand before the glyphs, then come three glyphs of 32 bytes, 110 bytes in all.
	const uint32 size = 14 + 3 * 32;
	byte *charset = v._res->createResource(Quarn::rtCharset, 5, size);
	// Each glyph is filled with its number plus one: byte 46 is the first of glyph 1 and gets 1 +
	// 32 / 32 = 2.
	for (uint32 i = 0; i < size; ++i)
		charset[i] = (byte)(i < 14 ? 0 : 1 + (i - 14) / 32);
	// The glyph number is the character with its two bytes swapped, so 0x0100 asks for glyph 1.
	// This first request makes the copy.
	const byte *first = v.get2byteCharPtr(0x0100); // glyph 1
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first[0], 2);
	// The resource is changed after the copy was made; a second read of it would show 9 where the
	// test expects 2.
	charset[14 + 32] = 9;
	EXPECT_EQ(v.get2byteCharPtr(0x0100)[0], 2) << "the copy was made once";
	EXPECT_EQ(v.get2byteCharPtr(0x0000)[0], 1);
	EXPECT_EQ(v.get2byteCharPtr(0xFF7F), nullptr) << "glyph 32767 lies past the 48000 bytes";
	// 48000 bytes hold 1500 glyphs of 32, so 1499 is the last. Its number 0x05DB is passed
	// swapped, as 0xDB05. The charset here has just three glyphs, so the limit is that of the
	// buffer and not of the charset.
	EXPECT_NE(v.get2byteCharPtr((1499 & 0xFF) << 8 | 1499 >> 8), nullptr) << "the last whole glyph";
	EXPECT_EQ(v.get2byteCharPtr((1500 & 0xFF) << 8 | 1500 >> 8), nullptr);
}

TEST(QuarnCJKFont, TheJapaneseFMTownsReleasesNeedTheRomFontAndDoubleTheirText) {
	{
		// The first engine has its own scope and is gone before the second one is made. With no
		// font on the search path, loading is fatal.
		ScriptRig rig(5, 0, Quarn::GID_MONKEY2, Common::kPlatformFMTowns);
		Quarn::QuarnEngine &vm = rig.vm();
		vm._language = Common::kLangJapanese;
		EXPECT_NE(rig.expectFatal([&] { vm.loadCJKFont(); }).find("QUARN::Font: Could not open file 'FMT_FNT.ROM'"),
		          std::string::npos);
	}
	ScriptRig rig(5, 0, Quarn::GID_MONKEY2, Common::kPlatformFMTowns);
	Files files;
	// The program's own SJIS.FNT is enough for the loader, without the ROM file named in the
	// message above.
	files.add("SJIS.FNT", readFile(VANTREL_SOURCE_DIR "/dists/SJIS.FNT"));
	Quarn::QuarnEngine &vm = rig.vm();
	vm._language = Common::kLangJapanese;
	vm.loadCJKFont();
	ASSERT_NE(vm._cjkFont, nullptr);
	EXPECT_TRUE(vm._useCJKMode);
	EXPECT_EQ(vm._textSurfaceMultiplier, 2);
	// Null is the right answer here although a font is loaded: the characters are drawn through
	// _cjkFont and not from a pointer to glyph data.
	EXPECT_EQ(vm.get2byteCharPtr(0x4082), nullptr) << "the ROM font draws";

	// Other languages of the release have no double-byte font.
	vm._language = Common::kLangEnglish;
	// Loading again for another language has to undo the first load: the mode is switched off, the
	// font is dropped and the multiplier goes back to 1.
	vm.loadCJKFont();
	EXPECT_FALSE(vm._useCJKMode);
	EXPECT_EQ(vm._cjkFont, nullptr);
	EXPECT_EQ(vm._textSurfaceMultiplier, 1);
}

TEST(QuarnCJKFont, KoreanShadowTypesDrawTheirPasses) {
	// A glyph of a single pixel is drawn, so the count of shadow-coloured pixels is the number of
	// places the passes reach outside that pixel. Type 0 stands for a value other than 1, 2 and 3.
	const struct { int shadow, shadowPixels; } rows[] = {{1, 0}, {2, 1}, {3, 13}, {0, 8}};
	for (const auto &r : rows) {
		GfxRig rig;
		Quarn::QuarnEngine &vm = rig.vm();
		// The font state is set by hand because drawBits1 is given its glyph directly and no font
		// file is loaded.
		vm._useCJKMode = true;
		vm._language = Common::kLangKorean;
		vm._2byteWidth = vm._2byteHeight = 8;
		vm._2byteShadow = r.shadow;
		Quarn::CharsetRendererClassic text(&vm);
		text._color = 7;
		text._shadowColor = 3;
		Graphics::Surface s;
		// The pen at (4, 4) leaves a margin on every side of the pixel, so the counts are not cut
		// by the surface's edge.
		s.create(12, 12, Graphics::PixelFormat::createFormatCLUT8());
		const byte glyph[8] = {0x80, 0, 0, 0, 0, 0, 0, 0}; // one pixel
		text.drawBits1(s, 4, 4, glyph, 4, 9, 9);
		int shadows = 0, colours = 0;
		for (int y = 0; y < 12; ++y)
			for (int x = 0; x < 12; ++x) {
				const byte p = *(const byte *)s.getBasePtr(x, y);
				shadows += p == 3;
				colours += p == 7;
			}
		EXPECT_EQ(shadows, r.shadowPixels) << r.shadow;
		EXPECT_EQ(colours, 1);
		EXPECT_EQ(*(const byte *)s.getBasePtr(4, 4), 7) << "the glyph over its shadow";
		// At the surface's corner the passes that fall outside are left out.
		text.drawBits1(s, 0, 0, glyph, 0, 9, 9);
		s.free();
	}
}

// An FM-Towns charset of version 5 ("CHAR", 29 bytes before the glyph table) with 'A' as a 3 x 2
// glyph of one bit a pixel, and the ROM font from the program's own data file.
class TownsTextRig : public GfxRig {
public:
	// The font is loaded first because it sets the text multiplier to 2. The text surface is then
	// made anew at twice the screen's size, and the charsets and the renderer under test follow.
	explicit TownsTextRig(byte id) : GfxRig(5, 0, Common::kPlatformFMTowns, 0, id) {
		Quarn::QuarnEngine &v = vm();
		files.add("SJIS.FNT", readFile(VANTREL_SOURCE_DIR "/dists/SJIS.FNT"));
		v._language = Common::kLangJapanese;
		v.loadCJKFont();
		v._textSurface.free();
		v._textSurface.create((int16)(v._screenWidth * 2), (int16)(v._screenHeight * 2),
		                      Graphics::PixelFormat::createFormatCLUT8());
		v._res->allocResTypeData(Quarn::rtCharset, Quarn::makeTag('C', 'H', 'A', 'R'), 4, Quarn::kResModeStatic);
		v._numCharsets = 4;
		Bytes table(29, 0);
		// One bit a pixel, height 8, then the number of characters as a little-endian word: 'B' is
		// 66, so the codes 0 to 'A' have an entry.
		const Bytes head = {1, 8, 'B', 0};
		table.insert(table.end(), head.begin(), head.end());
		Bytes offsets(4 * 'B', 0);
		// Glyph offsets count from the four bytes of head, not from the start of the resource. 4 +
		// 4 * 66 = 268 is stored as 0x0C 0x01.
		const uint32 at = 4 + 4 * 'B';
		offsets[4 * 'A'] = (byte)at;
		offsets[4 * 'A' + 1] = (byte)(at >> 8);
		table.insert(table.end(), offsets.begin(), offsets.end());
		// Width 3, height 2 and no displacement. The bits run on from row to row without padding,
		// so both rows fit in the top six bits of 0xFC.
		const Bytes glyph = {3, 2, 0, 0, 0xFC}; // two rows of three set pixels
		table.insert(table.end(), glyph.begin(), glyph.end());
		// All four charsets get the same data, so a difference between them in a test comes from
		// the renderer's rules.
		for (int id = 0; id < 4; ++id)
			memcpy(v._res->createResource(Quarn::rtCharset, (Quarn::ResId)id, (uint32)table.size()), table.data(),
			       table.size());
		// The renderer replaces the engine's own. text is a second pointer to it for the tests,
		// and the rig does not free it.
		delete v._charset;
		v._charset = text = new Quarn::CharsetRendererTownsClassic(&v);
	}
	// As a member it is ready before the constructor's body runs, which adds the font to it and
	// then loads it.
	Files files;
	Quarn::CharsetRendererTownsClassic *text;
};

TEST(QuarnTownsText, MonkeyIsland2TakesItsLettersFromTheRomFontInAllButCharsetZero) {
	TownsTextRig rig(Quarn::GID_MONKEY2);
	ASSERT_NE(rig.vm()._cjkFont, nullptr);
	const struct {
		int charset;
		uint16 chr;
		bool rom;
		int width, height;
	} rows[] = {
	    {0, 'A', false, 3, 0},                          // charset 0 has no height of its own with the ROM font
	    {2, 'A', true, 4, 9},  {1, 'A', true, 5, 8},    // charset 1 adds one
	    {2, '^', false, 3, 9}, {2, 0x4082, true, 8, 9}, // double-byte
	};
	for (const auto &r : rows) {
		rig.text->setCurID(r.charset);
		EXPECT_EQ(rig.text->useFontRomCharacter(r.chr), r.rom) << r.charset << " " << r.chr;
		EXPECT_EQ(rig.text->getFontHeight(), r.height) << r.charset;
		// '^' is code 94 and the table ends at 'A', so its width is not asked for; the 3 in its
		// row is not compared.
		if (r.chr != '^') {
			EXPECT_EQ(rig.text->getCharWidth(r.chr), r.width) << r.charset << " " << r.chr;
		}
	}
}

TEST(QuarnTownsText, CharsetGlyphsAreDoubledOnTheTextSurfaceInTheTownsColours) {
	TownsTextRig rig(Quarn::GID_MONKEY);
	Quarn::QuarnEngine &vm = rig.vm();
	rig.text->setCurID(1);
	// The glyph has one bit a pixel, so a set pixel has the value 1 and takes its colour from
	// entry 1 of the map.
	vm._charsetColorMap[1] = 5;
	rig.text->_left = 10;
	rig.text->_top = 20;
	rig.text->_right = 300;
	rig.text->_color = 5;
	rig.text->_firstChar = true;
	rig.text->printChar('A', false);
	const Graphics::Surface &t = vm._textSurface;
	// The pen is in game pixels and the surface in doubled ones: a left of 10 becomes column 20.
	// The top is counted from _viewTop before doubling.
	const int x = 20, y = 2 * (20 - vm._viewTop);
	EXPECT_EQ(*(const byte *)t.getBasePtr(x, y), 0x55) << "colour 5 in both nibbles";
	// The 3 x 2 glyph covers 6 x 4 pixels on the surface, so its last pixel lies at (5, 3) from
	// the pen.
	EXPECT_EQ(*(const byte *)t.getBasePtr(x + 5, y + 3), 0x55) << "the glyph's last pixel as a 2 x 2 block";
	// The corner is far from both pens, so it gives the value of an untouched pixel.
	const byte background = *(const byte *)t.getBasePtr(0, 0);
	EXPECT_EQ(*(const byte *)t.getBasePtr(x + 6, y), background) << "three pixels, six columns";
	// The pen advances by the glyph's undoubled width, 10 + 3.
	EXPECT_EQ(rig.text->_left, 13);

	// A ROM character in charset 2 is drawn by the font at the doubled pen; Monkey Island
	// gives it two more columns and draws one less.
	rig.text->setCurID(2);
	rig.text->_left = 40;
	rig.text->printChar(0x4F82, false); // the full-width 0
	int set = 0;
	// The pen at 40 is column 80 when doubled. The pixels are counted loosely, since their exact
	// pattern belongs to the font's data.
	for (int yy = y; yy < y + 18; ++yy)
		for (int xx = 80; xx < 98; ++xx)
			set += *(const byte *)t.getBasePtr(xx, yy) != background;
	EXPECT_GT(set, 10);
	EXPECT_EQ(rig.text->_left, 49);
}

} // namespace
