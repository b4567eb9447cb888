// GL textures: sizes, texture coordinates, wrap modes and uploads read back from Mesa.

#include "graphics/opengl/texture.h"

#include "gl_harness.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The record of a context without any GL texture: sizes and coordinates only.
struct NoGL {
	// As a member it outlives the destructor's body, so the context is reset while the fake system
	// is still in place.
	TestGL::SystemScope scope;
	// The fake driver is one shared object, so it is first put back to its defaults. initialize()
	// comes last, because it fills the record from the extensions, version and lookup set before
	// it.
	NoGL(bool npot) {
		TestGL::FakeDriver::get() = TestGL::FakeDriver();
		TestGL::FakeDriver::get().extensions = npot ? "GL_ARB_texture_non_power_of_two" : "";
		TestGL::FakeDriver::get().version = "1.1 Fake";
		scope.system().lookup = &TestGL::FakeDriver::lookup;
		OpenGLContext.initialize(OpenGL::kContextGL);
	}
	~NoGL() { OpenGLContext.reset(); }
};

// Eight floats make four corners of x and y. Without rotation or flip they are top left, top
// right, bottom left and bottom right.
std::vector<float> coords(const OpenGL::Texture &t) {
	return std::vector<float>(t.getTexCoords(), t.getTexCoords() + 8);
}

TEST(GLTextureCoordinates, PowerOfTwoRoundingAndTheRotationTable) {
	NoGL gl(false);
	OpenGL::Texture t(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, false);
	EXPECT_FALSE(t.setSize(320, 200)); // new storage, but no GL texture to hold it
	// Each side is rounded up to the next power of two by itself: 320 becomes 512 and 200 becomes
	// 256.
	EXPECT_EQ(t.getWidth(), 512u);
	EXPECT_EQ(t.getHeight(), 256u);
	// The part of the texture that the picture fills: 320 / 512 and 200 / 256. Both are exact in
	// binary, so the comparison needs no tolerance.
	const float sx = 0.625f, sy = 0.78125f;
	struct Row {
		int rotation;
		bool flip;
		std::vector<float> expected;
	} rows[] = {
	    {0, false, {0, 0, sx, 0, 0, sy, sx, sy}},   {90, false, {0, sy, 0, 0, sx, sy, sx, 0}},
	    {180, false, {sx, sy, 0, sy, sx, 0, 0, 0}}, {270, false, {sx, 0, sx, sy, 0, 0, 0, sy}},
	    {0, true, {0, sy, sx, sy, 0, 0, sx, 0}},    {180, true, {sx, 0, 0, 0, sx, sy, 0, sy}},
	    {45, false, {0, 0, sx, 0, 0, sy, sx, sy}}, // any other value is 0
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.rotation);
		t.setRotation(r.rotation);
		t.setFlip(r.flip);
		EXPECT_THAT(coords(t), ElementsAreArray(r.expected));
	}
	// A zero size allocates nothing and keeps the coordinates.
	EXPECT_TRUE(t.setSize(0, 0));
	// rows[6] is the last row of the loop, whose rotation and flip are still set. A row added to
	// the table must keep this index pointing at the last one.
	EXPECT_THAT(coords(t), ElementsAreArray(rows[6].expected));
}

TEST(GLTextureCoordinates, NpotKeepsTheSize) {
	NoGL gl(true);
	OpenGL::Texture t(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, false);
	// The result is ignored: as in the test above, there is no GL texture to hold the storage, and
	// only the sizes and coordinates matter.
	t.setSize(320, 200);
	EXPECT_EQ(t.getWidth(), 320u);
	EXPECT_EQ(t.getHeight(), 200u);
	EXPECT_THAT(coords(t), ElementsAre(0, 0, 1, 0, 0, 1, 1, 1));
}

// Asks GL and not the class. It binds the texture to do so and leaves it bound. The initial 0
// equals none of the values expected below.
GLint parameter(const OpenGL::Texture &t, GLenum name) {
	GLint v = 0;
	t.bind();
	glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
	return v;
}

