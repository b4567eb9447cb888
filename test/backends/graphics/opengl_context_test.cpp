// The OpenGL SDL output's contexts under Xvfb: formats and multisampling given up one by
// one when SDL refuses them, OpenGL ES 2 through EGL, and the pipeline and textures that
// Mesa's reduced capabilities lead to.

#include "backends/graphics/opengl_manager.h"

#include "backends/graphics/opengl/libretro-pipeline.h"
#include "backends/graphics/openglsdl/openglsdl-graphics.h"
#include "backends/platform/sdl/sdl-window.h"
#include "common/config-manager.h"
#include "graphics/opengl/pipeline.h"
#include "graphics/opengl/texture_surface.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

namespace {

// A system object that says which multisample counts work.
class AASystem : public GLFileSystem {
public:
	Common::Array<int32> levels;
	Common::Array<int32> listAntiAliasingLevels() const override { return levels; }
};

// Refuses contexts whose red size or sample count the test names.
class RefusingManager : public OpenGLSdlGraphicsManager {
public:
	RefusingManager(SdlWindow *w) : OpenGLSdlGraphicsManager(nullptr, w) {}
	std::set<int> refusedRed;
	bool refuseSamples = false;
	using OpenGLSdlGraphicsManager::setupVideoMode;

protected:
	SDL_GLContext createContext(SDL_Window *window, const Graphics::PixelFormat &format, int samples) override {
		if (refusedRed.count((int)format.rBits()) || (refuseSamples && samples > 0)) {
			SDL_SetError("refused by the test");
			return nullptr;
		}
		return OpenGLSdlGraphicsManager::createContext(window, format, samples);
	}
};

struct Session {
	Session() : previous(g_system) {
		EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		system.lookup = [](const char *name) { return SDL_GL_GetProcAddress(name); };
		g_system = &system;
		Common::ConfigManager::destroy();
		ConfMan.setInt("last_window_width", 640, Common::ConfigManager::kApplicationDomain);
		ConfMan.setInt("last_window_height", 400, Common::ConfigManager::kApplicationDomain);
	}
	~Session() {
		Common::ConfigManager::destroy();
		g_system = previous;
		SDL_Quit();
	}
	std::vector<std::string> warnings() const { return system.warnings(); }
	OSystem *previous;
	AASystem system;
};

TEST(OpenGLContextReal, FormatsFallBackInOrder) {
	if (!inXvfbChild("VANTREL_GLCTX_CHILD"))
		return;
	Session s;
	struct Case {
		std::set<int> refused;
		bool ok;
		int bytes;
		const char *warning;
	};
	const Case cases[] = {
	    {{}, true, 3, nullptr},
	    {{8}, true, 2, "Couldn't create a 24-bit visual, using to 16-bit instead"},
	    {{8, 5}, false, 0, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.refused.size());
		s.system.clearLog();
		SdlWindow window;
		RefusingManager m(&window);
		m.refusedRed = c.refused;
		m.initSize(320, 200, nullptr);
		EXPECT_EQ(m.setupVideoMode(320, 200, true, 0), c.ok);
		EXPECT_EQ(m.hasContext(), c.ok);
		if (c.ok) {
			EXPECT_EQ(m.getDefaultFormat().bytesPerPixel, c.bytes);
		}
		const std::vector<std::string> w = s.warnings();
		if (c.warning)
			EXPECT_THAT(w, ::testing::Contains(c.warning));
	}
}

// A manager for a 320x200 game on a driver that offers 4 samples.
struct MultisampleRig {
	MultisampleRig() {
		s.system.levels.push_back(4);
		// As the system does: the window then tells the manager before it goes.
		m.activateManager();
		m.initSize(320, 200, nullptr);
	}
	Session s;
	SdlWindow window;
	RefusingManager m{&window};
};

TEST(OpenGLContextReal, MultisamplingIsGivenUpBeforeTheWindow) {
	if (!inXvfbChild("VANTREL_GLCTX_CHILD"))
		return;
	MultisampleRig rig;
	Session &s = rig.s;
	RefusingManager &m = rig.m;
	m.refuseSamples = true;
	ASSERT_TRUE(m.setupVideoMode(320, 200, true, 4));
	EXPECT_EQ(m.getContextAntialiasing(), 0);
	EXPECT_THAT(s.warnings(),
	            ::testing::Contains("Couldn't create a 24-bit visual with AA, using to 24-bit without AA instead"));
	// A count that was never offered is not asked for.
	s.system.clearLog();
	ASSERT_TRUE(m.setupVideoMode(320, 200, true, 3));
	EXPECT_EQ(m.getContextAntialiasing(), 0);
	EXPECT_THAT(s.warnings(), ::testing::Contains("Anti-aliasing with 3 samples is not supported; drawing without it"));
	// Asking for none keeps the live context, which has none.
	m.refuseSamples = false;
	ASSERT_TRUE(m.setupVideoMode(320, 200, true, 0));
	EXPECT_TRUE(m.hasContext());
	EXPECT_EQ(m.getContextAntialiasing(), 0);
}

// A count the driver does not offer is drawn without: the window made for it stays through
// later modes that ask the same, and the user is told once.
TEST(OpenGLContextReal, UnofferedSampleCountKeepsTheWindow) {
	if (!inXvfbChild("VANTREL_GLCTX_CHILD"))
		return;
	MultisampleRig rig;
	Session &s = rig.s;
	RefusingManager &m = rig.m;
	const SdlWindow &window = rig.window;
	ASSERT_TRUE(m.setupVideoMode(320, 200, true, 3));
	ASSERT_NE(window.getSDLWindow(), nullptr);
	const Uint32 id = SDL_GetWindowID(window.getSDLWindow());
	for (int i = 0; i < 2; ++i) {
		SCOPED_TRACE(i);
		ASSERT_TRUE(m.setupVideoMode(320, 200, true, 3));
		ASSERT_NE(window.getSDLWindow(), nullptr);
		EXPECT_EQ(SDL_GetWindowID(window.getSDLWindow()), id) << "the window was made again";
		EXPECT_EQ(m.getContextAntialiasing(), 0);
	}
	const std::vector<std::string> w = s.warnings();
	EXPECT_EQ(std::count(w.begin(), w.end(), "Anti-aliasing with 3 samples is not supported; drawing without it"), 1);
}

// Asked for OpenGL ES 2, SDL gives it through EGL and the output draws with shaders.
TEST(OpenGLContextReal, OpenGLES2ThroughEGL) {
	if (!inXvfbChild("VANTREL_GLCTX_CHILD"))
		return;
	SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
	Session s;
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	SdlWindow window;
	OpenGLSdlGraphicsManager m(nullptr, &window);
	EXPECT_EQ(m.getContextType(), OpenGL::kContextGLES2);
	m.beginGFXTransaction();
	m.initSize(320, 200);
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	EXPECT_EQ(OpenGLContext.type, OpenGL::kContextGLES2);
	// Shaders, multitexturing and framebuffer objects: the pipeline that can run presets.
	EXPECT_NE(dynamic_cast<const OpenGL::LibRetroPipeline *>(m.getPipeline()), nullptr);
	const byte red[3] = {255, 0, 0};
	m.setPalette(red, 1, 1);
	m.fillScreen(1);
	m.updateScreen();
	EXPECT_TRUE(m.lastUpdateDrew());
}

// Old contexts: GL 1.4 has no shaders (the fixed pipeline draws), and without NPOT the
// game's texture grows to powers of two; the picture is the same.
TEST(OpenGLContextReal, ReducedCapabilitiesStillDrawTheGame) {
	struct Variant {
		const char *env;
		bool fixed;
	};
	// Without NPOT Mesa reports a version below 2.0 as well: no shaders either.
	const Variant variants[] = {{"MESA_GL_VERSION_OVERRIDE=1.4", true},
	                            {"MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two", true}};
	const char *which = getenv("VANTREL_GLVARIANT");
	if (!which) {
		for (int i = 0; i < 2; ++i) {
			SCOPED_TRACE(variants[i].env);
			inXvfbChild("VANTREL_GLCTX_CHILD",
			            std::string("VANTREL_GLVARIANT=") + char('0' + i) + " " + variants[i].env);
		}
		return;
	}
	if (!inXvfbChild("VANTREL_GLCTX_CHILD"))
		return;
	const Variant &v = variants[which[0] - '0'];
	setenv("VANTREL_GLM_CHILD", "1", 1); // already on the X server
	GLWindow win;
	ASSERT_TRUE(win.enter(640, 400));
	TestGLManager m(&win);
	m.beginGFXTransaction();
	m.initSize(320, 200);
	m.setFeatureState(OSystem::kFeatureLinearFiltering, false);
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	EXPECT_EQ(dynamic_cast<const OpenGL::FixedPipeline *>(m.getPipeline()) != nullptr, v.fixed);
	if (strstr(v.env, "non_power")) {
		EXPECT_FALSE(OpenGLContext.NPOTSupported);
		EXPECT_EQ(m.getGameSurface()->getGLTexture().getWidth(), 512u);
		EXPECT_EQ(m.getGameSurface()->getGLTexture().getHeight(), 256u);
	}
	byte pal[6] = {0, 0, 0, 0, 255, 0};
	m.setPalette(pal, 0, 2);
	m.fillScreen(Common::Rect(160, 100, 320, 200), 1);
	m.updateScreen();
	EXPECT_EQ(windowPixel(400, 10, 10), 0u);
	EXPECT_EQ(windowPixel(400, 330, 210), 0x00FF00u);
	EXPECT_EQ(windowPixel(400, 639, 399), 0x00FF00u);
	EXPECT_THAT(win.system().warnings(), ::testing::IsEmpty());
}

} // namespace
