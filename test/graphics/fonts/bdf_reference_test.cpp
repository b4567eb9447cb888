// The BDF reader, glyph drawing, the built-in fonts and scaling held against outside tools:
// FreeType reads the same BDF and PCF files, ImageMagick enlarges what we draw.
#include "graphics/fonts/bdf.h"
#include "graphics/fonts/builtin-fonts.h"

#include "common/memstream.h"
#include "graphics/surface.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#ifdef HAVE_FREETYPE
#include "support/freetype_face.h"
#endif

using namespace Graphics;

namespace {

const char *const kBdfFixtures[] = {"5x8-ISO8859-1.bdf", "clR6x12-ISO8859-1.bdf", "helvB12-ISO8859-1.bdf",
                                    "ter-u12n_iso-8859-1.bdf", "DejaVuSans-11.bdf"};

std::string fontFixture(const std::string &name) {
	return TestSupport::fixturePath("graphics/fonts/" + name);
}

std::unique_ptr<BdfFont> loadFixture(const std::string &name) {
	const std::string bytes = TestSupport::fixtureBytes("graphics/fonts/" + name);
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	return std::unique_ptr<BdfFont>(BdfFont::loadFont(stream));
}

// A 1-byte surface freed with the object.
struct Canvas {
	Surface s;
	Canvas(int w, int h) { s.create((int16)w, (int16)h, PixelFormat::createFormatCLUT8()); }
	~Canvas() { s.free(); }
	bool operator==(const Canvas &o) const {
		if (s.w != o.s.w || s.h != o.s.h)
			return false;
		for (int y = 0; y < s.h; ++y)
			for (int x = 0; x < s.w; ++x)
				if ((s.getPixel(x, y) != 0) != (o.s.getPixel(x, y) != 0))
					return false;
		return true;
	}
	std::string text() const {
		std::string out;
		for (int y = 0; y < s.h; ++y) {
			for (int x = 0; x < s.w; ++x)
				out += s.getPixel(x, y) ? '#' : '.';
			out += '\n';
		}
		return out;
	}
};

// Glyphs are drawn with the line's top at kTop and the pen at kLeft, with room around them for
// boxes that reach outside the cell.
const int kLeft = 12, kTop = 8, kSize = 48;

#ifdef HAVE_FREETYPE

using TestSupport::FreeTypeFace;

// Every code point of codes: ours has a glyph exactly where FreeType has one, draws it to the
// same pixels and advances by the same width.
void expectSameAsFreeType(const BdfFont &ours, const std::vector<const FreeTypeFace *> &faces, uint32 last,
                          const std::string &name) {
	int compared = 0;
	for (uint32 code = 0; code <= last; ++code) {
		const FreeTypeFace *face = nullptr;
		for (const FreeTypeFace *f : faces)
			if (!face && f->has(code))
				face = f;
		const int index = (int64)code - ours.getFontData().firstCharacter;
		const bool present =
		    index >= 0 && index < ours.getFontData().numCharacters && ours.getFontData().bitmaps[index];
		ASSERT_EQ(face != nullptr, present) << name << " U+" << std::hex << code;
		if (!face)
			continue;
		Canvas theirs(kSize, kSize), mine(kSize, kSize);
		const int advance = face->draw(code, theirs.s, kLeft, kTop + ours.getFontAscent());
		ours.drawChar(&mine.s, code, kLeft, kTop, 1);
		EXPECT_EQ(advance, ours.getCharWidth(code)) << name << " U+" << std::hex << code;
		EXPECT_TRUE(theirs == mine) << name << " U+" << std::hex << code << "\nFreeType:\n"
		                            << theirs.text() << "ours:\n"
		                            << mine.text();
		++compared;
	}
	EXPECT_GT(compared, 150) << name;
}

#endif

bool haveFreeType() {
#ifdef HAVE_FREETYPE
	return true;
#else
	return TestSupport::checkAvailable(false, "FreeType (libfreetype-dev)");
#endif
}

} // namespace

TEST(BdfAgainstFreeType, GlyphsAndWidthsOfConvertedFonts) {
	if (!haveFreeType())
		GTEST_SKIP() << "built without FreeType";
#ifdef HAVE_FREETYPE
	for (const char *name : kBdfFixtures) {
		std::unique_ptr<BdfFont> font = loadFixture(name);
		ASSERT_TRUE(font) << name;
		FreeTypeFace face(fontFixture(name));
		ASSERT_TRUE(face.ok()) << name;
		expectSameAsFreeType(*font, {&face}, 255, name);
	}
#endif
}

// The generated built-in fonts against the PCF files they were made from; the console font's
// control characters come from the 8-bit file of the same font.
TEST(BdfAgainstFreeType, BuiltinFontsMatchTheirSources) {
	if (!haveFreeType())
		GTEST_SKIP() << "built without FreeType";
#ifdef HAVE_FREETYPE
	FreeTypeFace fixed(fontFixture("5x8.pcf.gz")), fixedLatin1(fontFixture("5x8-ISO8859-1.pcf.gz"));
	FreeTypeFace clean(fontFixture("clR6x12.pcf.gz")), helv(fontFixture("helvB12.pcf.gz"));
	ASSERT_TRUE(fixed.ok() && fixedLatin1.ok() && clean.ok() && helv.ok());

	// Only the table's code points: the sources hold many more.
	struct Case {
		const BdfFontData *data;
		std::vector<const FreeTypeFace *> faces;
		const char *name;
	};
	const Case cases[] = {{&kConsoleFontData, {&fixed, &fixedLatin1}, "console"},
	                      {&kGuiFontData, {&clean}, "GUI"},
	                      {&kBigGuiFontData, {&helv}, "big GUI"}};
	for (const Case &c : cases) {
		BdfFont font(*c.data, DisposeAfterUse::NO);
		for (uint32 code = 0; code < (uint32)c.data->numCharacters; ++code) {
			if (!c.data->bitmaps[code])
				continue;
			const FreeTypeFace *face = nullptr;
			for (const FreeTypeFace *f : c.faces)
				if (!face && f->has(code))
					face = f;
			ASSERT_TRUE(face) << c.name << " U+" << std::hex << code;
			Canvas theirs(kSize, kSize), mine(kSize, kSize);
			const int advance = face->draw(code, theirs.s, kLeft, kTop + font.getFontAscent());
			font.drawChar(&mine.s, code, kLeft, kTop, 1);
			EXPECT_EQ(advance, font.getCharWidth(code)) << c.name << " U+" << std::hex << code;
			EXPECT_TRUE(theirs == mine) << c.name << " U+" << std::hex << code << "\nFreeType:\n"
			                            << theirs.text() << "ours:\n"
			                            << mine.text();
		}
	}
#endif
}

