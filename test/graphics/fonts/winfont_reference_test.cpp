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
#include "support/freetype_face.h"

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

// FreeType's face with the FNT header it read.
class FreeTypeFont : public TestSupport::FreeTypeFace {
public:
	FreeTypeFont(const std::string &path, int index) : FreeTypeFace(path, index) {
		_header.version = 0;
		_hasHeader = FreeTypeFace::ok() && !FT_Get_WinFNT_Header(face(), &_header);
	}
	bool ok() const { return FreeTypeFace::ok() && _hasHeader; }
	int faces() const { return (int)face()->num_faces; }
	const FT_WinFNT_HeaderRec &header() const { return _header; }
	std::string family() const { return face()->family_name; }

private:
	FT_WinFNT_HeaderRec _header;
	bool _hasHeader = false;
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
		const int advance = theirs.draw(code, want.s, 0, h.ascent);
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
