// Macintosh fonts written by FontForge and by ufond, held against what fondu reads back from
// the same files: its BDF of every NFNT (glyph bits and advances) and its AFM of the FOND's
// kerning pairs. The fixtures and their regeneration script are in fixtures/graphics/macfont.
#include "graphics/fonts/bdf.h"
#include "graphics/fonts/macfont.h"

#include "common/formats/macresman.h"
#include "common/memstream.h"
#include "glyph_canvas.h"
#include "graphics/surface.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Graphics;
using FontTest::Canvas;

namespace {

const uint32 kFOND = 0x464F4E44, kNFNT = 0x4E464E54, kFONT = 0x464F4E54;

std::string macFixture(const std::string &name) {
	return TestSupport::fixtureBytes("graphics/macfont/" + name);
}

Common::SeekableReadStream *ownedStream(const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

// The family of a font file and every size it associates, loaded as the font registry does.
struct MacFontFile {
	Common::MacResManager res;
	std::unique_ptr<MacFontFamily> family;
	std::vector<std::unique_ptr<MacFONTFont>> fonts;

	bool open(const std::string &name) {
		Common::SeekableReadStream *s = ownedStream(macFixture(name));
		const bool macBinary = name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0;
		if (!(macBinary ? res.loadFromMacBinary(s) : res.loadRawFork(s))) {
			delete s;
			return false;
		}
		Common::Array<uint16> ids = res.listResourceIds(kFOND);
		if (ids.size() != 1)
			return false;
		family.reset(new MacFontFamily(res.getResName(kFOND, ids[0])));
		std::unique_ptr<Common::SeekableReadStream> fond(res.getResource(kFOND, ids[0]));
		if (!fond || !family->load(*fond))
			return false;
		for (const MacFontFamily::AsscEntry &a : family->getAssocTable()) {
			std::unique_ptr<Common::SeekableReadStream> r(res.getResource(kNFNT, a._fontID));
			if (!r)
				r.reset(res.getResource(kFONT, a._fontID));
			if (!r)
				continue; // an outline font's entry
			fonts.emplace_back(new MacFONTFont());
			if (!fonts.back()->loadFont(*r, family.get(), a._fontSize, a._fontStyle))
				return false;
		}
		return !fonts.empty();
	}
};

// The codes and advances that fondu wrote into its BDF.
std::map<int, int> bdfAdvances(const std::string &text) {
	std::map<int, int> out;
	std::istringstream in(text);
	std::string line;
	int code = -1;
	while (std::getline(in, line)) {
		if (line.compare(0, 9, "ENCODING ") == 0)
			code = atoi(line.c_str() + 9);
		else if (line.compare(0, 7, "DWIDTH ") == 0 && code >= 0)
			out[code] = atoi(line.c_str() + 7);
	}
	return out;
}

struct FontCase {
	const char *file, *bdf;
	int size, drop;
};

class MacFontAgainstFondu : public testing::TestWithParam<FontCase> {};

TEST_P(MacFontAgainstFondu, GlyphsAndAdvancesMatchFondusBdf) {
	const FontCase &c = GetParam();
	MacFontFile file;
	ASSERT_TRUE(file.open(c.file));
	ASSERT_EQ(1u, file.fonts.size());
	const MacFONTFont &mac = *file.fonts[0];
	EXPECT_EQ(c.size, mac.getFontSize());

	const std::string bdfText = macFixture(c.bdf);
	Common::MemoryReadStream stream((const byte *)bdfText.data(), (uint32)bdfText.size());
	std::unique_ptr<BdfFont> bdf(BdfFont::loadFont(stream));
	ASSERT_TRUE(bdf);
	EXPECT_EQ(bdf->getFontAscent(), mac.getFontAscent());

	const std::map<int, int> advances = bdfAdvances(bdfText);
	ASSERT_GT(advances.size(), 150u);
	const MacFONTdata &data = mac.getFontData();
	// fondu stands the strike on the descent line, we hang it from the ascent line: the same
	// place unless the font rectangle is shorter than ascent + descent (as ufond writes it
	// for DejaVu Sans).
	const int drop = data.ascent + data.descent - data.fRectHeight;
	EXPECT_EQ(c.drop, drop);
	int drawn = 0, leftOfPen = 0;
	for (int code = data.firstChar; code <= data.lastChar; ++code) {
		const int left = 8, top = 4, size = 40;
		Canvas ours(size, size), theirs(size, size), blank(size, size);
		mac.drawChar(&ours.s, code, left, top + drop, 1);
		auto it = advances.find(code);
		if (it == advances.end()) {
			// fondu leaves out missing characters, and the tab whatever it holds.
			if (code != '\t')
				EXPECT_EQ(blank.text(), ours.text()) << "missing " << code;
			continue;
		}
		EXPECT_EQ(it->second, mac.getCharWidth(code)) << code;
		bdf->drawChar(&theirs.s, code, left, top, 1);
		EXPECT_EQ(theirs.text(), ours.text()) << code;
		++drawn;
		if (mac.lookupGlyph(code)->kerningOffset < 0)
			++leftOfPen;
	}
	EXPECT_EQ(advances.size(), (size_t)drawn) << "every character of the BDF is in the strike";
	if (std::string(c.file).find("DejaVu") != std::string::npos)
		EXPECT_GT(leftOfPen, 0) << "the fixture should hold glyphs that reach left of the pen";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MacFontAgainstFondu,
                         testing::Values(FontCase{"helvB12-fontforge.bin", "helvB12-fontforge.bdf", 12, 0},
                                         FontCase{"clR6x12-ufond.dfont", "clR6x12-ufond.bdf", 12, 0},
                                         FontCase{"DejaVuSans-11-ufond.dfont", "DejaVuSans-11-ufond.bdf", 15, 1}));

TEST(MacFontAgainstFondu, KerningPairsMatchFondusAfm) {
	MacFontFile file;
	ASSERT_TRUE(file.open("helvB12-fontforge.bin"));
	// Glyph names to codes, then the pairs, in thousandths of the point size.
	std::map<std::string, int> codes;
	struct Pair {
		int left, right, value;
	};
	std::vector<Pair> pairs;
	std::istringstream in(macFixture("helvB12-fontforge.afm"));
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream words(line);
		std::string tag;
		words >> tag;
		if (tag == "C") {
			int code;
			std::string semi, wx, width, n, name;
			words >> code >> semi >> wx >> width >> semi >> n >> name;
			codes[name] = code;
		} else if (tag == "KPX") {
			std::string l, r;
			int v;
			words >> l >> r >> v;
			ASSERT_TRUE(codes.count(l) && codes.count(r)) << line;
			pairs.push_back({codes[l], codes[r], v});
		}
	}
	ASSERT_EQ(4u, pairs.size());
	const MacFONTFont &font = *file.fonts[0];
	for (const Pair &p : pairs) {
		const int d = file.family->getKerning(0, p.left, p.right);
		EXPECT_EQ(p.value, (int)std::lround(d * 1000.0 / 4096)) << p.left << " " << p.right;
		EXPECT_EQ((int)(d * 12 / 4096.0), font.getKerningOffset(p.left, p.right));
		EXPECT_EQ(0, file.family->getKerning(0, p.right + 1, p.left));
	}
	// "L" then "T" is -333/1000 of 12 points.
	EXPECT_EQ(-3, font.getKerningOffset('L', 'T'));
}

} // namespace
