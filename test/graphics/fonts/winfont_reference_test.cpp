// Windows raster fonts held against FreeType reading the same files: the .fon libraries of
// fonts-wine (NE, FNT version 3) and one of their fonts alone, FNT version 2 files from
// FontForge, and a 32-bit PE file that GNU windres built around them
// (test/fixtures/winfont/regen.sh).
#include "graphics/fonts/winfont.h"

#include "common/memstream.h"
#include "graphics/surface.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#ifdef HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H
#endif

using namespace Graphics;

namespace {

bool haveFreeType() {
#ifdef HAVE_FREETYPE
	return true;
#else
	return TestSupport::checkAvailable(false, "FreeType (libfreetype-dev)");
#endif
}

#ifdef HAVE_FREETYPE

std::string fixture(const std::string &name) {
	return TestSupport::fixturePath("winfont/" + name);
}

// Set pixels of a 1-byte surface as text rows, for messages.
std::string picture(const Surface &s) {
	std::string out;
	for (int y = 0; y < s.h; ++y) {
		for (int x = 0; x < s.w; ++x)
			out += s.getPixel(x, y) ? '#' : '.';
		out += '\n';
	}
	return out;
}

struct Canvas {
	Surface s;
	Canvas(int w, int h) { s.create((int16)w, (int16)h, PixelFormat::createFormatCLUT8()); }
	~Canvas() { s.free(); }
};

class FreeTypeFont {
public:
	FreeTypeFont(const std::string &path, int index) {
		if (FT_Init_FreeType(&_lib))
			return;
		if (FT_New_Face(_lib, path.c_str(), index, &_face) || FT_Get_WinFNT_Header(_face, &_header)) {
			if (_face)
				FT_Done_Face(_face);
			_face = nullptr;
			return;
		}
		if (!_face->charmap && _face->num_charmaps > 0)
			FT_Set_Charmap(_face, _face->charmaps[0]);
	}
	~FreeTypeFont() {
		if (_face)
			FT_Done_Face(_face);
		if (_lib)
			FT_Done_FreeType(_lib);
	}
	bool ok() const { return _face != nullptr; }
	int faces() const { return (int)_face->num_faces; }
	const FT_WinFNT_HeaderRec &header() const { return _header; }
	std::string family() const { return _face->family_name; }

	// Draws the glyph with its baseline at y = baseline; answers the advance, -1 when the
	// font has no glyph for the code.
	int draw(uint32 code, Surface &dst, int baseline) const {
		const FT_UInt index = FT_Get_Char_Index(_face, code);
		if (!index || FT_Load_Glyph(_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
			return -1;
		const FT_GlyphSlot g = _face->glyph;
		const FT_Bitmap &bm = g->bitmap;
		for (uint row = 0; row < bm.rows; ++row)
			for (uint col = 0; col < bm.width; ++col) {
				if (!(bm.buffer[(int)row * bm.pitch + (col >> 3)] & (0x80 >> (col & 7))))
					continue;
				const int px = g->bitmap_left + (int)col, py = baseline - g->bitmap_top + (int)row;
				if (px >= 0 && py >= 0 && px < dst.w && py < dst.h)
					dst.setPixel(px, py, 1);
			}
		return (int)(g->advance.x >> 6);
	}

private:
	FT_Library _lib = nullptr;
	FT_Face _face = nullptr;
	FT_WinFNT_HeaderRec _header;
};

// Metrics, and for every character of the font its advance and pixels.
void expectSameAsFreeType(const WinFont &ours, const FreeTypeFont &theirs, const std::string &name) {
	const FT_WinFNT_HeaderRec &h = theirs.header();
	EXPECT_EQ(h.pixel_height, ours.getFontHeight()) << name;
	EXPECT_EQ(h.ascent, ours.getFontAscent()) << name;
	EXPECT_EQ(h.max_width, ours.getMaxCharWidth()) << name;
	EXPECT_EQ(h.nominal_point_size * h.vertical_resolution / 72, ours.getScaledSize(72)) << name;
	EXPECT_EQ((h.italic ? 2 : 0) | (h.weight >= 700 ? 1 : 0) | (h.underline ? 4 : 0), ours.getStyle()) << name;
	const int size = h.max_width + 4;
	int compared = 0;
	for (uint32 code = h.first_char; code <= h.last_char; ++code) {
		Canvas want(size, h.pixel_height), got(size, h.pixel_height);
		// FreeType refuses the empty glyphs that FontForge writes for missing characters.
		const int advance = theirs.draw(code, want.s, h.ascent);
		if (advance < 0)
			continue;
		++compared;
		ours.drawChar(&got.s, code, 0, 0, 1);
		EXPECT_EQ(advance, ours.getCharWidth(code)) << name << " " << code;
		EXPECT_EQ(picture(want.s), picture(got.s)) << name << " " << code;
	}
	EXPECT_GT(compared, 180) << name;
}

#endif

} // namespace

TEST(WinFontAgainstFreeType, FntFiles) {
	if (!haveFreeType())
		GTEST_SKIP() << "built without FreeType";
#ifdef HAVE_FREETYPE
	struct Case {
		const char *name;
		uint16 version;
	} const cases[] = {{"helv-12.fnt", 0x200}, {"clean-12.fnt", 0x200}, {"vgafix-80.fnt", 0x300}};
	for (const Case &c : cases) {
		const char *name = c.name;
		const std::string bytes = TestSupport::fixtureBytes(std::string("winfont/") + name);
		Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
		WinFont ours;
		ASSERT_TRUE(ours.loadFromFNT(stream)) << name;
		FreeTypeFont theirs(fixture(name), 0);
		ASSERT_TRUE(theirs.ok()) << name;
		ASSERT_EQ(c.version, theirs.header().version) << name;
		expectSameAsFreeType(ours, theirs, name);
	}
#endif
}

// Every face of the libraries, chosen by the name and point size FreeType reports; the
// empty request takes the first face and its name.
TEST(WinFontAgainstFreeType, FacesOfExecutables) {
	if (!haveFreeType())
		GTEST_SKIP() << "built without FreeType";
#ifdef HAVE_FREETYPE
	struct Case {
		const char *file;
		int faces;
		uint16 version;
	} const cases[] = {{"sserife.fon", 3, 0x300}, {"vgafix.fon", 1, 0x300}, {"fonts.exe", 2, 0x200}};
	for (const Case &c : cases) {
		const std::string bytes = TestSupport::fixtureBytes(std::string("winfont/") + c.file);
		Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
		for (int i = 0; i < c.faces; ++i) {
			FreeTypeFont theirs(fixture(c.file), i);
			ASSERT_TRUE(theirs.ok()) << c.file << " " << i;
			EXPECT_EQ(c.faces, theirs.faces()) << c.file;
			EXPECT_EQ(c.version, theirs.header().version) << c.file;
			const std::string name = std::string(c.file) + " face " + std::to_string(i);
			WinFont ours;
			ASSERT_TRUE(
			    ours.loadFromEXE(&stream, WinFontFace(theirs.family().c_str(), theirs.header().nominal_point_size)))
			    << name;
			expectSameAsFreeType(ours, theirs, name);
			if (i == 0) {
				WinFont first;
				ASSERT_TRUE(first.loadFromEXE(&stream, WinFontFace())) << name;
				EXPECT_EQ(theirs.family(), first.getName().c_str()) << name;
				expectSameAsFreeType(first, theirs, name + " (first)");
			}
		}
	}
#endif
}
