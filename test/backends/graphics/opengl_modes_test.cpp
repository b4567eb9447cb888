// The OpenGL output's settings and transactions: the setters' rules without a context, and
// on a real context the requests made of the platform, the rollback, the overlay size and
// the texture kinds.

#include "backends/graphics/opengl_manager.h"

#include "graphics/opengl/texture_surface.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const Graphics::PixelFormat kRGBA(4, 8, 8, 8, 8, 0, 8, 16, 24);

std::vector<std::string> formatsOf(const Common::List<Graphics::PixelFormat> &l) {
	std::vector<std::string> out;
	for (const Graphics::PixelFormat &f : l)
		out.push_back(f.toString().c_str());
	return out;
}

// No context: only the rules of the setters.
TEST(OpenGLManagerSettings, SettersFollowTheirRules) {
	TestGL::SystemScope scope;
	TestGLManager m(nullptr);
	EXPECT_EQ(m.getScreenChangeID(), 1 << 30);
	EXPECT_EQ(m.getStretchMode(), kStretchModeFit);
	EXPECT_STREQ(m.getSupportedGraphicsModes()[0].name, "opengl");
	EXPECT_EQ(m.getSupportedGraphicsModes()[1].name, nullptr);
	int stretchCount = 0;
	for (const OSystem::GraphicsMode *s = m.getSupportedStretchModes(); s->name; ++s)
		EXPECT_EQ(s->id, stretchCount++);
	EXPECT_EQ(stretchCount, 6);

	m.beginGFXTransaction();
	EXPECT_TRUE(m.setGraphicsMode(0));
	EXPECT_TRUE(m.setGraphicsMode(3, OpenGL::kGfxModeRender3d));
	EXPECT_FALSE(m.setGraphicsMode(3));
	EXPECT_TRUE(m.setStretchMode(kStretchModeFit));
	EXPECT_FALSE(m.setStretchMode(9));
	EXPECT_TRUE(m.setStretchMode(kStretchModeEvenPixels));
	EXPECT_EQ(m.getStretchMode(), kStretchModeEvenPixels);

	// "normal" offers 1 to 4 (or what its plug-in says): a factor it lacks falls back.
	const uint normal = m.getDefaultScaler();
	EXPECT_TRUE(m.setScaler(normal, -1));
	EXPECT_EQ(m.getScaleFactor(), 1u);
	EXPECT_TRUE(m.setScaler(normal, 99));
	EXPECT_EQ(m.getScaleFactor(), 1u); // the factor before the transaction, which it lists
	EXPECT_TRUE(m.setScaler(normal, 2));
	EXPECT_EQ(m.getScaleFactor(), 2u);

	EXPECT_TRUE(m.setShader(Common::Path("crt.glslp")));
	EXPECT_TRUE(m.setShader(Common::Path("default")));
	EXPECT_EQ(scope.system().warnings(),
	          std::vector<std::string>(
	              {"OpenGLGraphicsManager::setGraphicsMode(3): Unknown graphics mode", "unknown stretch mode 9"}));

	// 320x200 needs the 4:3 correction, 640x480 does not.
	m.initSize(320, 200);
	m.setFeatureState(OSystem::kFeatureAspectCorrection, true);
	EXPECT_TRUE(m.getFeatureState(OSystem::kFeatureAspectCorrection));
	EXPECT_EQ(m.getScreenFormat(), Graphics::PixelFormat::createFormatCLUT8());
}

TEST(OpenGLManagerSettings, FormatsAndFeaturesFollowTheContext) {
	TestGL::SystemScope scope;
	TestGLManager m(nullptr);
	OpenGLContext.reset();
	OpenGLContext.type = OpenGL::kContextGL;
	EXPECT_THAT(formatsOf(m.getSupportedFormats()),
	            ElementsAre("ABGR8888@4", "RGB565@2", "RGBA5551@2", "RGBA4444@2", "CLUT8"));
	OpenGLContext.bgraSupported = true;
	OpenGLContext.packedPixelsSupported = true;
	EXPECT_EQ(m.getSupportedFormats().size(), 15u);

	GLenum i, f, t;
	EXPECT_TRUE(m.getGLPixelFormat(Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24), i, f, t));
	EXPECT_EQ(i, GLenum(GL_RGBA));
	EXPECT_EQ(f, GLenum(GL_BGRA));
	EXPECT_TRUE(m.getGLPixelFormat(Graphics::PixelFormat(2, 5, 6, 5, 0, 0, 5, 11, 0), i, f, t));
	EXPECT_EQ(t, GLenum(GL_UNSIGNED_SHORT_5_6_5_REV));
	EXPECT_FALSE(m.getGLPixelFormat(Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0), i, f, t));
	OpenGLContext.type = OpenGL::kContextGLES2;
	EXPECT_FALSE(m.getGLPixelFormat(Graphics::PixelFormat(2, 5, 6, 5, 0, 0, 5, 11, 0), i, f, t));
	EXPECT_TRUE(m.getGLPixelFormat(Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24), i, f, t));
	EXPECT_EQ(i, GLenum(GL_BGRA));

	const int always[] = {1, 2, 3, 5, 6, 7, 8, 21};
	for (int feature : always)
		EXPECT_TRUE(m.hasFeature((OSystem::Feature)feature)) << feature;
	EXPECT_TRUE(m.hasFeature(OSystem::kFeatureGameOpenGL));
	OpenGLContext.type = OpenGL::kContextGLES;
	EXPECT_FALSE(m.hasFeature(OSystem::kFeatureGameOpenGL));
	EXPECT_FALSE(m.hasFeature(OSystem::kFeatureFullscreen));
	// No preset pipeline yet: presets are not offered whatever the context can do.
	OpenGLContext.shadersSupported = OpenGLContext.multitextureSupported = true;
	OpenGLContext.framebufferObjectSupported = true;
	EXPECT_FALSE(m.hasFeature(OSystem::kFeatureShaderPipeline));
	OpenGLContext.reset();
}

