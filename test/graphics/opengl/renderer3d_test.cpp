// The 3D renderer's buffers and state on a real context.

#include "graphics/opengl/renderer3d.h"

#include "gl_harness.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives Renderer3D through init, enter3D, leave3D and the overlay calls, then checks the result
// by reading pixels, attachments and warnings back. Capabilities are forced by writing to
// OpenGLContext, which has to happen before init because the buffers are chosen there. Attachment
// queries look at the bound draw framebuffer, so they come after enter3D. One test also swaps an
// entry of the GL function table to see which storage formats are requested.
GLint attachment(GLenum point, GLenum name) {
	// A failed query leaves this untouched, so -1 cannot pass for a real size or name.
	GLint v = -1;
	reinterpret_cast<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC>(
	    SDL_GL_GetProcAddress("glGetFramebufferAttachmentParameteriv"))(GL_DRAW_FRAMEBUFFER, point, name, &v);
	return v;
}

TEST(GLRenderer3D, MultisampleRequestsAreReduced) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	// A request for 4 samples with a maximum of 2 is cut to 2 and warned about; without support it
	// becomes 0 with another warning. A request for 1 also ends as 0, but silently, since one
	// sample is no multisampling.
	struct Row {
		bool supported;
		int max, requested, used;
		const char *warning;
	} rows[] = {
	    {true, 2, 4, 2,
	     "Requested anti-aliasing with '4' samples, but the current OpenGL context supports '2' samples at most"},
	    {false, -1, 4, 0, "The current OpenGL context does not support multisample framebuffer objects"},
	    {true, 4, 1, 0, nullptr},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.requested);
		// Each row compares the complete list of warnings, so those of the row before must be
		// gone.
		gl.system().clearLog();
		OpenGLContext.framebufferObjectMultisampleSupported = r.supported;
		OpenGLContext.multisampleMaxSamples = r.max;
		OpenGL::Renderer3D renderer;
		renderer.init(64, 32, r.requested, true);
		renderer.enter3D();
		EXPECT_EQ(renderer.getSamples(), r.used);
		EXPECT_TRUE(renderer.usesFramebuffer());
		if (r.warning)
			EXPECT_THAT(gl.system().warnings(), ElementsAre(r.warning));
		else
			EXPECT_THAT(gl.system().warnings(), IsEmpty());
		// The game draws into a complete framebuffer; the output reads the resolved texture.
		glClearColor(0, 1, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT);
		renderer.leave3D();
		// The level counts saved states: leave3D pushes the game's state, and the next enter3D
		// takes it back.
		EXPECT_EQ(renderer.getStackLevel(), 1u);
		const std::vector<uint8_t> rgba = TestGL::readTexture(renderer.getGLTexture().getGLTexture(), 64, 32);
		EXPECT_EQ(TestGL::pixelAt(rgba, 64, 10, 10), 0x00FF00FFu);
		renderer.enter3D();
		EXPECT_EQ(renderer.getStackLevel(), 0u);
	}
}

std::vector<GLenum> g_storageFormats;
// Must hold the driver's function before recordStorage goes into the table, because recordStorage
// calls through it.
vantrel_gl_glRenderbufferStorage_t g_realStorage;
void recordStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) {
	g_storageFormats.push_back(format);
	g_realStorage(target, format, w, h);
}

