// Pipelines on a real context: the activation rules seen through a recording GL table, and
// quads drawn into a texture target read back pixel by pixel.

#include "graphics/opengl/pipeline.h"
#include "graphics/opengl/shader.h"

#include "gl_harness.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::IsEmpty;

namespace {

std::vector<std::string> glCalls() {
	std::vector<std::string> c = TestGL::CallRecorder::calls();
	c.erase(std::remove(c.begin(), c.end(), "glGetError"), c.end());
	return c;
}

GLint integer(GLenum name) {
	GLint v = -1;
	glGetIntegerv(name, &v);
	return v;
}

// A 2 x 2 RGBA texture of four colours.
void fillQuad(OpenGL::Texture &t) {
	ASSERT_TRUE(t.setSize(2, 2));
	Graphics::Surface s;
	s.create(2, 2, Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24));
	const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
	memcpy(s.getPixels(), px, 16);
	t.updateArea(Common::Rect(0, 0, 2, 2), s);
	s.free();
}

struct ShaderContext {
	ShaderContext() { ShaderMan.notifyCreate(); }
	~ShaderContext() { ShaderMan.notifyDestroy(); }
};

TEST(GLPipelineReal, ActivationRules) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	ShaderContext shaders;
	OpenGL::TextureTarget a, b;
	ASSERT_TRUE(a.setSize(4, 4));
	ASSERT_TRUE(b.setSize(4, 4));
	{
		OpenGL::ShaderPipeline p(ShaderMan.query(OpenGL::kDefault));
		TestGL::CallRecorder rec;
		rec.start();
		EXPECT_EQ(p.setFramebuffer(&a), nullptr); // inactive: only stored
		p.setColor(1, 1, 1, 1);                   // no GL call for a colour
		EXPECT_THAT(glCalls(), IsEmpty());
		p.activate();
		EXPECT_TRUE(p.isActive());
		EXPECT_TRUE(a.isActive());
		TestGL::CallRecorder::calls().clear();
		p.activate();
		EXPECT_THAT(glCalls(), IsEmpty());
		rec.stop();

		// On the active pipeline the framebuffer changes at once.
		EXPECT_EQ(p.setFramebuffer(&b), &a);
		EXPECT_FALSE(a.isActive());
		EXPECT_TRUE(b.isActive());
		p.setFramebuffer(nullptr);
		EXPECT_FALSE(b.isActive());

		// Another pipeline's activation deactivates this one.
		OpenGL::FixedPipeline fixed;
		fixed.activate();
		EXPECT_FALSE(p.isActive());
		EXPECT_EQ(OpenGL::Pipeline::getActivePipeline(), &fixed);
		p.activate();
	}
	// The active one was destroyed.
	EXPECT_EQ(OpenGL::Pipeline::getActivePipeline(), nullptr);
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

// Draws the quad texture over a 2 x 2 target with each pipeline; nearest filtering keeps
// every texel, the colour multiplies it.
TEST(GLPipelineReal, QuadsReadBackExactly) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	ShaderContext shaders;
	OpenGL::Texture quad(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
	fillQuad(quad);
	OpenGL::TextureTarget target;
	ASSERT_TRUE(target.setSize(2, 2));
	OpenGL::ShaderPipeline shader(ShaderMan.query(OpenGL::kDefault));
	OpenGL::FixedPipeline fixed;
	OpenGL::Pipeline *pipelines[] = {&shader, &fixed};
	for (OpenGL::Pipeline *p : pipelines) {
		SCOPED_TRACE(p == &shader ? "shader" : "fixed");
		p->setFramebuffer(&target);
		p->setColor(1, 1, 1, 1);
		p->activate();
		p->drawTexture(quad, 0, 0, 2, 2);
		// A texture target grows upwards: texture row 0 is read back as row 0.
		std::vector<uint8_t> rgba = TestGL::readTexture(target.getTexture().getGLTexture(), 2, 2);
		EXPECT_EQ(TestGL::pixelAt(rgba, 2, 0, 0), 0xFF0000FFu);
		EXPECT_EQ(TestGL::pixelAt(rgba, 2, 1, 0), 0x00FF00FFu);
		EXPECT_EQ(TestGL::pixelAt(rgba, 2, 0, 1), 0x0000FFFFu);
		EXPECT_EQ(TestGL::pixelAt(rgba, 2, 1, 1), 0xFFFFFF80u);
		// The colour reaches the next quad.
		p->setColor(0.0f, 1.0f, 0.0f, 1.0f);
		p->drawTexture(quad, 0, 0, 2, 2);
		rgba = TestGL::readTexture(target.getTexture().getGLTexture(), 2, 2);
		EXPECT_EQ(TestGL::pixelAt(rgba, 2, 1, 0), 0x00FF00FFu);
		EXPECT_EQ(TestGL::pixelAt(rgba, 2, 0, 0), 0x000000FFu);
		p->deactivate();
		p->setFramebuffer(nullptr);
	}
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(GLPipelineReal, LookUpBindsThePaletteOnUnitOne) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	ShaderContext shaders;
	OpenGL::Texture palette(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE), indices(GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE);
	ASSERT_TRUE(palette.setSize(256, 1));
	ASSERT_TRUE(indices.setSize(2, 2));
	OpenGL::TextureTarget target;
	ASSERT_TRUE(target.setSize(2, 2));
	OpenGL::CLUT8LookUpPipeline p;
	p.setFramebuffer(&target);
	p.setColor(1, 1, 1, 1);
	p.activate();
	// Without a palette the units still switch.
	TestGL::CallRecorder rec;
	rec.start();
	p.drawTexture(indices, 0, 0, 2, 2);
	rec.stop();
	std::vector<std::string> calls = glCalls();
	ASSERT_GE(calls.size(), 2u);
	EXPECT_EQ(calls[0], "glActiveTexture");
	EXPECT_EQ(calls[1], "glActiveTexture");
	EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);

	p.setPaletteTexture(&palette);
	p.drawTexture(indices, 0, 0, 2, 2);
	EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
	EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(indices.getGLTexture()));
	glActiveTexture(GL_TEXTURE1);
	EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(palette.getGLTexture()));
	glActiveTexture(GL_TEXTURE0);
	p.deactivate();
}

} // namespace