// Before the first mode there is no context: pictures handed over make no texture.
TEST(OpenGLManagerSettings, PicturesBeforeAContextAreDropped) {
	TestGL::SystemScope scope;
	TestGLManager m(nullptr);
	const byte pixels[4] = {1, 2, 3, 4};
	m.setMouseCursor(pixels, 2, 2, 0, 0, 0);
	EXPECT_EQ(m.getCursorSurface(), nullptr);
	Graphics::Surface icon;
	icon.create(2, 2, kRGBA);
	m.displayActivityIconOnOSD(&icon);
	icon.free();
	EXPECT_EQ(m.getOSDIconSurface(), nullptr);
	m.displayMessageOnOSD(Common::U32String("later"));
	m.updateScreen();
	EXPECT_FALSE(m.lastUpdateDrew());
}

// With no mode that ever worked, giving up ends the run with a failure and the message.
TEST(OpenGLManagerDeath, FirstModeFailingEndsTheRun) {
	TestGL::SystemScope scope;
	TestGLManager m(nullptr);
	m.initSize(320, 200);
	m.beginGFXTransaction();
	EXPECT_EXIT(m.endGFXTransaction(), ::testing::ExitedWithCode(1),
	            "OpenGLGraphicsManager::endGFXTransaction: Could not load any graphics mode!");
}

TEST(OpenGLManagerReal, RequestsRollbackAndChangeIds) {
	GLWindow win;
	if (!win.enter(640, 480))
		return;
	TestGLManager m(&win);
	struct Case {
		uint w, h;
		bool aspect;
		uint wantW, wantH;
	};
	const Case cases[] = {{320, 200, true, 320, 240}, {320, 200, false, 320, 200}, {640, 480, true, 640, 480}};
	int id = m.getScreenChangeID();
	for (const Case &c : cases) {
		m.requests.clear();
		m.beginGFXTransaction();
		m.initSize(c.w, c.h);
		m.setFeatureState(OSystem::kFeatureAspectCorrection, c.aspect);
		EXPECT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
		ASSERT_EQ(m.requests.size(), 1u);
		EXPECT_EQ(m.requests[0].w, c.wantW);
		EXPECT_EQ(m.requests[0].h, c.wantH);
		EXPECT_GT(m.getScreenChangeID(), id);
		id = m.getScreenChangeID();
	}
	EXPECT_TRUE(m.lastResizable);
	EXPECT_EQ(m.lastAntialiasing, 0);
	ASSERT_NE(m.getGameSurface(), nullptr);
	EXPECT_EQ(m.getGameSurface()->getWidth(), 640u);

	// A game wider than any texture fails and goes back to the last size that worked.
	m.beginGFXTransaction();
	m.initSize(OpenGLContext.maxTextureSize + 1, 100);
	EXPECT_EQ(m.endGFXTransaction(), OSystem::kTransactionSizeChangeFailed);
	EXPECT_EQ(m.getWidth(), 640);
	EXPECT_EQ(m.getHeight(), 480);
	EXPECT_EQ(m.getScreenChangeID(), id + 1);

	// A refused mode rolls back too; the surface made before stays.
	const OpenGL::Surface *before = m.getGameSurface();
	m.refuseModes = 1;
	m.beginGFXTransaction();
	m.setFeatureState(OSystem::kFeatureLinearFiltering, false);
	EXPECT_EQ(m.endGFXTransaction(), OSystem::kTransactionFilteringFailed);
	EXPECT_TRUE(m.getFeatureState(OSystem::kFeatureLinearFiltering));
	EXPECT_EQ(m.getGameSurface(), before);

	// A preset that cannot be found is dropped with a warning, and the mode stands.
	m.beginGFXTransaction();
	m.setShader(Common::Path("crt.glslp"));
	EXPECT_EQ(m.endGFXTransaction(), OSystem::kTransactionShaderFailed);
	m.beginGFXTransaction();
	EXPECT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	EXPECT_THAT(win.system().warnings(), ::testing::Contains("Failed to load shader crt.glslp"));
}