// Mesa's software renderer answers separate depth and stencil buffers with
// GL_FRAMEBUFFER_UNSUPPORTED: the request is read from the calls, and the renderer then
// draws into the back buffer.
TEST(GLRenderer3D, SixteenBitDepthWithSeparateStencil) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGLContext.packedDepthStencilSupported = false;
	OpenGLContext.OESDepth24 = false;
	g_realStorage = glad_glRenderbufferStorage;
	glad_glRenderbufferStorage = &recordStorage;
	OpenGL::Renderer3D renderer;
	renderer.init(32, 32, 0, true);
	// Depth is requested before stencil, and the exact match also shows that no other storage,
	// such as one for colour, goes through this call.
	EXPECT_THAT(g_storageFormats, ElementsAre(GLenum(GL_DEPTH_COMPONENT16), GLenum(GL_STENCIL_INDEX8)));
	if (!renderer.usesFramebuffer()) {
		// 36061 is the decimal value of GL_FRAMEBUFFER_UNSUPPORTED.
		EXPECT_THAT(gl.system().warnings(), ElementsAre("Framebuffer is not complete! status: 36061"));
	} else {
		renderer.enter3D();
		EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE), 16);
		EXPECT_EQ(attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE), 8);
	}
	// The same renderer is initialised again below; clearing the list and the log leaves only what
	// the second init does.
	g_storageFormats.clear();
	gl.system().clearLog();
	OpenGLContext.OESDepth24 = true;
	OpenGLContext.packedDepthStencilSupported = true;
	renderer.init(32, 32, 0, true);
	// The hook is needed only around init, so the driver's function goes back before the checks,
	// where a failed assertion could leave the test early.
	glad_glRenderbufferStorage = g_realStorage;
	EXPECT_THAT(g_storageFormats, ElementsAre(GLenum(GL_DEPTH24_STENCIL8)));
	ASSERT_TRUE(renderer.usesFramebuffer());
	renderer.enter3D();
	EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE), 24);
	EXPECT_EQ(attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE), 8);
	// The same object name on both points shows one packed renderbuffer, not two separate ones.
	EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
	          attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME));
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(GLRenderer3D, ResizeWaitsForTheOverlayAndSavedStateIsRestored) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Renderer3D renderer;
	renderer.init(64, 32, 0, true);
	renderer.enter3D();
	renderer.showOverlay(640, 480);
	renderer.resize(100, 50);
	renderer.resize(120, 60);
	// Neither resize has taken effect while the overlay is up. Hiding it applies only the last
	// one, so the size goes from 64 x 32 straight to 120 x 60.
	EXPECT_EQ(renderer.getGLTexture().getLogicalWidth(), 64u);
	renderer.hideOverlay();
	EXPECT_EQ(renderer.getGLTexture().getLogicalWidth(), 120u);
	EXPECT_EQ(renderer.getGLTexture().getLogicalHeight(), 60u);

	// The game's state comes back after the output drew; destroyBuffers unwinds a saved state.
	glEnable(GL_DEPTH_TEST);
	renderer.leave3D();
	glDisable(GL_DEPTH_TEST);
	renderer.enter3D();
	EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
	renderer.leave3D();
	renderer.destroyBuffers();
	EXPECT_EQ(renderer.getStackLevel(), 0u);
	EXPECT_FALSE(renderer.hasTexture());
}

TEST(GLRenderer3D, OverlayFreezesTheBackBufferWithoutFramebuffers) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Renderer3D renderer;
	renderer.init(64, 64, 0, false);
	renderer.enter3D();
	EXPECT_FALSE(renderer.hasTexture());
	glClearColor(1, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	// The back buffer has to be red by now, as this call captures it into a texture. That texture
	// has the overlay's size, 32 x 32, not the renderer's 64 x 64.
	renderer.showOverlay(32, 32);
	ASSERT_TRUE(renderer.hasTexture());
	const std::vector<uint8_t> rgba = TestGL::readTexture(renderer.getGLTexture().getGLTexture(), 32, 32);
	EXPECT_EQ(TestGL::pixelAt(rgba, 32, 5, 5), 0xFF0000FFu);
	renderer.hideOverlay();
	EXPECT_FALSE(renderer.hasTexture());
}

TEST(GLRenderer3D, IncompleteFramebufferFallsBackToTheBackBuffer) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Renderer3D renderer;
	// A size of zero cannot give a complete framebuffer, which forces the fallback although
	// framebuffers were asked for.
	renderer.init(0, 0, 0, true);
	EXPECT_FALSE(renderer.usesFramebuffer());
	ASSERT_EQ(gl.system().warnings().size(), 1u);
	EXPECT_THAT(gl.system().warnings()[0], ::testing::StartsWith("Framebuffer is not complete! status: "));
	renderer.enter3D();
	GLint bound = -1;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
	// Zero is the window's own framebuffer; starting from -1 proves that the query wrote it.
	EXPECT_EQ(bound, 0);
}

} // namespace
