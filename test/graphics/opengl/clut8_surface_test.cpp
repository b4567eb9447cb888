// The GPU palette look-up against the CPU one, read back pixel by pixel.

#include "graphics/opengl/clut8_surface.h"
#include "graphics/opengl/pipeline.h"
#include "graphics/opengl/shader.h"

#include "gl_harness.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::IsEmpty;

namespace {

// Shifts 0, 8, 16 and 24 put red in the lowest byte, which on a little-endian machine is the byte
// order of GL_RGBA with GL_UNSIGNED_BYTE.
const Graphics::PixelFormat kRGBA(4, 8, 8, 8, 8, 0, 8, 16, 24);

// Red equals the index, green wraps at 256 and blue runs backwards, so no two entries are alike
// and swapped channels show up. Entry 5 is (5, 35, 250).
void paletteOf(byte *pal) {
	for (int i = 0; i < 256; ++i) {
		pal[i * 3] = i;
		pal[i * 3 + 1] = (i * 7) & 0xFF;
		pal[i * 3 + 2] = 255 - i;
	}
}

std::vector<uint8_t> readSurface(const OpenGL::Surface &s) {
	return TestGL::readTexture(s.getGLTexture().getGLTexture(), s.getWidth(), s.getHeight());
}

// Every index in a 16 x 16 picture, through both paths.
template<class S>
std::vector<uint8_t> drawAllIndices(S &s, const byte *pal, int key) {
	s.allocate(16, 16);
	s.setPalette(0, 256, pal);
	// A negative key stands for no colour key.
	if (key >= 0)
		s.setColorKey(key);
	std::vector<byte> indices(256);
	for (int i = 0; i < 256; ++i)
		indices[i] = i;
	// Index i lands at (i % 16, i / 16), the position at which it is compared later.
	s.copyRectToTexture(0, 0, 16, 16, indices.data(), 16);
	s.updateGLTexture();
	return readSurface(s);
}

// Must be declared after the context and before the surfaces: destruction runs in reverse, so the
// surfaces go first and the shaders are destroyed while the context object still exists.
struct Shaders {
	Shaders() { ShaderMan.notifyCreate(); }
	~Shaders() { ShaderMan.notifyDestroy(); }
};

void expectPathsAgree() {
	Shaders shaders;
	byte pal[256 * 3];
	paletteOf(pal);
	for (int key : {-1, 0}) {
		SCOPED_TRACE(key);
		OpenGL::FakeTextureSurface cpu(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA,
		                               Graphics::PixelFormat::createFormatCLUT8());
		OpenGL::TextureSurfaceCLUT8GPU gpu;
		const std::vector<uint8_t> a = drawAllIndices(cpu, pal, key);
		const std::vector<uint8_t> b = drawAllIndices(gpu, pal, key);
		for (int i = 0; i < 256; ++i) {
			// Written as 0xRRGGBBAA: index 5 gives 0x0523FAFF, while the keyed index is 0 in its
			// colour as well as its alpha.
			const uint32_t expected = key == i ? 0u
			                                   : uint32_t(pal[i * 3]) << 24 | uint32_t(pal[i * 3 + 1]) << 16 |
			                                         uint32_t(pal[i * 3 + 2]) << 8 | 0xFF;
			EXPECT_EQ(TestGL::pixelAt(a, 16, i % 16, i / 16), expected) << "cpu " << i;
			EXPECT_EQ(TestGL::pixelAt(b, 16, i % 16, i / 16), expected) << "gpu " << i;
		}
	}
}

TEST(GLClut8GpuSurface, AgreesWithTheCpuPathForEveryIndex) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	expectPathsAgree();
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(GLClut8GpuSurface, AgreesOnEs2) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGLES2))
		return;
	expectPathsAgree();
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(GLClut8GpuSurface, PaletteChangesRedrawAndKeysCanBeUndone) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	Shaders shaders;
	byte pal[256 * 3];
	paletteOf(pal);
	OpenGL::TextureSurfaceCLUT8GPU s;
	drawAllIndices(s, pal, 0);
	EXPECT_FALSE(s.isDirty());
	// A palette change alone: no index upload, a palette upload and a redraw.
	const byte white[3] = {255, 255, 255};
	// Entry 0 was the colour key until now. Giving it a new colour also ends its transparency, so
	// pixel (0, 0) reads back as opaque white.
	s.setPalette(0, 1, white);
	// Entries 250 to 255 take the first six colours of pal, and the four left over are dropped.
	s.setPalette(250, 10, pal); // cut at 255
	s.setColorKey(300);         // no such entry
	EXPECT_TRUE(s.isDirty());
	TestGL::CallRecorder rec;
	rec.start();
	s.updateGLTexture();
	rec.stop();
	const std::vector<std::string> &calls = TestGL::CallRecorder::calls();
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "glTexSubImage2D"), 1);
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "glDrawArrays"), 1);
	const std::vector<uint8_t> rgba = readSurface(s);
	EXPECT_EQ(TestGL::pixelAt(rgba, 16, 0, 0), 0xFFFFFFFFu);
	EXPECT_EQ(TestGL::pixelAt(rgba, 16, 15, 15), 0x0523FAFFu); // entry 255 = colour 5 now
	EXPECT_EQ(OpenGL::Pipeline::getActivePipeline(), nullptr);

	// recreate() of a surface never allocated stays clean and draws nothing.
	OpenGL::TextureSurfaceCLUT8GPU fresh;
	fresh.recreate();
	EXPECT_FALSE(fresh.isDirty());
	rec.start();
	fresh.updateGLTexture();
	rec.stop();
	EXPECT_THAT(TestGL::CallRecorder::calls(), IsEmpty());
	// After a context loss everything comes back.
	s.destroy();
	// The indices and the edited palette outlive destroy(), so the update after recreate() can
	// redraw them without a new copyRectToTexture().
	s.recreate();
	EXPECT_TRUE(s.isDirty());
	s.updateGLTexture();
	EXPECT_EQ(TestGL::pixelAt(readSurface(s), 16, 0, 0), 0xFFFFFFFFu);
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

} // namespace