TEST(OpenGLManagerReal, OverlayFollowsTheWindowWithinTheTextureLimit) {
	GLWindow win;
	if (!win.enter(200, 150))
		return;
	TestGLManager m(&win);
	m.beginGFXTransaction();
	m.initSize(320, 200);
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	EXPECT_EQ(m.getOverlayWidth(), 256);
	EXPECT_EQ(m.getOverlayHeight(), 200);
	EXPECT_EQ(m.getOverlayFormat(), kRGBA);

	OpenGLContext.maxTextureSize = 2048;
	const int id = m.getScreenChangeID();
	m.resize(4096, 2160);
	EXPECT_EQ(m.getOverlayWidth(), 2048);
	EXPECT_EQ(m.getOverlayHeight(), 1080);
	EXPECT_EQ(m.getScreenChangeID(), id + 1);
	const GLint *v = m.getTargetBuffer()->getViewport();
	EXPECT_EQ(v[2], 4096);
	EXPECT_EQ(v[3], 2160);
	// The scissor box is the game's rectangle in GL's bottom-up rows.
	const Common::Rect &g = m.getGameDrawRect();
	EXPECT_EQ(m.getTargetBuffer()->getScissorBox()[1], 2160 - g.height() - g.top);
}

// Which texture kind each picture gets on a shader context.
TEST(OpenGLManagerReal, SurfaceKinds) {
	GLWindow win;
	if (!win.enter(320, 200))
		return;
	TestGLManager m(&win);
	m.beginGFXTransaction();
	m.initSize(320, 200);
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	ASSERT_TRUE(OpenGLContext.shadersSupported);
	struct Case {
		Graphics::PixelFormat format;
		bool mask, scaler;
		const char *kind;
	};
	const Case cases[] = {
	    // The palette look-up runs on the GPU only where the shader's precision is known to suffice.
	    {Graphics::PixelFormat::createFormatCLUT8(), false, false,
	     OpenGLContext.textureLookupPrecision > 8 ? "gpu" : "fake"},
	    {Graphics::PixelFormat::createFormatCLUT8(), true, false, "fake"},
	    {kRGBA, false, false, "plain"},
	    {Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0), false, false, "fake"},
	    {kRGBA, false, true, "scaled"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.kind);
		OpenGL::Surface *s = m.createSurface(c.format, false, c.scaler, c.mask);
		ASSERT_NE(s, nullptr);
		const char *kind = dynamic_cast<OpenGL::ScaledTextureSurface *>(s) ? "scaled"
		                   : dynamic_cast<OpenGL::FakeTextureSurface *>(s) ? "fake"
		                   : dynamic_cast<OpenGL::TextureSurface *>(s)     ? "plain"
		                                                                   : "gpu";
		EXPECT_STREQ(kind, c.kind);
		EXPECT_EQ(s->getFormat(), c.format);
		delete s;
	}
	EXPECT_THAT(win.system().warnings(), ::testing::IsEmpty());
}

// A paletted game screen converted on the CPU goes into a texture that keeps every colour
// bit of the window's format: a 32-bit one beside a 24-bit window (uploads of 24-bit pixels
// are widened by the driver), the window's own 16-bit format beside a 16-bit one.
TEST(OpenGLManagerReal, PalettedGameTextureFollowsTheWindow) {
	GLWindow win;
	if (!win.enter(320, 200))
		return;
	struct Case {
		Graphics::PixelFormat window, alpha;
		GLenum glFormat, glType;
	};
	const Case cases[] = {
	    {Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0), kRGBA, GL_RGBA, GL_UNSIGNED_BYTE},
	    {Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0), Graphics::PixelFormat(2, 5, 5, 5, 1, 11, 6, 1, 0), GL_RGB,
	     GL_UNSIGNED_SHORT_5_6_5},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.window.toString().c_str());
		TestGLManager m(&win);
		m.windowFormat = c.window;
		m.alphaFormat = c.alpha;
		m.beginGFXTransaction();
		m.initSize(320, 200);
		ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
		if (OpenGLContext.textureLookupPrecision > 8)
			GTEST_SKIP() << "the palette is looked up on the GPU here";
		const OpenGL::Texture &t = m.getGameSurface()->getGLTexture();
		EXPECT_EQ(t.getGLFormat(), c.glFormat);
		EXPECT_EQ(t.getGLType(), c.glType);
		EXPECT_EQ(m.getGameSurface()->getFormat(), Graphics::PixelFormat::createFormatCLUT8());
	}
}

} // namespace
