// Texture surfaces on a real context: dirty areas, edge replication, palettes, colour keys,
// masks and scaling, read back from the GL texture.

#include "graphics/opengl/texture_surface.h"
#include "graphics/scalerplugin.h"

#include "gl_harness.h"

#include <gmock/gmock.h>

using ::testing::IsEmpty;

namespace {

// Red is in the lowest byte of a pixel value, whereas pixelAt() puts red in the highest. On a
// little-endian machine the value 0x11223344 therefore reads back as 0x44332211.
const Graphics::PixelFormat kRGBA(4, 8, 8, 8, 8, 0, 8, 16, 24); // bytes R, G, B, A
// There are no alpha bits, so GL reads such a texture back with full alpha.
const Graphics::PixelFormat kRGB565(2, 5, 6, 5, 0, 11, 5, 0, 0);
const Graphics::PixelFormat kRGB24(3, 8, 8, 8, 0, 0, 8, 16, 0);

// Entry i of the test palette.
void paletteOf(byte *pal) {
	// Red equals the index, so no two entries share a colour and a wrong index always shows. Entry
	// 5 is 5, 250, 0x50.
	for (int i = 0; i < 256; ++i) {
		pal[i * 3] = i;
		pal[i * 3 + 1] = 255 - i;
		pal[i * 3 + 2] = i ^ 0x55;
	}
}

// The colour of the same entry as pixelAt() returns it, opaque: entry 5 is 0x05FA50FF. The formula
// must change together with paletteOf().
uint32_t rgbaOf(int i) {
	return uint32_t(i) << 24 | uint32_t(255 - i) << 16 | uint32_t(i ^ 0x55) << 8 | 0xFF;
}

// Reads the whole GL texture, including padding beyond the picture. Callers must index with the
// texture's width, which can be larger than the surface's.
std::vector<uint8_t> readSurface(const OpenGL::Surface &s) {
	return TestGL::readTexture(s.getGLTexture().getGLTexture(), s.getGLTexture().getWidth(),
	                           s.getGLTexture().getHeight());
}

TEST(GLTextureSurface, DirtyAreasJoinAndUploadOnce) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::TextureSurface s(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA);
	s.allocate(320, 200);
	// Clears the dirty state left by allocate(), so that the area checked below comes from the two
	// copies alone.
	s.updateGLTexture();
	EXPECT_FALSE(s.isDirty());
	std::vector<uint32_t> block(10 * 10, 0x11223344);
	s.copyRectToTexture(0, 0, 10, 10, block.data(), 40);
	s.copyRectToTexture(100, 50, 10, 10, block.data(), 40);
	// Two areas are joined into the one rectangle that encloses both: (0,0)-(10,10) and
	// (100,50)-(110,60) give (0,0)-(110,60).
	EXPECT_EQ(s.getDirtyArea(), Common::Rect(0, 0, 110, 60));
	TestGL::CallRecorder rec;
	rec.start();
	s.updateGLTexture();
	rec.stop();
	const std::vector<std::string> &calls = TestGL::CallRecorder::calls();
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "glTexSubImage2D"), 1);
	EXPECT_FALSE(s.isDirty());
	const std::vector<uint8_t> rgba = readSurface(s);
	EXPECT_EQ(TestGL::pixelAt(rgba, 320, 105, 55), 0x44332211u);
	// This pixel is inside the joined rectangle but in neither block. It is uploaded with them and
	// must still be the zero of a new surface.
	EXPECT_EQ(TestGL::pixelAt(rgba, 320, 50, 30), 0u);
	// A full-width copy with the surface's pitch is one block.
	std::vector<uint32_t> rows(320 * 2, 0x01020304);
	// The upload has reset the dirty area, so it now holds only the two new rows and is not joined
	// with the earlier blocks.
	s.copyRectToTexture(0, 198, 320, 2, rows.data(), 320 * 4);
	EXPECT_EQ(s.getDirtyArea(), Common::Rect(0, 198, 320, 200));
	// recreate() of a surface never allocated stays clean.
	OpenGL::TextureSurface fresh(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA);
	fresh.recreate();
	EXPECT_FALSE(fresh.isDirty());
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(GLTextureSurfaceDeathTest, CopyPastTheEdgeIsACallerError) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::TextureSurface s(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA);
	s.allocate(16, 16);
	std::vector<uint32_t> block(10 * 10);
	// The source holds all 100 pixels; only the target is too small, as 10 + 10 = 20 is past the
	// width of 16. The expected text is that of an assertion, so it appears only in builds that
	// keep assertions.
	EXPECT_DEATH(s.copyRectToTexture(10, 10, 10, 10, block.data(), 40), "right <= \\(uint64\\)dst->w");
}

