// Framebuffers on a real context: which GL calls a state change makes while inactive and on
// activation (through the recording table), the GL state each blend mode leaves, and the
// viewport and projection of the back buffer and of a texture target.

#include "graphics/opengl/framebuffer.h"
#include "graphics/opengl/pipeline.h"

#include "gl_harness.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Works on a copy, so the recorder's own list stays until it is cleared or recording starts again.
// Error queries are dropped because they may come between any two state calls and would make the
// expected sequences depend on them.
std::vector<std::string> glCalls() {
	std::vector<std::string> c = TestGL::CallRecorder::calls();
	c.erase(std::remove(c.begin(), c.end(), "glGetError"), c.end());
	return c;
}

GLint integer(GLenum name) {
	// Starts at -1, so a query that writes nothing is not mistaken for a real value such as 0.
	GLint v = -1;
	glGetIntegerv(name, &v);
	return v;
}

// The first of the four values of GL_SCISSOR_BOX or GL_VIEWPORT.
std::vector<GLint> four(GLenum name) {
	GLint v[4] = {-1, -1, -1, -1};
	glGetIntegerv(name, v);
	return std::vector<GLint>(v, v + 4);
}

// Remembers the projection handed over at activation.
class ProjectionPipeline : public OpenGL::FakePipeline {
public:
	// Keeps a copy of the matrix, which the tests can still read after the framebuffer has changed
	// or been deactivated.
	void setProjectionMatrix(const Math::Matrix4 &m) override { projection = m; }
	Math::Matrix4 projection;
};

// Lists the 16 values in storage order. The translation lies in the last four, so the expected
// lists below end in the x and y offsets.
std::vector<float> entries(const Math::Matrix4 &m) {
	const float *d = m.getData();
	return std::vector<float>(d, d + 16);
}

TEST(GLFramebufferReal, InactiveChangesWaitForActivation) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Backbuffer back;
	ProjectionPipeline p;
	TestGL::CallRecorder rec;
	// start() wraps just the entry points that are already loaded, so it has to come after
	// enter().
	rec.start();
	back.setSize(64, 32);
	back.setClearColor(0, 0, 0, 1);
	back.setBlendMode(OpenGL::Framebuffer::kBlendAlpha);
	back.enableScissorTest(true);
	back.setScissorBox(1, 2, 3, 4);
	EXPECT_THAT(glCalls(), IsEmpty());
	back.activate(&p);
	// Activation sends the stored state in this order: viewport, clear colour, blending, scissor,
	// then the binding. The record holds names without arguments, so the scissor values are
	// queried from GL further down.
	EXPECT_THAT(glCalls(), ElementsAre("glViewport", "glClearColor", "glEnable", "glBlendFunc", "glEnable", "glScissor",
	                                   "glBindFramebuffer"));
	// Restarts the list, so the next check sees just what the refused mode would have sent.
	TestGL::CallRecorder::calls().clear();
	back.setBlendMode(OpenGL::Framebuffer::BlendMode(6));
	EXPECT_THAT(glCalls(), IsEmpty());
	EXPECT_EQ(back.getBlendMode(), OpenGL::Framebuffer::kBlendAlpha);
	// Puts the real pointers back before the queries below, which would otherwise be recorded too.
	rec.stop();
	EXPECT_THAT(four(GL_SCISSOR_BOX), ElementsAre(1, 2, 3, 4));
	EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
	back.deactivate();
	EXPECT_FALSE(back.isActive());
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(GLFramebufferReal, BlendModesSetTheirFactors) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::TextureTarget target;
	ASSERT_TRUE(target.setSize(4, 4));
	OpenGL::FakePipeline p;
	// While the target is active each setBlendMode() reaches GL at once, so the loop can query the
	// result directly.
	target.activate(&p);
	struct Case {
		OpenGL::Framebuffer::BlendMode mode;
		bool blend;
		GLint src, dst;
	};
	// The factors of kBlendOff are placeholders: with blending off they are not compared.
	const Case cases[] = {
	    {OpenGL::Framebuffer::kBlendOff, false, -1, -1},
	    {OpenGL::Framebuffer::kBlendOpaque, true, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR},
	    {OpenGL::Framebuffer::kBlendAlpha, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
	    {OpenGL::Framebuffer::kBlendPremultiplied, true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
	    {OpenGL::Framebuffer::kBlendAdditive, true, GL_ONE, GL_ONE},
	    {OpenGL::Framebuffer::kBlendMaskInvert, true, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.mode));
		target.setBlendMode(c.mode);
		EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.blend);
		if (c.blend) {
			EXPECT_EQ(integer(GL_BLEND_SRC_RGB), c.src);
			EXPECT_EQ(integer(GL_BLEND_DST_RGB), c.dst);
		}
	}
	// The opaque mode keeps the destination's alpha through a constant (1, 1, 1, 0).
	target.setBlendMode(OpenGL::Framebuffer::kBlendOpaque);
	GLfloat constant[4] = {-1, -1, -1, -1};
	// Not an entry point the output needs: looked up here.
	auto getFloatv = reinterpret_cast<void (*)(GLenum, GLfloat *)>(SDL_GL_GetProcAddress("glGetFloatv"));
	ASSERT_NE(getFloatv, nullptr);
	getFloatv(GL_BLEND_COLOR, constant);
	// With this constant a source alpha of 0.2 over a destination alpha of 0.8 gives 0.2 * 0 + 0.8
	// * 1 = 0.8, while the colours are the source's, times 1.
	EXPECT_THAT(std::vector<float>(constant, constant + 4), ElementsAre(1, 1, 1, 0));
	target.setBlendMode(OpenGL::Framebuffer::kBlendOff);

	// Without the constant-colour entry point it falls back to no blending.
	const auto saved = glad_glBlendColor;
	glad_glBlendColor = nullptr;
	// Alpha mode turns blending on first. Without this step blending would still be off from
	// before, and the check below would pass even if the opaque mode did nothing.
	target.setBlendMode(OpenGL::Framebuffer::kBlendAlpha);
	target.setBlendMode(OpenGL::Framebuffer::kBlendOpaque);
	EXPECT_FALSE(glIsEnabled(GL_BLEND));
	glad_glBlendColor = saved;
	target.deactivate();
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(GLFramebufferReal, CopyTakesMaskedStatesAndReappliesAll) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Backbuffer from, to;
	from.setClearColor(1, 0, 0, 1);
	from.setBlendMode(OpenGL::Framebuffer::kBlendAdditive);
	from.enableScissorTest(true);
	from.setScissorBox(5, 6, 7, 8);
	to.setScissorBox(1, 1, 1, 1);
	OpenGL::FakePipeline p;
	to.activate(&p);
	TestGL::CallRecorder rec;
	rec.start();
	to.copyRenderStateFrom(from, OpenGL::Framebuffer::kCopyMaskBlendState);
	// The mask limits what is copied, not what is sent: clear colour and scissor go out again with
	// the values that "to" already had, hence glDisable for its scissor test.
	EXPECT_THAT(glCalls(), ElementsAre("glClearColor", "glEnable", "glBlendFunc", "glDisable", "glScissor"));
	rec.stop();
	EXPECT_EQ(to.getBlendMode(), OpenGL::Framebuffer::kBlendAdditive);
	EXPECT_FALSE(to.getScissorTest());
	EXPECT_EQ(to.getScissorBox()[0], 1);
	// Red is 1 in "from", so 0 shows that the clear colour was left out of the copy.
	EXPECT_EQ(to.getClearColor()[0], 0.0f);

	to.copyRenderStateFrom(from, OpenGL::Framebuffer::kCopyMaskClearColor | OpenGL::Framebuffer::kCopyMaskScissorState |
	                                 OpenGL::Framebuffer::kCopyMaskScissorBox);
	EXPECT_TRUE(to.getScissorTest());
	EXPECT_EQ(to.getScissorBox()[2], 7);
	EXPECT_EQ(to.getClearColor()[0], 1.0f);
	EXPECT_THAT(four(GL_SCISSOR_BOX), ElementsAre(5, 6, 7, 8));
	to.deactivate();
}

