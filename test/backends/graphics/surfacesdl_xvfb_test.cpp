// The window picture under a real X server: the test card at factor 2 with aspect-ratio
// correction, for every stretch mode, two window sizes and the four rotations, compared with
// the picture that frame_model.py computes on its own from the geometry rules.

#include "backends/graphics/surface_manager.h"

#include "support/outside_tool.h"
#include "support/xvfb_session.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

const char *const kPython = "/usr/bin/python3";

// The card of frame_model.py: a checkerboard of two greys, coloured edges, a marker.
void drawTestCard(GraphicsManager &m) {
	byte pal[256 * 3] = {0};
	const byte colours[8][3] = {{0, 0, 0},   {40, 40, 40}, {200, 200, 200}, {255, 0, 0},
	                            {0, 255, 0}, {0, 0, 255},  {255, 255, 0},   {255, 0, 255}};
	memcpy(pal, colours, sizeof(colours));
	m.setPalette(pal, 0, 256);
	static byte card[200][320];
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			card[y][x] = ((x / 16) + (y / 16)) % 2 == 0 ? 1 : 2;
	for (int x = 0; x < 320; ++x) {
		card[0][x] = 3;
		card[199][x] = 4;
	}
	for (int y = 0; y < 200; ++y) {
		card[y][0] = 5;
		card[y][319] = 6;
	}
	for (int y = 4; y < 12; ++y)
		for (int x = 4; x < 12; ++x)
			card[y][x] = 7;
	m.copyRectToScreen(card, 320, 0, 0, 320, 200);
}

class XvfbSurfaceTest : public SurfaceManagerTest, public ::testing::WithParamInterface<int> {
protected:
	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96, 2048, 1600));
		if (!_x->ok()) {
			if (_x->mayBeSkipped())
				GTEST_SKIP() << _x->error();
			FAIL() << _x->error();
		}
		if (!TestSupport::toolAvailable("import") || access(kPython, X_OK) != 0 ||
		    TestSupport::runTool(std::string(kPython) + " -c 'import numpy, PIL'") != 0) {
			const char *ci = getenv("CI");
			if (!(ci && !strcmp(ci, "true")))
				GTEST_SKIP() << "ImageMagick, numpy or PIL missing";
			FAIL() << "ImageMagick, numpy or PIL missing";
		}
		setenv("DISPLAY", _x->display().c_str(), 1);
		setenv("SDL_VIDEODRIVER", "x11", 1);
		// The software renderer puts its frames straight into the window. Through an OpenGL
		// texture instead, SDL would load Mesa, which leaks what it made when SDL's video
		// quits and unloads it.
		setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
		SurfaceManagerTest::SetUp();
	}
	// SDL's video goes before the X server does, so that the next test finds no connection
	// to a server that is gone.
	void TearDown() override {
		if (_x && _x->ok() && _window)
			SurfaceManagerTest::TearDown();
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
	}

	// Waits on SDL's events until both the window and the renderer's output have the size;
	// the bound is generous, as a loaded machine can keep the X server busy for seconds.
	bool settle(SDL_Renderer *renderer, int w, int h) {
		SDL_Window *win = _window->getSDLWindow();
		const Uint32 deadline = SDL_GetTicks() + 60000;
		while (!SDL_TICKS_PASSED(SDL_GetTicks(), deadline)) {
			int cw, ch, rw = 0, rh = 0;
			SDL_Event e;
			while (SDL_PollEvent(&e)) {
			}
			SDL_GetWindowSize(win, &cw, &ch);
			SDL_GetRendererOutputSize(renderer, &rw, &rh);
			SDL_Rect viewport;
			SDL_RenderGetViewport(renderer, &viewport);
			if (cw == w && ch == h && rw == w && rh == h && viewport.w == w && viewport.h == h)
				return true;
			SDL_WaitEventTimeout(&e, 50);
		}
		return false;
	}

	std::unique_ptr<TestSupport::XvfbSession> _x;
};

} // namespace

TEST_P(XvfbSurfaceTest, WindowShowsTheModelPicture) {
	const int mode = GetParam();
	char dir[] = "/tmp/vantrel-xshot-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(dir));
	const std::string model = std::string(VANTREL_TEST_DATA_DIR) + "/backends/graphics/frame_model.py";

	struct Size {
		int w, h;
	};
	for (const Size &size : {Size{1280, 960}, Size{900, 700}}) {
		// A new window of the size (through the size hints): a resized window's surface
		// lags behind its size for a frame or two.
		delete _manager;
		_manager = nullptr;
		_window->destroyWindow();
		TestSurfaceManager &m = manager();
		m._hintedWidth = size.w;
		m._hintedHeight = size.h;
		ASSERT_EQ(0, start(320, 200, 2, true));
		m.beginGFXTransaction();
		m.setStretchMode(mode);
		ASSERT_EQ(0, m.endGFXTransaction());
		drawTestCard(m);
		ASSERT_TRUE(settle(m.renderer(), size.w, size.h)) << size.w << "x" << size.h;
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		ASSERT_TRUE(SDL_GetWindowWMInfo(_window->getSDLWindow(), &info));
		char id[32];
		snprintf(id, sizeof(id), "0x%lx", (unsigned long)info.info.x11.window);
		for (int rotation : {0, 90, 180, 270}) {
			m.setRotationMode(Common::validateRotationMode(rotation));
			int dw, dh;
			SDL_GL_GetDrawableSize(_window->getSDLWindow(), &dw, &dh);
			m.notifyResize(dw, dh);
			m.notifyVideoExpose();
			m.updateScreen();
			ASSERT_TRUE(m.lastUpdatePresented());
			const std::string shot =
			    std::string(dir) + "/shot-" + std::to_string(size.w) + "-" + std::to_string(rotation) + ".png";
			ASSERT_EQ(0, _x->run("import -window " + std::string(id) + " png:" + shot));
			std::string out;
			const int status = TestSupport::runTool(std::string(kPython) + " " + model + " " + std::to_string(mode) +
			                                            " " + std::to_string(rotation) + " 2 " + shot,
			                                        &out);
			EXPECT_EQ(0, status) << "mode " << mode << " rotation " << rotation << " window " << size.w << "x" << size.h
			                     << ": " << out;
		}
	}
	if (!getenv("VANTREL_KEEP_SHOTS"))
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(dir));
}

INSTANTIATE_TEST_SUITE_P(StretchModes, XvfbSurfaceTest,
                         ::testing::Values(kStretchModeCenter, kStretchModePixelPerfect, kStretchModeFit,
                                           kStretchModeStretch, kStretchModeFitForceAspect));