TEST(GLTextureSurface, EdgeReplicationOnlyUnderLinearFiltering) {
	TestGL::RealContext gl;
	// Without this extension the texture is rounded up to 512 x 256, which leaves the unused
	// margin that the test looks at.
	if (!gl.enter(OpenGL::kContextGL, "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two"))
		return;
	for (bool linear : {false, true}) {
		SCOPED_TRACE(linear);
		OpenGL::TextureSurface s(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA);
		s.allocate(320, 200);
		ASSERT_EQ(s.getGLTexture().getWidth(), 512u);
		ASSERT_EQ(s.getGLTexture().getHeight(), 256u);
		s.enableLinearFiltering(linear);
		s.fill(0xFF0000FF); // bytes FF 00 00 FF
		s.updateGLTexture();
		const std::vector<uint8_t> rgba = readSurface(s);
		EXPECT_EQ(TestGL::pixelAt(rgba, 512, 319, 199), 0xFF0000FFu);
		// Linear filtering at the picture's edge blends in the next texel, so column 320 must
		// repeat column 319, and row 200 must repeat row 199. Without filtering the margin stays
		// zero.
		EXPECT_EQ(TestGL::pixelAt(rgba, 512, 320, 100), linear ? 0xFF0000FFu : 0u);
		EXPECT_EQ(TestGL::pixelAt(rgba, 512, 100, 200), linear ? 0xFF0000FFu : 0u);
		// The repeated edge is one texel wide; the column after it is left alone.
		EXPECT_EQ(TestGL::pixelAt(rgba, 512, 321, 100), 0u);
	}
}

TEST(GLTextureSurface, PaletteColourKeyAndBadRanges) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::FakeTextureSurface s(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA, Graphics::PixelFormat::createFormatCLUT8());
	ASSERT_TRUE(s.hasPalette());
	// One pixel for each palette entry, so that x is also the colour index.
	s.allocate(256, 1);
	byte pal[256 * 3];
	paletteOf(pal);
	s.setPalette(0, 256, pal);
	for (int i = 0; i < 256; ++i)
		*static_cast<byte *>(s.getSurface()->getBasePtr(i, 0)) = i;
	// The loop wrote straight into the pixels, which the surface cannot notice. Without this call
	// the upload could leave them out.
	s.flagDirty();
	s.setColorKey(5);
	s.updateGLTexture();
	std::vector<uint8_t> rgba = readSurface(s);
	// The keyed entry comes out as zero in all four channels, not just in alpha.
	for (int i = 0; i < 256; ++i)
		EXPECT_EQ(TestGL::pixelAt(rgba, 256, i, 0), i == 5 ? 0u : rgbaOf(i)) << i;
	// A palette set after the key makes the entry opaque again; ranges past 255 are cut.
	s.setPalette(5, 1, pal + 15);
	// Only six of the ten colours fit, for entries 250 to 255. Entry 255 receives the sixth, which
	// is colour 5 of the source, and entry 249 keeps its own.
	s.setPalette(250, 10, pal);
	// 300 is past the last entry and must have no effect.
	s.setColorKey(300);
	// There is no flagDirty() this time: a palette change alone has to bring the new colours into
	// the texture.
	s.updateGLTexture();
	rgba = readSurface(s);
	EXPECT_EQ(TestGL::pixelAt(rgba, 256, 5, 0), rgbaOf(5));
	EXPECT_EQ(TestGL::pixelAt(rgba, 256, 255, 0), rgbaOf(5));
	EXPECT_EQ(TestGL::pixelAt(rgba, 256, 249, 0), rgbaOf(249));
}