namespace {

std::string toPgm(const Surface &s) {
	std::string out = "P5\n" + std::to_string(s.w) + " " + std::to_string(s.h) + "\n255\n";
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x)
			out += (char)(s.getPixel(x, y) ? 255 : 0);
	return out;
}

// The pixels of a binary PGM as set or clear; false when it is not one of w x h.
bool fromPgm(const std::string &pgm, int w, int h, Canvas &out) {
	int pw = 0, ph = 0, maxval = 0, used = 0;
	if (sscanf(pgm.c_str(), "P5 %d %d %d%n", &pw, &ph, &maxval, &used) != 3 || pw != w || ph != h)
		return false;
	const size_t start = (size_t)used + 1;
	if (maxval != 255 || pgm.size() < start + (size_t)w * h)
		return false;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			out.s.setPixel(x, y, (byte)pgm[start + (size_t)y * w + x] >= 128 ? 1 : 0);
	return true;
}

} // namespace

// Doubling a 12-pixel font is pixel replication: the text drawn with the font scaled to 24 is
// what ImageMagick's -sample 200% makes of the text drawn at 12.
TEST(BdfScaleAgainstImageMagick, DoublingEqualsNearestNeighbourSampling) {
	if (!TestSupport::requireTool("convert"))
		GTEST_SKIP() << "ImageMagick not installed";
	const Common::String text("Quick brown fox, 0123 & jumps! \xE9\xE0\xFC");
	std::unique_ptr<BdfFont> helv = loadFixture("helvB12-ISO8859-1.bdf");
	ASSERT_TRUE(helv);
	BdfFont clean(kGuiFontData, DisposeAfterUse::NO);
	for (const BdfFont *font : {(const BdfFont *)helv.get(), (const BdfFont *)&clean}) {
		ASSERT_EQ(12, font->getFontSize());
		std::unique_ptr<BdfFont> big(BdfFont::scaleFont(font, 24));
		ASSERT_TRUE(big);
		const int w = font->getStringWidth(text) + 8, h = font->getFontHeight() + 8;
		Canvas small(w, h), large(2 * w, 2 * h), sampled(2 * w, 2 * h);
		font->drawString(&small.s, text, 4, 4, w, 1);
		big->drawString(&large.s, text, 8, 8, 2 * w, 1);

		TestSupport::TempFile in(toPgm(small.s), ".pgm");
		TestSupport::TempFile out("", ".pgm");
		ASSERT_EQ(0, TestSupport::runTool("convert " + TestSupport::shellQuote(in.path()) + " -sample 200% " +
		                                  TestSupport::shellQuote("pgm:" + out.path())));
		ASSERT_TRUE(fromPgm(out.read(), 2 * w, 2 * h, sampled));
		EXPECT_TRUE(sampled == large) << font->getFamilyName() << "\nImageMagick:\n"
		                              << sampled.text() << "ours:\n"
		                              << large.text();
	}
}

// Every depth and every clipping position draws the same pixels as the 1-byte surface away
// from the edges (the drawing takes whole bytes of the bitmap where it can).
TEST(BdfDraw, EveryDepthAndEdgeDrawsTheSamePixels) {
	std::unique_ptr<BdfFont> font = loadFixture("helvB12-ISO8859-1.bdf");
	ASSERT_TRUE(font);
	const PixelFormat formats[] = {PixelFormat::createFormatCLUT8(), PixelFormat::createFormatRGB565(),
	                               PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24)};
	const uint32 colors[] = {0xA5, 0xF00F, 0x12345678};
	const int kW = 20, kH = 20;
	for (uint32 code : {(uint32)'W', (uint32)'g', (uint32)'@', (uint32)0xC6}) {
		// The reference: the glyph drawn whole in the middle of a big 1-byte surface.
		Canvas whole(kSize, kSize);
		font->drawChar(&whole.s, code, kLeft, kTop, 1);
		for (int x = -10; x <= kW; ++x) {
			for (int y : {-10, -3, 0, 5, 12}) {
				for (int f = 0; f < 3; ++f) {
					Surface s;
					s.create(kW, kH, formats[f]);
					font->drawChar(&s, code, x, y, colors[f]);
					for (int py = 0; py < kH; ++py)
						for (int px = 0; px < kW; ++px) {
							const int wx = px - x + kLeft, wy = py - y + kTop;
							const bool ink = wx >= 0 && wy >= 0 && wx < kSize && wy < kSize && whole.s.getPixel(wx, wy);
							ASSERT_EQ(ink ? colors[f] : 0u, s.getPixel(px, py))
							    << "U+" << std::hex << code << std::dec << " at " << x << "," << y << " depth "
							    << (int)formats[f].bytesPerPixel << " pixel " << px << "," << py;
						}
					s.free();
				}
			}
		}
	}
}