TEST(GLTextureReal, WrapModesFollowTheRecord) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Texture t(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
	// A new texture clamps to its edge. This is read before the loop overwrites what the context
	// supports.
	EXPECT_EQ(parameter(t, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
	// A mode that is not supported falls back step by step: border to edge to plain clamp, and
	// mirrored repeat to repeat. The fourth row shows that it never goes the other way: without
	// edge clamping, the edge mode becomes GL_CLAMP even though border clamping is available.
	struct Row {
		bool border, edge, mirror;
		OpenGL::WrapMode mode;
		GLint expected;
	} rows[] = {
	    {true, true, true, OpenGL::kWrapModeBorder, GL_CLAMP_TO_BORDER},
	    {false, true, true, OpenGL::kWrapModeBorder, GL_CLAMP_TO_EDGE},
	    {false, false, true, OpenGL::kWrapModeBorder, GL_CLAMP},
	    {true, false, true, OpenGL::kWrapModeEdge, GL_CLAMP},
	    {true, true, true, OpenGL::kWrapModeRepeat, GL_REPEAT},
	    {true, true, true, OpenGL::kWrapModeMirroredRepeat, GL_MIRRORED_REPEAT},
	    {true, true, false, OpenGL::kWrapModeMirroredRepeat, GL_REPEAT},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.expected);
		// The flags are replaced after the texture was created, so setWrapMode() must consult the
		// record each time it is called.
		OpenGLContext.textureBorderClampSupported = r.border;
		OpenGLContext.textureEdgeClampSupported = r.edge;
		OpenGLContext.textureMirrorRepeatSupported = r.mirror;
		t.setWrapMode(r.mode);
		EXPECT_EQ(parameter(t, GL_TEXTURE_WRAP_S), r.expected);
		EXPECT_EQ(parameter(t, GL_TEXTURE_WRAP_T), r.expected);
	}
	// Linear filtering asked before create() is what create() sets.
	OpenGL::Texture late(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, false);
	// There is no GL texture yet, so the request can only be remembered until create() applies it.
	late.enableLinearFiltering(true);
	late.create();
	EXPECT_EQ(parameter(late, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
	EXPECT_EQ(parameter(late, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

TEST(GLTextureReal, UploadOfAViewReadsBackExactly) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Texture t(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
	ASSERT_TRUE(t.setSize(4, 3));
	// A 4 x 3 view into an 8-pixel-wide buffer: the row length must reach GL.
	Graphics::Surface big;
	big.create(8, 3, Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24));
	// Each pixel stores its own x and y, so a shifted or skewed row shows in the result.
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 8; ++x)
			memcpy(big.getBasePtr(x, y), std::vector<uint8_t>{uint8_t(x), uint8_t(y), 7, 255}.data(), 4);
	// The assignment shares the pixels and keeps the pitch of 32 bytes, while four pixels need
	// only 16. If GL took the rows as packed, its second row would start at x = 4 of the first.
	// The view must not be used once the buffer is freed.
	Graphics::Surface view = big;
	view.w = 4;
	t.updateArea(Common::Rect(0, 0, 4, 3), view);
	const std::vector<uint8_t> rgba = TestGL::readTexture(t.getGLTexture(), 4, 3);
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 4; ++x)
			EXPECT_EQ(TestGL::pixelAt(rgba, 4, x, y), uint32_t(x) << 24 | uint32_t(y) << 16 | 7 << 8 | 255)
			    << x << "," << y;
	big.free();
	EXPECT_TRUE(gl.system().warnings().empty());
}

TEST(GLTextureReal, SizesPastTheMaximumFailWithTheGLError) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Texture t(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
	// One past the maximum is enough: GL rejects the size, and setSize() passes that on as false
	// and logs the error.
	EXPECT_FALSE(t.setSize(OpenGLContext.maxTextureSize + 1, 1));
	// An ASSERT, because the next line indexes the list.
	ASSERT_EQ(gl.system().warnings().size(), 1u);
	EXPECT_THAT(gl.system().warnings()[0],
	            ::testing::StartsWith("GL ERROR: GL_INVALID_VALUE on glad_glTexImage2D(0x0DE1, 0,"));
	// The same size again does not reallocate: one upload only per change.
	EXPECT_TRUE(t.setSize(8, 8));
	TestGL::CallRecorder rec;
	rec.start();
	EXPECT_TRUE(t.setSize(8, 8));
	rec.stop();
	// Not even an error check is made, so an unchanged size returns before it reaches GL.
	EXPECT_TRUE(TestGL::CallRecorder::calls().empty());
}

TEST(GLTextureReal, NonPowerOfTwoOverriddenAway) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL, "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two"))
		return;
	// Confirms that the override took effect; otherwise the sizes below would be 320 and 200.
	ASSERT_FALSE(OpenGLContext.NPOTSupported);
	OpenGL::Texture t(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
	EXPECT_TRUE(t.setSize(320, 200));
	GLint w = 0, h = 0;
	t.bind();
	// Reads the size GL has stored, which the class's own getters could not prove.
	glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
	glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
	EXPECT_EQ(w, 512);
	EXPECT_EQ(h, 256);
	// Index 2 is the x of the second corner, 320 / 512, and index 5 is the y of the third, 200 /
	// 256.
	EXPECT_FLOAT_EQ(t.getTexCoords()[2], 0.625f);
	EXPECT_FLOAT_EQ(t.getTexCoords()[5], 0.78125f);
}

} // namespace