TEST(GLTextureSurface, MasksBlankTwoAndFourBytePixelsOnly) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	struct Row {
		GLenum format, type;
		Graphics::PixelFormat texFormat;
		// The expected results for the pixel the mask keeps and the one it blanks. Blanking writes
		// zero, which is transparent in RGBA but opaque black in 5-6-5, where alpha reads as FF.
		// Three-byte pixels are not blanked, so the last row expects red twice.
		uint32_t red, masked;
	} rows[] = {
	    {GL_RGBA, GL_UNSIGNED_BYTE, kRGBA, 0xFF0000FFu, 0u},
	    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRGB565, 0xFF0000FFu, 0x000000FFu},
	    {GL_RGB, GL_UNSIGNED_BYTE, kRGB24, 0xFF0000FFu, 0xFF0000FFu},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.texFormat.bytesPerPixel);
		OpenGL::FakeTextureSurface s(r.format, r.format, r.type, r.texFormat,
		                             Graphics::PixelFormat::createFormatCLUT8());
		s.allocate(2, 1);
		const byte red[3] = {255, 0, 0};
		s.setPalette(0, 1, red);
		s.fill(0);
		// One byte for each pixel: nonzero keeps it and zero blanks it. Both pixels are red before
		// that.
		const byte mask[2] = {1, 0};
		s.setMask(mask);
		s.updateGLTexture();
		const std::vector<uint8_t> rgba = readSurface(s);
		EXPECT_EQ(TestGL::pixelAt(rgba, 2, 0, 0), r.red);
		EXPECT_EQ(TestGL::pixelAt(rgba, 2, 1, 0), r.masked);
	}
}

TEST(GLTextureSurface, ScaledThroughAScalerWithItsFrame) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	// Same format, plain replication: no conversion buffer.
	OpenGL::ScaledTextureSurface plain(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA, kRGBA);
	// The scaler and factor are set before allocate(), whose buffers and texture size depend on
	// them.
	plain.setScaler(findScalerPluginIndex("normal"), 2);
	plain.allocate(4, 4);
	EXPECT_FALSE(plain.hasConversionBuffer());
	// The surface reports its unscaled size, while the texture has 4 * 2 = 8 pixels across.
	EXPECT_EQ(plain.getWidth(), 4u);
	EXPECT_EQ(plain.getGLTexture().getLogicalWidth(), 8u);

	// CLUT8 through Scale2x (a border of 4) at factor 2.
	OpenGL::ScaledTextureSurface s(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA,
	                               Graphics::PixelFormat::createFormatCLUT8());
	s.setScaler(findScalerPluginIndex("advmame"), 2);
	ASSERT_EQ(s.getScaleFactor(), 2u);
	s.allocate(320, 200);
	EXPECT_TRUE(s.hasConversionBuffer());
	byte pal[256 * 3];
	paletteOf(pal);
	s.setPalette(0, 256, pal);
	s.fill(1);
	s.updateGLTexture();
	// Pixels changed behind the surface's back: one inside the grown area, one outside it.
	Graphics::Surface *pixels = s.getSurface();
	*static_cast<byte *>(pixels->getBasePtr(6, 6)) = 7;
	*static_cast<byte *>(pixels->getBasePtr(5, 5)) = 9;
	// The area 10 to 20 grows by the scaler's border of 4 to 6 to 24, since changed pixels affect
	// the scaling of their neighbours. Pixel (6,6) is just inside and gets uploaded with its new
	// value; (5,5) is just outside, so the texture keeps the old one.
	s.fill(Common::Rect(10, 10, 20, 20), 3);
	s.updateGLTexture();
	const std::vector<uint8_t> rgba = readSurface(s);
	// Positions are doubled by the factor: source pixel (6,6) covers 12 to 13, (5,5) begins at 10,
	// and (15,15) begins at 30.
	EXPECT_EQ(TestGL::pixelAt(rgba, 640, 12, 12), rgbaOf(7));
	EXPECT_EQ(TestGL::pixelAt(rgba, 640, 13, 13), rgbaOf(7));
	EXPECT_EQ(TestGL::pixelAt(rgba, 640, 10, 10), rgbaOf(1));
	EXPECT_EQ(TestGL::pixelAt(rgba, 640, 30, 30), rgbaOf(3));
	// At the image's edge Scale2x reads the frame of zeros round the picture: the corner
	// pixel takes the frame's colour where both its outer neighbours are frame.
	s.fill(Common::Rect(0, 0, 1, 1), 3);
	s.updateGLTexture();
	const std::vector<uint8_t> corner = readSurface(s);
	// The frame is zero in the converted format, so it gives plain zero and not the colour of
	// palette entry 0.
	EXPECT_EQ(TestGL::pixelAt(corner, 640, 0, 0), 0u);
	// The opposite corner of the same doubled pixel. Its right and lower neighbours are both
	// colour 1 and agree against the frame, so Scale2x takes 1 here instead of the pixel's own 3.
	EXPECT_EQ(TestGL::pixelAt(corner, 640, 1, 1), rgbaOf(1));
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

} // namespace