TEST(GLFramebufferReal, BackbufferMapsWindowPixelsFromTheTopLeft) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::Backbuffer back;
	ProjectionPipeline p;
	back.activate(&p);
	// The size changes while the buffer is active, so the new projection has to reach the pipeline
	// without another activation.
	EXPECT_TRUE(back.setSize(640, 480));
	const GLint *v = back.getViewport();
	EXPECT_THAT(std::vector<GLint>(v, v + 4), ElementsAre(0, 0, 640, 480));
	// Window y = 0 maps to 1, the top, and y = 480 to 480 * -2 / 480 + 1 = -1, the bottom.
	EXPECT_THAT(entries(p.projection), ElementsAre(2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, 0, 0, -1, 1, 0, 1));
	EXPECT_THAT(four(GL_VIEWPORT), ElementsAre(0, 0, 640, 480));
	back.deactivate();
}

// Without NPOT textures the target's storage and so its viewport grow to powers of two.
TEST(GLFramebufferReal, TargetWithoutNPOTUsesTheRealSize) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL, "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two"))
		return;
	// If the override had no effect, the sizes below would prove nothing.
	ASSERT_FALSE(OpenGLContext.NPOTSupported);
	OpenGL::TextureTarget target;
	ProjectionPipeline p;
	target.activate(&p);
	ASSERT_TRUE(target.setSize(300, 200));
	const GLint *v = target.getViewport();
	EXPECT_THAT(std::vector<GLint>(v, v + 4), ElementsAre(0, 0, 512, 256));
	// The scale follows the storage: x = 300 lands at 300 * 2 / 512 - 1, about 0.17, not at the
	// right edge. Here y = 0 maps to -1, the opposite of the back buffer.
	EXPECT_THAT(entries(p.projection), ElementsAre(2.0f / 512, 0, 0, 0, 0, 2.0f / 256, 0, 0, 0, 0, 0, 0, -1, -1, 0, 1));
	target.deactivate();
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

// A target whose texture has no GL object cannot take a size and keeps its viewport.
TEST(GLFramebufferReal, TargetAfterDestroyRefusesASize) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	OpenGL::TextureTarget target;
	ASSERT_TRUE(target.setSize(8, 8));
	target.destroy();
	EXPECT_FALSE(target.setSize(16, 16));
	EXPECT_EQ(target.getViewport()[2], 8);
	target.create();
	EXPECT_TRUE(target.setSize(16, 16));
	OpenGL::FakePipeline p;
	target.activate(&p);
	GLint bound = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
	// Binding 0 is the window's own framebuffer, so another value shows that the target bound one
	// of its own.
	EXPECT_NE(bound, 0);
	EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
	target.deactivate();
}

// Needs no context: the process has to end with a message naming the pipeline, so a plain crash in
// a GL call would not match.
TEST(GLFramebufferDeath, NullPipelineIsAProgrammingError) {
	OpenGL::Backbuffer back;
	EXPECT_DEATH(back.activate(nullptr), "pipeline");
}

} // namespace
